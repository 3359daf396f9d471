// The question put to the language-model server in the OpenAI-style chat API,
// and its answer.
#pragma once

#include "Conversation.h"

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <string>

namespace helperservice {

inline constexpr std::size_t maxAnswerBytes = 1024 * 1024;

// Compact JSON: the model, the instructions as the system message, then the
// turns as user and assistant messages in order, and the whole answer at once.
QByteArray chatCompletionBody(const Conversation& conversation, const std::string& model);

// choices[0].message.content of an answer, when it has that shape.
std::optional<std::string> chatCompletionAnswer(const QByteArray& body);

} // namespace helperservice
