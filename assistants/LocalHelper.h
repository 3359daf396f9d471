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

    QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn> turns,
                                     std::vector<std::string> evidence) const override;

    // What the user is told when the model cannot be used, from one look at
    // it, without holding up the caller's thread; none when it can answer.
    static QCoro::Task<std::optional<Unavailable>> awaitUnavailable();

    // The conversation as one prompt: "Them: " before the user's turns, "You: "
    // before the model's own, one per line, then a line feed and "You:".
    static std::string prompt(const std::vector<HelperTurn>& turns);
};

} // namespace tonerwise
