#include "Upstream.h"

#include "ChatCompletion.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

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

// Why a reply was ended before its end, if it was.
enum class Cut { no, tooLarge, timedOut };

UpstreamResult resultOf(QNetworkReply& reply, Cut cut) {
    if (cut == Cut::tooLarge)
        return UpstreamFailure::badAnswer;
    if (cut == Cut::timedOut)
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
    auto& manager = *managers_[next_++ % managers_.size()];
    auto* reply = manager.post(request, body);
    auto cut = std::make_shared<Cut>(Cut::no);
    // An answer is held in memory only up to its limit; abort() finishes the
    // reply at once, and finished only schedules its deletion.
    auto checkSize = [reply, cut] {
        auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (std::size_t(reply->bytesAvailable()) > maxAnswerBytes ||
            (announced.isValid() && announced.toULongLong() > maxAnswerBytes)) {
            *cut = Cut::tooLarge;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    // One time for the whole exchange: Qt's transfer time-out starts again
    // with every byte, so a server sending one a second would never reach it.
    QTimer::singleShot(std::max(timeout, std::chrono::milliseconds(1)), reply, [reply, cut] {
        *cut = Cut::timedOut;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, cut, done = std::move(done)] {
        reply->deleteLater();
        done(resultOf(*reply, *cut));
    });
}

} // namespace helperservice
