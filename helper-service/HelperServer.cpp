/*
 * Answers each HTTP request with a JSON object, holding either the model's message or an error.
 * handle() does the checks that need no model first, then ask() queues for a place and puts the
 * question to the upstream within the time that is left. An Exchange travels by copy through these
 * callbacks, and each outcome ends in answer(), which replies and logs. Whoever was admitted to a
 * place must call leave() once, or later questions find fewer places.
 */
#include "HelperServer.h"

#include "ChatCompletion.h"
#include "Conversation.h"
#include "RequestLog.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <cmath>
#include <nlohmann/json.hpp>

namespace helperservice {

namespace {
using Clock = std::chrono::steady_clock;

QByteArray errorBody(const std::string& reason) {
    return QByteArray::fromStdString(nlohmann::json{{"error", reason}}.dump());
}

bool isJson(const QByteArray& contentType) {
    // Parameters and case do not matter: "Application/JSON; charset=utf-8" passes.
    return contentType.split(';').first().trimmed().toLower() == "application/json";
}

// QSslKey has to be told the algorithm, so each is tried until one parses. An encrypted key comes
// out null for all of them, as no passphrase is given.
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
    // Reads at most 1 MiB, so a wrong path to a huge file does not fill memory.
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

// The path of an origin-form target ("/?x" is "/"); of anything else, as
// given, which no route matches.
QByteArray pathOf(const QByteArray& target) {
    if (!target.startsWith('/'))
        return target;
    return target.split('?').first();
}

} // namespace

// What must outlive handle() while a question waits. The wall-clock time is for the log; durations
// come from the steady clock, which clock changes do not disturb.
struct HelperServer::Exchange {
    Reply reply;
    QDateTime arrived;
    Clock::time_point started;
    std::int64_t requestBytes;
};

// The members below read config_, not the parameter, which has been moved from by then; config_
// must therefore stay declared before them.
HelperServer::HelperServer(ServiceConfig config, std::optional<QByteArray> apiKey, QObject* parent)
    : QObject(parent), config_(std::move(config)),
      upstream_(config_.upstream, std::move(apiKey), config_.maxConcurrent),
      admission_(config_.maxConcurrent, config_.maxWaiting, config_.queueWait),
      rateLimit_(config_.ratePerMinute, config_.rateBurst) {}

std::variant<quint16, std::string> HelperServer::start() {
    std::optional<QSslConfiguration> tls;
    // The certificate and key are loaded before the port is opened, so a bad file is reported
    // without ever listening. With no certificate configured, tls stays empty and the front speaks
    // plain HTTP.
    if (!config_.tlsCertificate.isEmpty()) {
        auto made = tlsOf(config_);
        if (auto* error = std::get_if<std::string>(&made))
            return *error;
        tls = std::get<QSslConfiguration>(made);
    }
    // The cast comes before the shift, so MiB become bytes in size_t: 64 gives 67,108,864. The
    // front takes spareFiles off the process's file limit: with a limit of 1024 and 8 places, 1024
    // - 72 leaves at most 952 connections.
    FrontLimits limits{
        .maxConnections = config_.maxConnections,
        .maxPerClient = config_.maxConnectionsPerClient,
        .maxHeld = std::size_t(config_.maxBufferedMiB) << 20,
        .times = {config_.requestTime, config_.idle},
        .request = {.bodyBytes = maxRequestBytes},
        .uncapped = config_.trustedProxies,
        // Every place asks the model on a connection of its own.
        .spareFiles = 64 + config_.maxConcurrent,
    };
    front_ = std::make_unique<HttpFront>(
        limits,
        [this](HttpRequest request, QHostAddress peer, Reply reply) {
            handle(request, peer, std::move(reply));
        },
        [](int status, std::int64_t received, std::int64_t sent) {
            // Refused by the front before reaching handle(), so there is no Exchange and no
            // duration to log.
            log({QDateTime::currentDateTimeUtc(), status, {}, received, sent});
        },
        tls, this);
    auto listening = front_->listen(QHostAddress(config_.listenAddress), quint16(config_.port));
    if (auto* error = std::get_if<std::string>(&listening))
        return config_.listenAddress.toStdString() + ":" + std::to_string(config_.port) + ": " +
               *error;
    return listening;
}

QString HelperServer::clientOf(const HttpRequest& request, const QHostAddress& peer) const {
    auto trusted = std::any_of(config_.trustedProxies.begin(), config_.trustedProxies.end(),
                               [&](const QString& proxy) { return QHostAddress(proxy) == peer; });
    auto forwarded = request.header("X-Forwarded-For");
    if (!trusted || forwarded.isEmpty())
        return peer.toString();
    // The last address is the one the nearest proxy saw; earlier ones are the
    // client's to write.
    return QString::fromLatin1(forwarded.split(',').last().trimmed());
}

void HelperServer::answer(const Exchange& exchange, int status, const QByteArray& body,
                          const HeaderFields& fields) {
    // Counted from the start of handle(), so waiting in line and waiting for the model are both
    // included.
    auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange.started);
    std::int64_t sent = 0;
    // When the client has gone nothing is written, but the line is still logged, with 0 bytes
    // sent. Otherwise sent counts the body without the headers.
    if (exchange.reply.connected()) {
        exchange.reply.send(status, body, fields);
        sent = body.size();
    }
    log({exchange.arrived, status, duration, exchange.requestBytes, sent});
}

void HelperServer::handle(const HttpRequest& request, const QHostAddress& peer, Reply reply) {
    Exchange exchange{std::move(reply), QDateTime::currentDateTimeUtc(), Clock::now(),
                      request.body.size()};
    if (pathOf(request.target) != "/") {
        answer(exchange, 404, errorBody("not found"));
        return;
    }
    if (request.method != "POST") {
        answer(exchange, 405, errorBody("only POST"), {{"Allow", "POST"}});
        return;
    }
    if (!isJson(request.header("Content-Type"))) {
        answer(exchange, 400, errorBody("expected Content-Type: application/json"));
        return;
    }
    auto conversation = readConversation(request.body);
    if (auto* bad = std::get_if<BadRequest>(&conversation)) {
        answer(exchange, 400, errorBody(bad->reason));
        return;
    }
    // Only what would reach the model counts against the client's rate.
    if (!rateLimit_.admit(clientOf(request, peer).toStdString(), Clock::now())) {
        // Seconds between requests at the steady rate, rounded up because Retry-After takes whole
        // seconds: 20 a minute gives 3.
        auto wait = std::ceil(60 / config_.ratePerMinute);
        answer(exchange, 429, errorBody("too many requests"),
               {{"Retry-After", QByteArray::number(qint64(wait))}});
        return;
    }
    ask(exchange, chatCompletionBody(std::get<Conversation>(conversation), config_.model));
}

// Both callbacks hold copies of the exchange, since the caller's own is gone by the time a queued
// question is admitted.
void HelperServer::ask(const Exchange& exchange, QByteArray question) {
    auto admitted = [this, exchange, question = std::move(question)] {
        // Time spent in line is taken off the upstream's share: with a timeout of 60 s and 15 s
        // already gone, the model gets 45 s.
        auto left = config_.upstreamTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  Clock::now() - exchange.started);
        // A sender that has gone is not asked for; its place passes on. Its
        // line says 499, as web servers log a client that closed first.
        if (!exchange.reply.connected() || left <= std::chrono::milliseconds(0)) {
            admission_.leave();
            // The error text reaches only a client that is still connected; for a 499, answer()
            // just logs.
            answer(exchange, exchange.reply.connected() ? 504 : 499,
                   errorBody("the language model took too long"));
            return;
        }
        upstream_.ask(question, left, [this, exchange](UpstreamResult result) {
            // The place is given back first, whatever the result, so every branch below is free to
            // return.
            admission_.leave();
            if (auto* message = std::get_if<std::string>(&result)) {
                answer(exchange, 200,
                       QByteArray::fromStdString(nlohmann::json{{"message", *message}}.dump()));
                return;
            }
            // A timeout is told apart as 504; any other upstream failure becomes 502 without its
            // details.
            auto failure = std::get<UpstreamFailure>(result);
            if (failure == UpstreamFailure::timedOut)
                answer(exchange, 504, errorBody("the language model took too long"));
            else
                answer(exchange, 502, errorBody("the language model did not answer"));
        });
    };
    // The refused callback never held a place, so it must not call leave().
    admission_.enter(std::move(admitted), [this, exchange] {
        answer(exchange, 503, errorBody("busy; try again shortly"), {{"Retry-After", "1"}});
    });
}

} // namespace helperservice
