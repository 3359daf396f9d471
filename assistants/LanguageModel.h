// The operating system's on-device language model, as the on-device assistant
// needs it. The system's own model stands behind it; tests put a fake in its place.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tonerwise {

class LanguageModel {
  public:
    enum class Unavailability {
        deviceNotEligible,
        appleIntelligenceNotEnabled,
        modelNotReady,
        other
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

    // Whether the operating system is recent enough to carry such a model at all.
    virtual bool systemIsRecentEnough() const = 0;
    // None when the model can answer right now.
    virtual std::optional<Unavailability> unavailability() const = 0;
    // One prompt answered by a fresh session that the instructions govern, with
    // the default generation settings and no tools.
    virtual QCoro::Task<Response> respond(std::string instructions, std::string prompt) = 0;
};

namespace SystemLanguageModel {

// The model the on-device assistant uses.
std::shared_ptr<LanguageModel> current();

// Puts another model in the system's place, e.g. a fake in tests; an empty one
// restores the system's. Not for use while an assistant may be reading it.
void replace(std::shared_ptr<LanguageModel> model);

} // namespace SystemLanguageModel

} // namespace tonerwise
