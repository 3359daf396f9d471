/*
 * Translates between a conversation and the chat API's JSON, one function for each direction.
 * Neither keeps state.
 */
#include "ChatCompletion.h"

#include <nlohmann/json.hpp>

namespace helperservice {

QByteArray chatCompletionBody(const Conversation& conversation, const std::string& model) {
    using ordered = nlohmann::ordered_json;
    // An ordered object keeps its keys as inserted, so "role" comes before "content".
    auto messages =
        ordered::array({ordered{{"role", "system"}, {"content", conversation.instructions}}});
    for (const auto& turn : conversation.turns)
        messages.push_back({{"role", turn.speaker == Speaker::user ? "user" : "assistant"},
                            {"content", turn.text}});
    ordered body = {{"model", model}, {"messages", std::move(messages)}, {"stream", false}};
    return QByteArray::fromStdString(body.dump());
}

std::optional<std::string> chatCompletionAnswer(const QByteArray& body) {
    if (std::size_t(body.size()) > maxAnswerBytes)
        return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which is no object and so ends
    // in nullopt below, like an answer of the wrong shape.
    auto answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    const nlohmann::json::json_pointer content("/choices/0/message/content");
    if (!answer.is_object() || !answer.contains(content) || !answer.at(content).is_string())
        return std::nullopt;
    return answer.at(content).get<std::string>();
}

} // namespace helperservice
