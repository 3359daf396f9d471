/*
 * Posts chat requests to the upstream and reduces whatever comes back to the answer's text or one
 * UpstreamFailure. ask() hands the request to the next manager in turn and watches the reply's
 * size while it arrives; resultOf() judges the finished reply, and its result goes to the caller's
 * callback. Replies are delivered by Qt signals, so an event loop must run.
 */
#include "Upstream.h"

#include "ChatCompletion.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace helperservice {

namespace {
constexpr int connectionsPerManager = 6;

// Trailing slashes go first, so "/v1/" and "/v1" both give "/v1/chat/completions".
QUrl chatCompletions(QUrl base) {
    auto path = base.path();
    while (path.endsWith('/'))
        path.chop(1);
    base.setPath(path + "/chat/completions");
    return base;
}

UpstreamResult resultOf(QNetworkReply& reply, bool tooLarge) {
    // Must come first: the abort() for size also ends in OperationCanceledError and would read as
    // a time-out.
    if (tooLarge)
        return UpstreamFailure::badAnswer;
    // The transfer time-out is the one way this reply is cancelled.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return UpstreamFailure::timedOut;
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return UpstreamFailure::unreachable;
    if (status.toInt() != 200)
        return UpstreamFailure::badAnswer;
    auto answer = chatCompletionAnswer(reply.readAll());
    if (!answer)
        return UpstreamFailure::badAnswer;
    return *answer;
}

} // namespace

Upstream::Upstream(QUrl base, std::optional<QByteArray> apiKey, int connections, QObject* parent)
    : QObject(parent), endpoint_(chatCompletions(std::move(base))), apiKey_(std::move(apiKey)) {
    // Rounds up: 8 connections give (8 + 5) / 6 = 2 managers. At least one must exist, as ask()
    // divides by their number.
    auto count = std::max(1, (connections + connectionsPerManager - 1) / connectionsPerManager);
    for (int i = 0; i < count; ++i) {
        auto manager = std::make_unique<QNetworkAccessManager>();
        manager->setProxy(QNetworkProxy::NoProxy);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        managers_.push_back(std::move(manager));
    }
}

Upstream::~Upstream() = default;

void Upstream::ask(const QByteArray& body, std::chrono::milliseconds timeout,
                   std::function<void(UpstreamResult)> done) {
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (apiKey_)
        request.setRawHeader("Authorization", "Bearer " + *apiKey_);
    // Qt takes 0 as no time-out at all, hence at least 1 ms.
    request.setTransferTimeout(int(std::max<long long>(1, timeout.count())));
    auto& manager = *managers_[next_++ % managers_.size()];
    auto* reply = manager.post(request, body);
    auto tooLarge = std::make_shared<bool>(false);
    // An answer is held in memory only up to its limit; abort() finishes the
    // reply at once, and finished only schedules its deletion.
    auto checkSize = [reply, tooLarge] {
        auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Nothing is read before the end, so bytesAvailable() is all that has arrived.
        if (std::size_t(reply->bytesAvailable()) > maxAnswerBytes ||
            (announced.isValid() && announced.toULongLong() > maxAnswerBytes)) {
            *tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        done(resultOf(*reply, *tooLarge));
    });
}

} // namespace helperservice
