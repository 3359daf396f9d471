/*
 * Builds the JSON question for the language-model server from a conversation, and takes the text
 * back out of the server's answer.
 */
#include "ChatCompletion.h"

#include "chatrequest/ChatRequest.h"

#include <nlohmann/json.hpp>

namespace helperservice {

QByteArray chatCompletionBody(const Conversation& conversation, const std::string& model) {
    using tonerwise::ChatRequest::Role;
    std::vector<tonerwise::ChatRequest::Message> messages{
        {Role::system, conversation.instructions}};
    for (const auto& turn : conversation.turns)
        messages.push_back(
            {turn.speaker == Speaker::user ? Role::user : Role::assistant, turn.text});
    return QByteArray::fromStdString(tonerwise::ChatRequest::body(model, messages));
}

std::optional<std::string> chatCompletionAnswer(const QByteArray& body) {
    if (std::size_t(body.size()) > maxAnswerBytes)
        return std::nullopt;
    // With exceptions off, malformed JSON parses to a discarded value, which is_object() below
    // turns down like any other wrong shape. The contains() test must precede at(), which throws
    // when the path is missing.
    auto answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    const nlohmann::json::json_pointer content("/choices/0/message/content");
    if (!answer.is_object() || !answer.contains(content) || !answer.at(content).is_string())
        return std::nullopt;
    return answer.at(content).get<std::string>();
}

} // namespace helperservice
