// Every print destination the print service knows, read through libcups.
// The service's address follows libcups' own rules (CUPS_SERVER, client.conf).
#pragma once

#include "rules/World.h"

#include <string>
#include <variant>
#include <vector>

namespace tonerwise::CupsProbe {

// Why the service could not be asked: no connection, or no answer in time.
struct Unanswered {
    std::string reason;
    bool operator==(const Unanswered&) const = default;
};

// The queues in the library's order, none when the service answered without
// any; or why it could not be asked.
using Reading = std::variant<std::vector<Queue>, Unanswered>;

// Blocks while libcups talks to the service; safe on any thread.
Reading read();

// The queues alone: empty when there are none or the service cannot be asked.
std::vector<Queue> readQueues();

} // namespace tonerwise::CupsProbe
