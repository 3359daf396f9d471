/*
 * Turns HTTP requests into JSON answers and logs each one. start() opens the listening socket,
 * plain or TLS, with a guard on every connection. A request passes the checks in handleRequest(),
 * where the first failure answers it; the rest go to ask(), which waits for a place in admission_
 * and then puts the question to upstream_. These outcomes end in answer(), which writes the reply
 * and the log line. Only a connection cut off for sending too much is answered elsewhere, by the
 * overflow handler in start().
 */
#include "HelperServer.h"

#include "ChatCompletion.h"
#include "ConnectionGuard.h"
#include "Conversation.h"
#include "RequestLog.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <nlohmann/json.hpp>

namespace helperservice {

namespace {
using Clock = std::chrono::steady_clock;

// Room for the request line and header fields beside the largest body; Qt's
// parser refuses header fields beyond 80 KiB anyway.
constexpr std::int64_t maxReceivedBytes = maxRequestBytes + 81 * 1024;
constexpr std::chrono::seconds lingerTime{2};

QByteArray errorBody(const std::string& reason) {
    return QByteArray::fromStdString(nlohmann::json{{"error", reason}}.dump());
}

// Parameters after the type are ignored: "Application/JSON; charset=utf-8" is cut at the
// semicolon, trimmed and lowered, and passes. A missing header gives an empty string, which does
// not.
bool isJson(const QByteArray& contentType) {
    return contentType.split(';').first().trimmed().toLower() == "application/json";
}

// The guard makes itself a child of its socket, so it can be found from there without a table of
// connections.
ConnectionGuard* guardOf(QTcpSocket& socket) {
    return socket.findChild<ConnectionGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

// QSslKey must be told the algorithm beforehand and is null when the PEM does not fit it, so each
// is tried in turn. No passphrase is given, so an encrypted key ends as none.
std::optional<QSslKey> keyOf(const QByteArray& pem) {
    for (auto algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return std::nullopt;
}

std::variant<QSslConfiguration, std::string> tlsOf(const ServiceConfig& config) {
    auto chain = QSslCertificate::fromPath(config.tlsCertificate, QSsl::Pem);
    if (chain.isEmpty())
        return config.tlsCertificate.toStdString() + ": no PEM certificate";
    QFile file(config.tlsKey);
    if (!file.open(QIODevice::ReadOnly))
        return config.tlsKey.toStdString() + ": " + file.errorString().toStdString();
    auto key = keyOf(file.read(1024 * 1024));
    if (!key)
        return config.tlsKey.toStdString() + ": no unencrypted PEM private key";
    auto tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(*key);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

} // namespace

// One request on its way to its answer, copied into the callbacks that outlive handleRequest().
// `socket` becomes null when the connection is deleted, and `request` may be followed only while
// it is not.
struct HelperServer::Exchange {
    QPointer<QTcpSocket> socket;
    // Qt keeps the request as long as its connection.
    const QHttpServerRequest* request;
    QDateTime arrived;
    Clock::time_point started;
    std::int64_t requestBytes;
};

// The other members are built from config_, not from the parameter, which has been moved from by
// then. This relies on config_ being declared first.
HelperServer::HelperServer(ServiceConfig config, std::optional<QByteArray> apiKey, QObject* parent)
    : QAbstractHttpServer(parent), config_(std::move(config)),
      upstream_(config_.upstream, std::move(apiKey), config_.maxConcurrent),
      admission_(config_.maxConcurrent, config_.maxWaiting, config_.queueWait),
      rateLimit_(config_.ratePerMinute, config_.rateBurst) {}

std::variant<quint16, std::string> HelperServer::start() {
    // The sender of too much gets its 400. The rest of what it sends is read
    // and thrown away for a while, since a client still sending when the
    // connection closes would see only the close.
    auto overflow = [](QTcpSocket& socket, std::int64_t received) {
        // The same words readConversation() uses for a body that is over its limit but small
        // enough to pass the guard.
        auto body = errorBody("the body is larger than 256 KiB");
        socket.write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n"
                     "Connection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The guard has just disconnected every readyRead handler of this socket, so this one is
        // alone in reading what still comes.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&socket] { socket.readAll(); });
        QTimer::singleShot(lingerTime, &socket, [&socket] { socket.disconnectFromHost(); });
        log({QDateTime::currentDateTimeUtc(), 400, {}, received, body.size()});
    };
    QTcpServer* server = nullptr;
    if (config_.tlsCertificate.isEmpty()) {
        server = new Guarded<QTcpServer>(maxReceivedBytes, config_.idle, overflow);
    } else {
        auto tls = tlsOf(config_);
        // Returned before any server exists, so there is nothing to clean up.
        if (auto* error = std::get_if<std::string>(&tls))
            return *error;
        auto* secure = new Guarded<QSslServer>(maxReceivedBytes, config_.idle, overflow);
        secure->setSslConfiguration(std::get<QSslConfiguration>(tls));
        server = secure;
    }
    // Many clients may connect at the same moment; with Qt's backlog of 50 the
    // rest would wait a second for their connection to be tried again.
    server->setListenBacklogSize(1024);
    // Port 0 lets the system choose a port, which is why the caller is given serverPort() and not
    // the configured number.
    if (!server->listen(QHostAddress(config_.listenAddress), quint16(config_.port))) {
        // Copied out first, as the server holding the error is deleted next.
        auto error = server->errorString().toStdString();
        delete server;
        return config_.listenAddress.toStdString() + ":" + std::to_string(config_.port) + ": " +
               error;
    }
    // Bound only once it listens, as Qt requires; from here the HTTP server is its parent and
    // deletes it.
    bind(server);
    return server->serverPort();
}

// The address that the rate limit counts by. X-Forwarded-For is believed only when the direct peer
// is a configured proxy; "a, b" from such a peer gives "b".
QString HelperServer::clientOf(const QHttpServerRequest& request) const {
    auto peer = request.remoteAddress();
    auto trusted = std::any_of(config_.trustedProxies.begin(), config_.trustedProxies.end(),
                               [&](const QString& proxy) { return QHostAddress(proxy) == peer; });
    auto forwarded = request.value("X-Forwarded-For");
    if (!trusted || forwarded.isEmpty())
        return peer.toString();
    // The last address is the one the nearest proxy saw; earlier ones are the
    // client's to write.
    return QString::fromLatin1(forwarded.split(',').last().trimmed());
}

// Writes the reply if the connection still exists, and logs in either case; a client that has gone
// is logged with 0 bytes sent.
void HelperServer::answer(const Exchange& exchange, int status, const QByteArray& body,
                          const QByteArray& extraHeader, const QByteArray& extraValue) {
    auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange.started);
    std::int64_t sent = 0;
    if (exchange.socket) {
        auto responder = makeResponder(*exchange.request, exchange.socket);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
        responder.writeHeader("Content-Type", "application/json");
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        if (!extraHeader.isEmpty())
            responder.writeHeader(extraHeader, extraValue);
        responder.writeBody(body);
        sent = body.size();
        // Starts the quiet time that requestRead() stopped, so an answered connection that stays
        // silent is closed in the end.
        if (auto* guard = guardOf(*exchange.socket))
            guard->answered();
    }
    log({exchange.arrived, status, duration, exchange.requestBytes, sent});
}

bool HelperServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Done before any check, since each of them may answer at once and so start the quiet timer
    // again.
    if (auto* guard = guardOf(*socket))
        guard->requestRead();
    Exchange exchange{socket, &request, QDateTime::currentDateTimeUtc(), Clock::now(),
                      request.body().size()};
    if (request.url().path() != "/") {
        answer(exchange, 404, errorBody("not found"));
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Post) {
        answer(exchange, 405, errorBody("only POST"), "Allow", "POST");
        return true;
    }
    if (!isJson(request.value("Content-Type"))) {
        answer(exchange, 400, errorBody("expected Content-Type: application/json"));
        return true;
    }
    auto conversation = readConversation(request.body());
    if (auto* bad = std::get_if<BadRequest>(&conversation)) {
        answer(exchange, 400, errorBody(bad->reason));
        return true;
    }
    // Only what would reach the model counts against the client's rate.
    if (!rateLimit_.admit(clientOf(request).toStdString(), Clock::now())) {
        // The seconds until one more request is refilled, rounded up: 30 a minute gives 2, and 7 a
        // minute gives 8.57, so 9. The rate is not 0 here, because a rate of 0 admits everything.
        auto wait = std::ceil(60 / config_.ratePerMinute);
        answer(exchange, 429, errorBody("too many requests"), "Retry-After",
               QByteArray::number(qint64(wait)));
        return true;
    }
    ask(exchange, chatCompletionBody(std::get<Conversation>(conversation), config_.model));
    return true;
}

// Waits for a place, then asks the model. Once admitted, each path must call leave() once, or the
// place is lost to later requests.
void HelperServer::ask(const Exchange& exchange, QByteArray question) {
    auto admitted = [this, exchange, question = std::move(question)] {
        // Time spent in line counts against the limit: of 25 seconds, a request that waited 5
        // leaves the model 20.
        auto left = config_.upstreamTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  Clock::now() - exchange.started);
        // A sender that has gone is not asked for; its place passes on. Its
        // line says 499, as web servers log a client that closed first.
        if (!exchange.socket || left <= std::chrono::milliseconds(0)) {
            // leave() may start the next in line from inside this call, before the lines below
            // run.
            admission_.leave();
            answer(exchange, exchange.socket ? 504 : 499,
                   errorBody("the language model took too long"));
            return;
        }
        upstream_.ask(question, left, [this, exchange](UpstreamResult result) {
            // Given back before the answer is written, so the next question need not wait for
            // that.
            admission_.leave();
            if (auto* message = std::get_if<std::string>(&result)) {
                answer(exchange, 200,
                       QByteArray::fromStdString(nlohmann::json{{"message", *message}}.dump()));
                return;
            }
            auto failure = std::get<UpstreamFailure>(result);
            if (failure == UpstreamFailure::timedOut)
                answer(exchange, 504, errorBody("the language model took too long"));
            else
                answer(exchange, 502, errorBody("the language model did not answer"));
        });
    };
    // No leave() here: a refused request never held a place.
    admission_.enter(std::move(admitted), [this, exchange] {
        answer(exchange, 503, errorBody("busy; try again shortly"), "Retry-After", "1");
    });
}

// Builds an exchange of its own, so this 404 is logged like any other answer.
void HelperServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    answer({socket, &request, QDateTime::currentDateTimeUtc(), Clock::now(), request.body().size()},
           404, errorBody("not found"));
}

} // namespace helperservice
