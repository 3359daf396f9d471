// Every print destination the print service knows, read through libcups.
// The service's address follows libcups' own rules (CUPS_SERVER, client.conf).
#pragma once

#include "rules/World.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise::CupsProbe {

struct Reading {
    std::vector<Queue> queues; // in the library's order
    // Why the service could not be asked (no connection, no answer in time);
    // absent when it answered, with or without queues.
    std::optional<std::string> problem;
};

// Blocks while libcups talks to the service; safe on any thread.
Reading read();

// The queues alone: empty when there are none or the service cannot be asked.
std::vector<Queue> readQueues();

} // namespace tonerwise::CupsProbe
