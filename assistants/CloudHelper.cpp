/*
 * Answers a conversation by posting it as JSON to the configured service. reply looks up the
 * endpoint, builds the body from the turns and the evidence, awaits the exchange, and hands what
 * arrived to outcomeOf, which sorts it into an answer or one kind of HelperError. Failures thus
 * come back as values that the caller can show as a sentence.
 */
#include "CloudHelper.h"

#include "Exchange.h"
#include "HelperPrompt.h"
#include "NetworkFailure.h"
#include "WrittenAddress.h"
#include "appinfo/AppInfo.h"

#include <QNetworkRequest>
#include <nlohmann/json.hpp>

namespace tonerwise {

namespace {
const std::string notUnderstood = "the service answered with something I didn't understand";

HelperOutcome outcomeOf(const Exchange::Received& reply) {
    // Tested before the error: the exchange aborts a reply that grows too large, so its error may
    // only reflect that abort and mustn't be taken for a lost connection.
    if (reply.tooLarge)
        return HelperError::failed(notUnderstood);
    if (isTransportFailure(reply.error))
        return HelperError::offline();
    if (!reply.status)
        return HelperError::failed("no reply");
    // Only 200 is accepted; other successful codes, such as 204, count as not understood.
    if (*reply.status != 200)
        return HelperError::failed(notUnderstood);
    const auto& body = reply.body;
    auto answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    // Parsing doesn't throw here; a malformed body becomes a discarded value and fails this test.
    if (!answer.is_object())
        return HelperError::failed(notUnderstood);
    auto message = answer.find("message");
    if (message == answer.end() || !message->is_string())
        return HelperError::failed(notUnderstood);
    return HelperReply::fromAnswer(message->get_ref<const std::string&>());
}

// Compact JSON with "instructions" and "turns".
QByteArray requestBody(const std::vector<HelperTurn>& turns,
                       const std::vector<std::string>& evidence) {
    // Made an array explicitly, because a default json value is null and an empty conversation
    // would be sent as null instead of [].
    auto sentTurns = nlohmann::json::array();
    for (const auto& turn : turns)
        sentTurns.push_back(
            {{"speaker", turn.speaker == HelperTurn::Speaker::user ? "user" : "helper"},
             {"text", turn.text}});
    nlohmann::json body = {{"instructions", HelperPrompt::instructions(evidence)},
                           {"turns", sentTurns}};
    // Text that is not valid UTF-8 is sent with replacement characters rather than failing.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

std::optional<QUrl> CloudHelper::proxy() {
    auto text = AppInfo::string(AppInfo::helperURLKey);
    if (!text)
        return std::nullopt;
    QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    auto parts = WrittenAddress::of(*text, url);
    if (parts.scheme == "https" || parts.host == "localhost")
        return url;
    return std::nullopt;
}

QCoro::Task<HelperOutcome> CloudHelper::reply(std::vector<HelperTurn> turns,
                                              std::vector<std::string> evidence) const {
    // Looked up for each question, so a changed information file takes effect without a new
    // helper.
    auto endpoint = proxy();
    if (!endpoint)
        co_return HelperError::failed("no service configured");

    QNetworkRequest request(*endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");

    // Nothing of this helper is touched after the wait: it may be gone by then.
    Exchange::Options options{.limit = timeout_, .posted = requestBody(turns, evidence)};
    auto received = co_await Exchange::run(std::move(request), std::move(options));
    co_return outcomeOf(received);
}

} // namespace tonerwise
