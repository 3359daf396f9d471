// What the online assistant sends: the instructions and the conversation so
// far, read from a request body exactly as the assistant writes it.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace helperservice {

inline constexpr std::size_t maxRequestBytes = 256 * 1024;
inline constexpr std::size_t maxTurns = 100;

enum class Speaker { user, helper };

struct Turn {
    Speaker speaker = Speaker::user;
    std::string text;

    bool operator==(const Turn&) const = default;
};

struct Conversation {
    std::string instructions;
    std::vector<Turn> turns; // oldest first

    bool operator==(const Conversation&) const = default;
};

// Why a request was not one, in a few words for its sender.
struct BadRequest {
    std::string reason;

    bool operator==(const BadRequest&) const = default;
};

// A body of at most maxRequestBytes that is an object of exactly
// "instructions" (a string) and "turns" (at most maxTurns objects of exactly
// "speaker", "user" or "helper", and "text", a string).
std::variant<Conversation, BadRequest> readConversation(const QByteArray& body);

} // namespace helperservice
