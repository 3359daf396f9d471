/*
 * Sends a batch of HTTP requests at once and returns the answers in the order of the requests,
 * whatever order they arrive in. sendAll starts them all and then runs a local event loop; each
 * finished handler fills its own slot and counts down, and the last one or a one-minute timer ends
 * the loop. A Qt application object must exist for that loop to run.
 */
#include "WebClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace tonerwise::harness {

QByteArray Received::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::vector<Received> sendAll(const std::vector<Sent>& requests,
                              const std::optional<QSslConfiguration>& tls) {
    // A manager keeps to six connections per server: one each lets every
    // request go at once.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    // Sized up front because handlers write by index; a request still running at the time limit
    // keeps status 0.
    std::vector<Received> received(requests.size());
    std::size_t left = requests.size();
    QEventLoop loop;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        auto& manager = *managers.emplace_back(std::make_unique<QNetworkAccessManager>());
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(requests[i].url);
        if (requests[i].contentType)
            request.setRawHeader("Content-Type", *requests[i].contentType);
        for (const auto& [name, value] : requests[i].headers)
            request.setRawHeader(name, value);
        if (tls)
            request.setSslConfiguration(*tls);
        auto* reply = manager.sendCustomRequest(request, requests[i].method, requests[i].body);
        // loop is the receiver and is destroyed before managers and received, so a reply that
        // outlasts the time limit can no longer call this handler and reach dead locals.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, i, reply] {
            auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            received[i] = {status.isValid() ? status.toInt() : 0, reply->readAll(),
                           reply->rawHeaderPairs(),
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)};
            // The reply is still emitting its signal here, so it cannot be deleted directly.
            reply->deleteLater();
            if (--left == 0)
                loop.quit();
        });
    }
    QTimer::singleShot(std::chrono::minutes(1), &loop, &QEventLoop::quit);
    // With no requests nothing would count down, and the loop would sit out the whole minute.
    if (left > 0)
        loop.exec();
    return received;
}

Received send(const Sent& request) {
    return sendAll({request}).front();
}

} // namespace tonerwise::harness
