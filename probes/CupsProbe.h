// Every print destination the print service knows, read through libcups.
// The service's address follows libcups' own rules (CUPS_SERVER, client.conf).
#pragma once

#include "rules/World.h"

#include <vector>

namespace tonerwise::CupsProbe {

// In the library's order; empty when there are none or the service cannot be
// asked. Blocks while libcups talks to the service; safe on any thread.
std::vector<Queue> readQueues();

} // namespace tonerwise::CupsProbe
