#include "ConnectionGuard.h"

namespace helperservice {

ConnectionGuard::ConnectionGuard(QTcpSocket& socket, std::int64_t limit,
                                 std::chrono::milliseconds idle, Overflow overflow)
    : QObject(&socket), socket_(socket), limit_(limit), overflow_(std::move(overflow)) {
    connect(&socket, &QTcpSocket::readyRead, this, &ConnectionGuard::counted);
    quiet_.setSingleShot(true);
    quiet_.setInterval(idle);
    // A graceful close: Qt's own handler deletes the socket once it is closed.
    connect(&quiet_, &QTimer::timeout, &socket, [&socket] { socket.disconnectFromHost(); });
    quiet_.start();
}

void ConnectionGuard::requestRead() {
    received_ = 0;
    quiet_.stop();
}

// Runs before the HTTP server reads, which takes everything there is each
// time, so what is available now is what arrived since the last time.
void ConnectionGuard::counted() {
    received_ += socket_.bytesAvailable();
    if (quiet_.isActive())
        quiet_.start();
    if (received_ <= limit_)
        return;
    // Nothing more of this connection is read: the HTTP server's own handler
    // is cut off with ours, before it runs for this arrival.
    disconnect(&socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    overflow_(socket_, received_);
}

} // namespace helperservice
