/*
 * Builds the request in memory with the keys in the order they are inserted, so the same input
 * gives the same bytes.
 */
#include "ChatRequest.h"

#include <nlohmann/json.hpp>

namespace tonerwise::ChatRequest {

namespace {
const char* nameOf(Role role) {
    switch (role) {
    case Role::system:
        return "system";
    case Role::user:
        return "user";
    case Role::assistant:
        return "assistant";
    }
    // Reached only by a value outside the enumeration.
    return "user";
}
} // namespace

std::string body(const std::string& model, const std::vector<Message>& messages) {
    using ordered = nlohmann::ordered_json;
    auto list = ordered::array();
    for (const auto& message : messages)
        list.push_back({{"role", nameOf(message.role)}, {"content", message.content}});
    ordered request = {{"model", model}, {"messages", std::move(list)}, {"stream", false}};
    // -1 asks for no indentation; with the default error handler ill-formed UTF-8 would throw.
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tonerwise::ChatRequest
