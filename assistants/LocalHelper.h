// The assistant that stays on this computer, on the language model running here.
#pragma once

#include "Helper.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise {

class LocalHelper final : public Helper {
  public:
    // What the user is told, and offered, when the model cannot be used.
    struct Unavailable {
        std::string reason;
        std::string remedy;
        std::optional<std::string> buttonLabel;
        std::optional<std::string> settingsURL; // present exactly when buttonLabel is

        bool operator==(const Unavailable&) const = default;
    };

    std::string label() const override { return "on this computer"; }
    bool isPrivate() const override { return true; }
    QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn> turns,
                                     std::vector<std::string> evidence) const override;

    // None when the model can answer now, otherwise the localUnavailable failure.
    // Both ask the model afresh every time (the server on this computer keeps the
    // caller waiting for at most LocalModelServer::availabilityTimeout).
    static std::optional<HelperError> availability();
    static std::optional<Unavailable> unavailable();
    // The record of unavailable() from one look at the model, without holding
    // up the caller's thread: none exactly when availability() would succeed.
    static QCoro::Task<std::optional<Unavailable>> awaitUnavailable();

    // The conversation as one prompt: "Them: " before the user's turns, "You: "
    // before the model's own, one per line, then a line feed and "You:".
    static std::string prompt(const std::vector<HelperTurn>& turns);
};

} // namespace tonerwise
