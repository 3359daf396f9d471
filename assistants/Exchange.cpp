#include "Exchange.h"

#include "DeleteLater.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>
#include <memory>

namespace tonerwise::Exchange {

namespace {

// What has arrived so far, kept apart from the exchange so the reply's
// handlers never outlive it.
struct Arrived {
    QByteArray body;
    bool tooLarge = false;
};

void take(QNetworkReply& reply, Arrived& arrived) {
    if (arrived.tooLarge)
        return;
    arrived.body += reply.read(bodyLimit + 1 - arrived.body.size());
    if (arrived.body.size() <= bodyLimit && reply.bytesAvailable() == 0)
        return;
    arrived.tooLarge = true;
    arrived.body.truncate(bodyLimit);
    arrived.body.squeeze();
    QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool isLocalhost(const QUrl& url) {
    return (url.scheme() == "http" || url.scheme() == "https") && url.host() == "localhost";
}

QCoro::Task<Received> once(QNetworkRequest request, Options options, bool direct) {
    // Deleted by the event loop: the exchange resumes inside the reply's
    // "finished", which an abort from the time limit emits from within.
    Later<QNetworkAccessManager> network(new QNetworkAccessManager);
    if (direct) {
        network->setProxy(QNetworkProxy::NoProxy);
        network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkReply* reply =
        options.posted ? network->post(request, *options.posted) : network->get(request);
    auto arrived = std::make_shared<Arrived>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, arrived] { take(*reply, *arrived); });
    // A body announced as too large is not waited for.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, arrived] {
        auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > bodyLimit && !arrived->tooLarge) {
            arrived->tooLarge = true;
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(options.limit);

    co_await reply;
    take(*reply, *arrived);
    Received received;
    received.error = reply->error();
    if (auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); status.isValid())
        received.status = status.toInt();
    received.body = std::move(arrived->body);
    received.tooLarge = arrived->tooLarge;
    limit->stop();
    reply->deleteLater();
    co_return received;
}

// The request made to the loopback address in place of a host named
// "localhost"; none when the host is anything else.
std::optional<QNetworkRequest> atLoopback(const QNetworkRequest& request, bool ipv6) {
    auto url = request.url();
    if (!isLocalhost(url))
        return std::nullopt;
    QNetworkRequest mapped(request);
    // The server still reads the name it was given, and a certificate is
    // checked against it.
    auto host = url.port() < 0 ? QString("localhost") : QString("localhost:%1").arg(url.port());
    mapped.setRawHeader("Host", host.toUtf8());
    mapped.setPeerVerifyName("localhost");
    url.setHost(ipv6 ? QHostAddress(QHostAddress::LocalHostIPv6).toString()
                     : QHostAddress(QHostAddress::LocalHost).toString());
    mapped.setUrl(url);
    return mapped;
}

} // namespace

QCoro::Task<Received> run(QNetworkRequest request, Options options) {
    // Named, never temporaries, in the calls below: GCC 12 can destroy a
    // coroutine's temporary argument twice.
    auto ipv4 = atLoopback(request, false);
    if (!ipv4) {
        bool direct = options.direct;
        co_return co_await once(std::move(request), std::move(options), direct);
    }
    // Written as a loopback address, the connection goes there and nowhere
    // else: no resolver is asked and no proxy stands between.
    auto received = co_await once(*ipv4, options, true);
    if (received.error != QNetworkReply::ConnectionRefusedError)
        co_return received;
    auto ipv6 = *atLoopback(request, true);
    co_return co_await once(std::move(ipv6), std::move(options), true);
}

} // namespace tonerwise::Exchange
