// HTTP requests from a test or a benchmark to a server of its own, all sent at
// once over real connections and waited for in the caller's event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QUrl>
#include <chrono>
#include <optional>
#include <vector>

namespace tonerwise::harness {

struct Sent {
    QUrl url;
    QByteArray method = "POST";
    QByteArray body;
    std::optional<QByteArray> contentType = "application/json"; // none: no such header
    QList<std::pair<QByteArray, QByteArray>> headers;
};

struct Received {
    int status = 0; // 0: no HTTP answer
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds took{0};

    QByteArray header(const QByteArray& name) const;
};

// Sends every request at once, each on a connection of its own, and waits for
// all the answers (at most a minute).
std::vector<Received> sendAll(const std::vector<Sent>& requests,
                              const std::optional<QSslConfiguration>& tls = std::nullopt);
Received send(const Sent& request);

} // namespace tonerwise::harness
