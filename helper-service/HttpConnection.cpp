#include "HttpConnection.h"

#include "HttpFront.h"

#include <QSslSocket>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

namespace helperservice {

namespace {

// What a client still sending when its connection closes would miss: the
// answer, cut off by the reset. The rest it sends is read and thrown away for
// this long.
constexpr std::chrono::seconds lingerTime{2};
// Qt's own buffer below ours; when it is full the kernel holds the rest and
// the client waits.
constexpr qint64 socketBuffer = 16 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 499:
        return "Client Closed Request";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

} // namespace

void Reply::send(int status, const QByteArray& body, const HeaderFields& fields) const {
    if (connection_)
        connection_->respond(serial_, status, body, fields);
}

bool Reply::connected() const {
    return connection_ && connection_->serial_ == serial_ &&
           connection_->state_ == HttpConnection::State::answering &&
           connection_->socket_->state() == QAbstractSocket::ConnectedState;
}

HttpConnection::HttpConnection(HttpFront& front, QTcpSocket* socket, QString client, Times times,
                               RequestReader::Limits limits)
    : QObject(&front), front_(front), socket_(socket), client_(std::move(client)), times_(times),
      reader_(limits) {
    socket_->setParent(this);
    socket_->setReadBufferSize(socketBuffer);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readSome);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            deleteLater();
    });
    deadline_.setSingleShot(true);
    idle_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &HttpConnection::deadlinePassed);
    connect(&idle_, &QTimer::timeout, this, [this] {
        state_ = State::closing;
        socket_->disconnectFromHost();
    });
    // The first request's time runs from the connection, a TLS handshake
    // included; a client that says nothing goes when it is quiet too long.
    deadline_.start(times_.request);
    idle_.start(std::min(times_.idle, times_.request));
}

HttpConnection::~HttpConnection() {
    front_.release(accounted_);
    front_.closed(client_);
}

void HttpConnection::account() {
    auto now = reader_.held() + inFlight_;
    if (now > accounted_)
        front_.held_ += now - accounted_;
    else
        front_.release(accounted_ - now);
    accounted_ = now;
}

void HttpConnection::readSome() {
    if (state_ == State::closing) {
        socket_->readAll();
        return;
    }
    if (state_ != State::reading)
        return; // the next request waits until this one is answered
    auto available = socket_->bytesAvailable();
    if (available > 0) {
        if (!front_.reserve(std::size_t(available))) {
            refuse({503, "busy; try again shortly"});
            return;
        }
        auto bytes = socket_->read(available);
        accounted_ += std::size_t(available);
        received_ += bytes.size();
        reader_.add(bytes);
        idle_.stop();
        if (!deadline_.isActive())
            deadline_.start(times_.request);
    }
    auto result = reader_.next();
    account();
    if (auto* refusal = std::get_if<Refusal>(&result)) {
        refuse(*refusal);
        return;
    }
    auto* request = std::get_if<HttpRequest>(&result);
    if (!request)
        return;
    deadline_.stop();
    state_ = State::answering;
    keepAlive_ = request->keepAlive;
    inFlight_ = std::size_t(request->body.size());
    account();
    received_ = 0;
    front_.handOn(std::move(*request), socket_->peerAddress(), Reply(this, ++serial_));
}

std::int64_t HttpConnection::write(int status, const QByteArray& body, const HeaderFields& fields,
                                   bool close) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n";
    for (const auto& [name, value] : fields)
        head += name + ": " + value + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    socket_->write(head + "\r\n" + body);
    return body.size();
}

void HttpConnection::respond(std::uint64_t serial, int status, const QByteArray& body,
                             const HeaderFields& fields) {
    if (serial != serial_ || state_ != State::answering)
        return;
    write(status, body, fields, !keepAlive_);
    inFlight_ = 0;
    account();
    if (!keepAlive_) {
        state_ = State::closing;
        socket_->disconnectFromHost();
        return;
    }
    state_ = State::reading;
    idle_.start(times_.idle);
    if (reader_.started())
        deadline_.start(times_.request);
    // What came meanwhile is read from the event loop, never from inside the
    // answer, so that pipelined requests do not nest.
    QMetaObject::invokeMethod(this, &HttpConnection::readSome, Qt::QueuedConnection);
}

void HttpConnection::refuse(const Refusal& refusal, bool linger) {
    if (state_ == State::closing)
        return;
    state_ = State::closing;
    deadline_.stop();
    idle_.stop();
    auto* secure = qobject_cast<QSslSocket*>(socket_);
    std::int64_t sent = 0;
    // Before its handshake a TLS client could not read an answer.
    if (!secure || secure->isEncrypted())
        sent = write(refusal.status,
                     QByteArray::fromStdString(nlohmann::json{{"error", refusal.reason}}.dump()),
                     {}, true);
    front_.refused_(refusal.status, received_, sent);
    // Nothing more is read: what is held goes now.
    reader_ = RequestReader({});
    inFlight_ = 0;
    account();
    socket_->readAll();
    if (!linger) {
        socket_->disconnectFromHost();
        QTimer::singleShot(lingerTime, this, [this] {
            socket_->abort();
            deleteLater();
        });
        return;
    }
    // A plain connection says at once that nothing more comes; TLS closes
    // at the end of the linger.
    if (!secure) {
        auto shutDown = [this] {
            if (socket_->bytesToWrite() == 0)
                ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        };
        connect(socket_, &QTcpSocket::bytesWritten, this, shutDown);
        socket_->flush();
        shutDown();
    }
    QTimer::singleShot(lingerTime, this, [this] {
        socket_->abort();
        deleteLater();
    });
}

void HttpConnection::deadlinePassed() {
    if (reader_.started() || received_ > 0) {
        refuse({408, "the request took too long"});
        return;
    }
    state_ = State::closing;
    socket_->disconnectFromHost();
}

} // namespace helperservice
