// The question put to a language-model server in the OpenAI-style chat API
// (Ollama, llama.cpp's server, vLLM and the like), written one way for the
// on-device assistant and the online assistant's service alike. No Qt.
#pragma once

#include <string>
#include <vector>

namespace tonerwise::ChatRequest {

enum class Role { system, user, assistant };

struct Message {
    Role role = Role::user;
    std::string content;
};

// Compact JSON: the model, the messages in order and "stream": false, so that
// the whole answer comes at once. Text that is not valid UTF-8 is sent with
// replacement characters rather than failing.
std::string body(const std::string& model, const std::vector<Message>& messages);

} // namespace tonerwise::ChatRequest
