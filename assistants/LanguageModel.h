// The language model on this computer, as the on-device assistant needs it.
// The server of LocalModelServer.h stands behind it; tests may put a fake in
// its place (SystemLanguageModel.h).
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <variant>

namespace tonerwise {

class LanguageModel {
  public:
    enum class Unavailability {
        noServer,      // nothing answers, or the address is not on this computer
        modelNotReady, // the server answers but has no model (or not the one named) yet
        other          // anything else stops it
    };

    struct Answer {
        std::string content;
        bool operator==(const Answer&) const = default;
    };
    struct Failure {
        std::string description; // human-readable, as the model gives it
        bool operator==(const Failure&) const = default;
    };
    using Response = std::variant<Answer, Failure>;

    virtual ~LanguageModel() = default;

    // None when the model can answer right now; asked afresh on every call.
    virtual QCoro::Task<std::optional<Unavailability>> awaitUnavailability() const = 0;
    // One prompt answered afresh under the instructions, with the default
    // generation settings and no tools.
    virtual QCoro::Task<Response> respond(std::string instructions, std::string prompt) = 0;
};

} // namespace tonerwise
