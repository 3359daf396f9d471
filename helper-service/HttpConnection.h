// One client connection: its requests read one at a time, each within its
// deadline, each answered before the next is read, so answers always leave
// in the order the requests came.
#pragma once

#include "RequestReader.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace helperservice {

class HttpFront;
class HttpConnection;

using HeaderFields = std::vector<std::pair<QByteArray, QByteArray>>;

// Answers one request, once; after the connection has gone, nothing.
class Reply {
  public:
    void send(int status, const QByteArray& body, const HeaderFields& fields = {}) const;
    // Whether the client is still there to be answered.
    bool connected() const;

  private:
    friend class HttpConnection;
    Reply(HttpConnection* connection, std::uint64_t serial)
        : connection_(connection), serial_(serial) {}
    QPointer<HttpConnection> connection_;
    std::uint64_t serial_;
};

class HttpConnection : public QObject {
    Q_OBJECT

  public:
    struct Times {
        std::chrono::milliseconds request; // for all of a request, from its first byte
        std::chrono::milliseconds idle;    // quiet between requests
    };

    // Takes the socket; deletes itself once the connection has closed.
    HttpConnection(HttpFront& front, QTcpSocket* socket, QString client, Times times,
                   RequestReader::Limits limits);
    ~HttpConnection() override;

    const QString& client() const { return client_; }

    // Answers what could not be read, then closes: at once, or after reading
    // and throwing away what the client still sends for a while.
    void refuse(const Refusal& refusal, bool linger = true);

  private:
    friend class Reply;
    enum class State { reading, answering, closing };
    void readSome();
    void respond(std::uint64_t serial, int status, const QByteArray& body,
                 const HeaderFields& fields);
    std::int64_t write(int status, const QByteArray& body, const HeaderFields& fields, bool close);
    void account();
    void deadlinePassed();

    HttpFront& front_;
    QTcpSocket* socket_;
    QString client_;
    Times times_;
    RequestReader reader_;
    State state_ = State::reading;
    bool keepAlive_ = true;
    std::uint64_t serial_ = 0;
    std::int64_t received_ = 0; // of the request being read, for the log
    std::size_t accounted_ = 0; // of what the front counts against its bound
    std::size_t inFlight_ = 0;  // the body of the request being answered
    QTimer deadline_;
    QTimer idle_;
};

} // namespace helperservice
