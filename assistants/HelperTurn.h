// One turn of a conversation with an assistant. The conversation itself, oldest
// turn first, belongs to the caller and is handed over whole on every call.
#pragma once

#include <string>

namespace tonerwise {

struct HelperTurn {
    enum class Speaker { user, helper };

    Speaker speaker = Speaker::user;
    std::string text; // as shown on screen

    bool operator==(const HelperTurn&) const = default;
};

} // namespace tonerwise
