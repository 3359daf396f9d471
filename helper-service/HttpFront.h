// The service's HTTP/1.1 front: it accepts connections within caps per
// client and in all, reads each request within a deadline and within a bound
// on the bytes held across all connections, and hands whole requests on.
//
// Qt's HTTP server answers pipelined requests out of order, reads ambiguous
// framing, ignores Connection: close, restarts its time-out on every byte and
// holds any number of unfinished bodies; this front has none of that, and the
// service needs no more of HTTP than it.
#pragma once

#include "HttpConnection.h"

#include <QHash>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QSocketNotifier;

namespace helperservice {

struct FrontLimits {
    int maxConnections = 4096;
    int maxPerClient = 32;          // 0: no cap
    std::size_t maxHeld = 64 << 20; // bytes of requests held across all connections
    HttpConnection::Times times{std::chrono::seconds(10), std::chrono::seconds(60)};
    RequestReader::Limits request;
    QStringList uncapped; // peers that stand for many clients (trusted proxies)
    int spareFiles = 64;  // files kept free of connections for everything else
};

class HttpFront : public QObject {
    Q_OBJECT

  public:
    // Called with each whole request; answer through the Reply, now or later.
    using Handler = std::function<void(HttpRequest, QHostAddress peer, Reply)>;
    // Called for each answer the front gives itself, for the log.
    using Refused = std::function<void(int status, std::int64_t received, std::int64_t sent)>;

    HttpFront(FrontLimits limits, Handler handler, Refused refused,
              std::optional<QSslConfiguration> tls, QObject* parent = nullptr);
    ~HttpFront() override;

    std::variant<quint16, std::string> listen(const QHostAddress& address, quint16 port);
    // Connections as many as the file table allows, at most the configured.
    int connectionCap() const { return cap_; }

  private:
    friend class HttpConnection;
    void acceptWaiting();
    void handOn(HttpRequest request, QHostAddress peer, Reply reply) {
        handler_(std::move(request), peer, std::move(reply));
    }
    bool reserve(std::size_t bytes);
    void release(std::size_t bytes) { held_ -= bytes; }
    void closed(const QString& client);

    FrontLimits limits_;
    Handler handler_;
    Refused refused_;
    std::optional<QSslConfiguration> tls_;
    QTcpServer listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer resume_; // accepting again after the file table was full
    QTimer trim_;   // memory given back after connections have gone
    int cap_ = 0;
    int open_ = 0;
    QHash<QString, int> perClient_;
    std::size_t held_ = 0;
};

} // namespace helperservice
