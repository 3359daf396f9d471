/*
 * Finds a chat server on a loopback address, picks a model from its list and sends it one prompt.
 * Both public coroutines read the configured address and then fetch the model list;
 * awaitUnavailability stops there with the bare reason, while respond goes on to post to the
 * chosen model. Nothing is kept here between calls, so each one looks for the model afresh. A
 * server that is missing, slow or unclear comes back as a value, an Unavailability or a Failure
 * with a sentence.
 */
#include "LocalModelServer.h"

#include "Exchange.h"
#include "NetworkFailure.h"
#include "WrittenAddress.h"
#include "appinfo/AppInfo.h"
#include "chatrequest/ChatRequest.h"

#include <QHostAddress>
#include <memory>
#include <nlohmann/json.hpp>

namespace tonerwise {

namespace {
using nlohmann::json;
using Unavailability = LanguageModel::Unavailability;
using Failure = LanguageModel::Failure;

// Worded as the tail of a sentence, without a full stop: it ends up in HelperError::failed, whose
// sentence puts "That didn't work: " before it.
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
    // Without this, "/v1/" would give "/v1//models". A path of "/" becomes empty, which leaves
    // just the tail.
    while (path.endsWith('/'))
        path.chop(1);
    base.setPath(path + tail);
    return base;
}

Exchange::Options directly(std::chrono::milliseconds limit,
                           std::optional<QByteArray> posted = std::nullopt) {
    // Through no proxy, and following no redirect, which a server here could
    // use to send the conversation elsewhere.
    return {.limit = limit, .direct = true, .posted = std::move(posted)};
}

json bodyOf(const Exchange::Received& received) {
    // Malformed text gives a discarded value instead of an exception. It is no object and contains
    // no path, so the callers' own type checks turn it away.
    return json::parse(received.body.begin(), received.body.end(), nullptr,
                       /*allow_exceptions=*/false);
}

// The model to ask, or why there is none.
using Found = std::variant<std::string, Unavailability>;

Found modelIn(const Exchange::Received& reply) {
    // An oversized list means a server did answer, so it is kept out of noServer whatever error
    // came with it, and the next check makes it other.
    if (isTransportFailure(reply.error) && !reply.tooLarge)
        return Unavailability::noServer;
    // A missing status also compares unequal to 200 and ends here.
    if (reply.status != 200 || reply.tooLarge)
        return Unavailability::other;
    auto list = bodyOf(reply);
    if (!list.is_object())
        return Unavailability::other;
    // Some servers write an empty list as null.
    auto models = list.find("data");
    if (models == list.end() || !(models->is_array() || models->is_null()))
        return Unavailability::other;
    // An absent name and an empty one both mean any model, so the first entry with a string id is
    // taken.
    auto wanted = AppInfo::string(AppInfo::localModelNameKey).value_or("");
    // A null list has no elements to visit, so it ends in modelNotReady just as an empty array
    // does.
    for (const auto& model : *models) {
        auto id = model.is_object() ? model.find("id") : model.end();
        if (id == model.end() || !id->is_string())
            continue;
        if (wanted.empty() || id->get_ref<const std::string&>() == wanted)
            return id->get<std::string>();
    }
    return Unavailability::modelNotReady;
}

QCoro::Task<Found> findModel(const QUrl& base) {
    QNetworkRequest request(below(base, "/models"));
    // This short limit also holds for the lookup inside respond; only the chat request gets
    // answerTimeout.
    auto options = directly(LocalModelServer::availabilityTimeout);
    auto received = co_await Exchange::run(std::move(request), std::move(options));
    co_return modelIn(received);
}

QCoro::Task<Found> findModel() {
    auto base = LocalModelServer::address();
    if (!base)
        co_return Unavailability::noServer;
    co_return co_await findModel(*base);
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

// The instructions as the system message, the prompt as the user's.
QByteArray chatBody(const std::string& model, const std::string& instructions,
                    const std::string& prompt) {
    using ChatRequest::Role;
    return QByteArray::fromStdString(
        ChatRequest::body(model, {{Role::system, instructions}, {Role::user, prompt}}));
}

// The server's own words for an error, where it gives any.
std::string errorDescription(const json& answer) {
    // Two shapes are tried in turn: {"error":{"message":"m"}} and {"error":"m"} both give m. An
    // empty string is passed over, so the user is not shown a blank reason.
    for (const auto& path : {json::json_pointer("/error/message"), json::json_pointer("/error")})
        if (answer.contains(path) && answer.at(path).is_string() &&
            !answer.at(path).get_ref<const std::string&>().empty())
            return answer.at(path).get<std::string>();
    return "the language model on this computer answered with an error";
}

LanguageModel::Response responseOf(const Exchange::Received& reply) {
    if (reply.tooLarge)
        return Failure{notUnderstood};
    // This must come before isTransportFailure, which counts aborted exchanges too and would
    // replace the time-out sentence with the plain one.
    if (reply.error == QNetworkReply::OperationCanceledError)
        return Failure{"the language model on this computer took too long to answer"};
    if (isTransportFailure(reply.error))
        return Failure{noAnswer};
    auto answer = bodyOf(reply);
    if (!reply.status)
        return Failure{notUnderstood};
    // Checked before the content is looked for, so a well-formed chat message under status 500
    // still counts as an error.
    if (*reply.status != 200)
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
    // QUrl::host() gives IPv6 hosts without brackets, so "[::1]", five characters, is cut to the
    // three of "::1" before the comparison.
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

QCoro::Task<LanguageModel::Response> LocalModelServer::respond(std::string instructions,
                                                               std::string prompt) {
    // Read once and used for both requests, so the prompt goes to the same address that listed the
    // model.
    auto base = address();
    if (!base)
        co_return Failure{noAnswer};
    auto found = co_await findModel(*base);
    if (auto reason = unavailabilityOf(found))
        co_return Failure{descriptionOf(*reason)};
    const auto& model = std::get<std::string>(found);
    QNetworkRequest request(below(*base, "/chat/completions"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    auto options = directly(answerTimeout, chatBody(model, instructions, prompt));
    auto received = co_await Exchange::run(std::move(request), std::move(options));
    co_return responseOf(received);
}

} // namespace tonerwise
