// The assistant that goes online: sends the conversation and the instruction
// text to the configured service and reads its JSON answer.
#pragma once

#include "Helper.h"

#include <QUrl>
#include <chrono>
#include <optional>

namespace tonerwise {

class CloudHelper final : public Helper {
  public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30);

    // The time-out is a parameter so tests need not wait half a minute.
    explicit CloudHelper(std::chrono::milliseconds timeout = defaultTimeout) : timeout_(timeout) {}

    QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn> turns,
                                     std::vector<std::string> evidence) const override;

    // The service endpoint under TonerwiseHelperURL, read afresh: any https address,
    // or any scheme on the host "localhost"; none otherwise.
    static std::optional<QUrl> proxy();

  private:
    std::chrono::milliseconds timeout_;
};

} // namespace tonerwise
