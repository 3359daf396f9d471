// Changing the print service through cups-pk-helper, the system-bus service
// that does for a standard account what the print tools may not: polkit
// decides, and the desktop's own agent asks for an administrator's password
// where the computer's rules want one.
#pragma once

#include "Outcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tonerwise::Mechanism {

// The bus name, object path and interface of the service.
inline constexpr const char* service = "org.opensuse.CupsPkHelper.Mechanism";
// What every action of the service is named after.
inline constexpr const char* actionPrefix = "org.opensuse.cupspkhelper.mechanism.";

// A list of texts goes on the bus as an array of strings.
using Argument = std::variant<std::string, bool, int, std::vector<std::string>>;

// One method of the service with its arguments.
struct Call {
    std::string method;
    std::vector<Argument> arguments;
    // The polkit actions the service checks before it acts, in its order,
    // without the prefix: it is enough to hold one, and only the last may ask.
    std::vector<std::string> actions;

    bool operator==(const Call&) const = default;
};

// Carries out the calls in order, each once polkit has let this process
// through for its actions (the same actions as before are not asked about
// twice). Each exchange with the bus has `limit`, as a tool has. Gives the
// fix's `success`; `Cancelled` when the user dismissed the password question;
// `NotPermitted` when polkit or the service refused; `Failed` with the
// service's or the bus's reason. None when the service is not on the system
// bus (neither running nor startable there), before anything was asked.
std::optional<Fixes::Outcome> carryOut(const std::vector<Call>& calls, const std::string& success,
                                       std::chrono::milliseconds limit);

// Whether the service is on the system bus, running or startable there.
bool available(std::chrono::milliseconds limit);

} // namespace tonerwise::Mechanism
