// The ways an assistant's answer can fail to arrive.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tonerwise {

struct HelperError {
    // The computer's language model cannot be used; the reason reads on after a dash.
    struct LocalUnavailable {
        std::string reason;
        bool operator==(const LocalUnavailable&) const = default;
    };
    // An answer was asked for and did not come.
    struct Failed {
        std::string description;
        bool operator==(const Failed&) const = default;
    };
    // The service could not be reached at all.
    struct Offline {
        bool operator==(const Offline&) const = default;
    };

    std::variant<LocalUnavailable, Failed, Offline> kind;

    static HelperError localUnavailable(std::string reason) {
        return {LocalUnavailable{std::move(reason)}};
    }
    static HelperError failed(std::string description) { return {Failed{std::move(description)}}; }
    static HelperError offline() { return {Offline{}}; }

    // What the user reads when this failure ends a question.
    std::string sentence() const;

    bool operator==(const HelperError&) const = default;
};

// What the user reads when a question ends in a failure that is not a HelperError.
inline constexpr std::string_view unknownHelperFailureSentence =
    "That didn't work, and I don't know why.";

} // namespace tonerwise
