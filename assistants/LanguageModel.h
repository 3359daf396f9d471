// What the on-device assistant learns from the language model on this
// computer: why it cannot answer, or what it answered.
#pragma once

#include <string>
#include <variant>

namespace tonerwise::LanguageModel {

enum class Unavailability {
    noServer,      // nothing answers, or the address is not on this computer
    modelNotReady, // the server answers but has no model (or not the one named) yet
    other          // the server answered, but not as a model server does
};

struct Answer {
    std::string content;
    bool operator==(const Answer&) const = default;
};
struct Failure {
    std::string description; // human-readable, to follow "That didn't work: "
    bool operator==(const Failure&) const = default;
};
using Response = std::variant<Answer, Failure>;

} // namespace tonerwise::LanguageModel
