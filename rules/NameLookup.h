// Whether this computer can find the default printer by its multicast DNS
// name (NAME.local): the piece of the system that does it (nss-mdns) may be
// missing while Avahi finds the printer all the same.
#pragma once

#include "Finding.h"
#include "World.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Rules::nameLookup {

// The distribution's package that lets the system resolver find ".local"
// names: the first of the IDs it knows, in order; empty for none.
std::string packageFor(const std::vector<std::string>& distribution);

// "names-not-found" when the system resolver could not find the queue's
// ".local" host and Avahi did; none otherwise.
std::optional<Finding> namesNotFound(const PrinterWorld& world, const Queue& queue);

} // namespace tonerwise::Rules::nameLookup
