// What the still-stuck flow talks to, without knowing which assistant it holds.
#pragma once

#include "HelperError.h"
#include "HelperReply.h"
#include "HelperTurn.h"

#include <QCoroTask>
#include <string>
#include <variant>
#include <vector>

namespace tonerwise {

using HelperOutcome = std::variant<HelperReply, HelperError>;

class Helper {
  public:
    virtual ~Helper() = default;

    // The next answer to the conversation so far, oldest turn first, given the
    // established facts. Everything is taken by value and the helper may be
    // destroyed while the answer is awaited.
    virtual QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn> turns,
                                             std::vector<std::string> evidence) const = 0;
};

} // namespace tonerwise
