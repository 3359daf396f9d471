// Findings for a network where nothing at all answers and no VPN is in the
// way: a firewall on this computer that hides the printers, or no cause this
// computer can see.
#pragma once

#include "Finding.h"
#include "World.h"

#include <optional>

namespace tonerwise::Rules::firewall {

// "firewall-blocks-discovery" when the firewall keeps the announcements
// out, else "cannot-see-network".
Finding nothingAnswers(const std::optional<Firewall>& firewall);

} // namespace tonerwise::Rules::firewall
