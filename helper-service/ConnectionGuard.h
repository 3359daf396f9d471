// Qt's HTTP server keeps a request's whole body in memory before it hands the
// request on, however long the body is, and keeps a connection open as long
// as the client likes. The guard counts what arrives on a connection between
// two requests and cuts off a sender that goes past what a request of ours
// can be, and closes a connection that has been quiet too long while no
// answer was being awaited.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>

namespace helperservice {

class ConnectionGuard : public QObject {
    Q_OBJECT

  public:
    // Called with the connection and the bytes counted when it is cut off.
    using Overflow = std::function<void(QTcpSocket&, std::int64_t)>;

    ConnectionGuard(QTcpSocket& socket, std::int64_t limit, std::chrono::milliseconds idle,
                    Overflow overflow);

    // A whole request has been read: counting starts afresh, and the
    // connection waits for its answer however long that takes.
    void requestRead();
    // Its answer has been written: the connection may be quiet for a while.
    void answered() { quiet_.start(); }

  private:
    void counted();

    QTcpSocket& socket_;
    std::int64_t limit_;
    Overflow overflow_;
    std::int64_t received_ = 0;
    QTimer quiet_;
};

// A listening server whose every connection is guarded before the HTTP server
// sees it, so the guard hears of each arrival first.
template <class Server> class Guarded : public Server {
  public:
    Guarded(std::int64_t limit, std::chrono::milliseconds idle, ConnectionGuard::Overflow overflow)
        : limit_(limit), idle_(idle), overflow_(std::move(overflow)) {}

    QTcpSocket* nextPendingConnection() override {
        auto* socket = Server::nextPendingConnection();
        if (socket)
            new ConnectionGuard(*socket, limit_, idle_, overflow_);
        return socket;
    }

  private:
    std::int64_t limit_;
    std::chrono::milliseconds idle_;
    ConnectionGuard::Overflow overflow_;
};

} // namespace helperservice
