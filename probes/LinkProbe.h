// The computer's own network connection: Wi-Fi, a cable or something else,
// and whether a VPN carries the traffic.
#pragma once

#include "rules/World.h"

#include <filesystem>

namespace tonerwise::LinkProbe {

// Never fails: what cannot be read gives kind unknown and no VPN. root is
// where proc/ and sys/ are found ("/" on a live system).
Link read(const std::filesystem::path& root = "/");

} // namespace tonerwise::LinkProbe
