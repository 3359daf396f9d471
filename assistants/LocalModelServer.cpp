#include "LocalModelServer.h"

#include "NetworkFailure.h"
#include "WrittenAddress.h"
#include "appinfo/AppInfo.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <nlohmann/json.hpp>

namespace tonerwise {

namespace {
using nlohmann::json;
using Unavailability = LanguageModel::Unavailability;
using Failure = LanguageModel::Failure;

const std::string notUnderstood =
    "the language model on this computer answered with something I didn't understand";
const std::string noAnswer = "the language model on this computer didn't answer";

bool namesThisComputer(std::string_view host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written plainly: QHostAddress also reads 127.1 and octal parts.
    QHostAddress address(QString::fromUtf8(host.data(), qsizetype(host.size())));
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback() &&
           address.toString().toStdString() == host;
}

// The base address with `tail` after its path ("/v1" and "/v1/" alike).
QUrl below(QUrl base, const QString& tail) {
    auto path = base.path();
    while (path.endsWith('/'))
        path.chop(1);
    base.setPath(path + tail);
    return base;
}

// Straight to the address: through no proxy, and following no redirect, which
// a server here could use to send the conversation elsewhere.
std::unique_ptr<QNetworkAccessManager> directNetwork() {
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setProxy(QNetworkProxy::NoProxy);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return network;
}

// The whole exchange, not only a quiet spell, must end within the limit.
QCoro::Task<> finish(QNetworkReply& reply, std::chrono::milliseconds limit) {
    QTimer::singleShot(limit, &reply, &QNetworkReply::abort);
    co_await &reply;
}

json bodyOf(QNetworkReply& reply) {
    auto body = reply.readAll();
    return json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
}

// The model to ask, or why there is none.
using Found = std::variant<std::string, Unavailability>;

Found modelIn(QNetworkReply& reply) {
    if (isTransportFailure(reply.error()))
        return Unavailability::noServer;
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return Unavailability::other;
    auto list = bodyOf(reply);
    if (!list.is_object())
        return Unavailability::other;
    // Some servers write an empty list as null.
    auto models = list.find("data");
    if (models == list.end() || !(models->is_array() || models->is_null()))
        return Unavailability::other;
    auto wanted = AppInfo::string(AppInfo::localModelNameKey).value_or("");
    for (const auto& model : *models) {
        auto id = model.is_object() ? model.find("id") : model.end();
        if (id == model.end() || !id->is_string())
            continue;
        if (wanted.empty() || id->get_ref<const std::string&>() == wanted)
            return id->get<std::string>();
    }
    return Unavailability::modelNotReady;
}

QCoro::Task<Found> findModel(QNetworkAccessManager& network, const QUrl& base) {
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(below(base, "/models"))));
    co_await finish(*reply, LocalModelServer::availabilityTimeout);
    co_return modelIn(*reply);
}

QCoro::Task<Found> findModel() {
    auto base = LocalModelServer::address();
    if (!base)
        co_return Unavailability::noServer;
    auto network = directNetwork();
    co_return co_await findModel(*network, *base);
}

std::optional<Unavailability> unavailabilityOf(const Found& found) {
    if (auto* reason = std::get_if<Unavailability>(&found))
        return *reason;
    return std::nullopt;
}

// Why a model that was there a moment ago is not, for respond's caller.
std::string descriptionOf(Unavailability reason) {
    switch (reason) {
    case Unavailability::noServer:
        return noAnswer;
    case Unavailability::modelNotReady:
        return "the language model on this computer isn't there yet";
    case Unavailability::other:
        break;
    }
    return notUnderstood;
}

// Compact JSON: the model, the instructions as the system message, the
// prompt as the user's, and the whole answer at once.
QByteArray chatBody(const std::string& model, const std::string& instructions,
                    const std::string& prompt) {
    using ordered = nlohmann::ordered_json;
    ordered body = {
        {"model", model},
        {"messages", ordered::array({ordered{{"role", "system"}, {"content", instructions}},
                                     ordered{{"role", "user"}, {"content", prompt}}})},
        {"stream", false},
    };
    // Text that is not valid UTF-8 is sent with replacement characters rather than failing.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The server's own words for an error, where it gives any.
std::string errorDescription(const json& answer) {
    for (const auto& path : {json::json_pointer("/error/message"), json::json_pointer("/error")})
        if (answer.contains(path) && answer.at(path).is_string() &&
            !answer.at(path).get_ref<const std::string&>().empty())
            return answer.at(path).get<std::string>();
    return "the language model on this computer answered with an error";
}

LanguageModel::Response responseOf(QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return Failure{"the language model on this computer took too long to answer"};
    if (isTransportFailure(reply.error()))
        return Failure{noAnswer};
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    auto answer = bodyOf(reply);
    if (!status.isValid())
        return Failure{notUnderstood};
    if (status.toInt() != 200)
        return Failure{errorDescription(answer)};
    const json::json_pointer content("/choices/0/message/content");
    if (!answer.contains(content) || !answer.at(content).is_string())
        return Failure{notUnderstood};
    return LanguageModel::Answer{answer.at(content).get<std::string>()};
}

} // namespace

std::optional<QUrl> LocalModelServer::address() {
    auto text = AppInfo::string(AppInfo::localModelURLKey).value_or(std::string(defaultAddress));
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    auto written = WrittenAddress::of(text, url);
    if ((written.scheme != "http" && written.scheme != "https") || !namesThisComputer(written.host))
        return std::nullopt;
    // Where the connection goes must be the host the rule read.
    auto host = written.host;
    if (host.starts_with('['))
        host = host.substr(1, host.size() - 2);
    if (url.host().toStdString() != host)
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<LanguageModel::Unavailability>>
LocalModelServer::awaitUnavailability() const {
    co_return unavailabilityOf(co_await findModel());
}

std::optional<LanguageModel::Unavailability> LocalModelServer::unavailability() const {
    Found found = Unavailability::noServer;
    std::unique_ptr<QThread> exchange(
        QThread::create([&found] { found = QCoro::waitFor(findModel()); }));
    exchange->start();
    exchange->wait();
    return unavailabilityOf(found);
}

QCoro::Task<LanguageModel::Response> LocalModelServer::respond(std::string instructions,
                                                               std::string prompt) {
    auto base = address();
    if (!base)
        co_return Failure{noAnswer};
    auto network = directNetwork();
    auto found = co_await findModel(*network, *base);
    if (auto reason = unavailabilityOf(found))
        co_return Failure{descriptionOf(*reason)};
    const auto& model = std::get<std::string>(found);
    QNetworkRequest request(below(*base, "/chat/completions"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(
        network->post(request, chatBody(model, instructions, prompt)));
    co_await finish(*reply, answerTimeout);
    co_return responseOf(*reply);
}

} // namespace tonerwise
