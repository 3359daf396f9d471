// The computer's own network connection: Wi-Fi, a cable or something else,
// and whether a VPN carries the traffic.
#pragma once

#include "rules/World.h"

#include <filesystem>

namespace tonerwise::LinkProbe {

// Never fails: what cannot be read gives kind unknown and no VPN. The primary
// interface is the one the kernel routes internet traffic through, else the
// one of the main table's default route.
Link read();

// The same from the files alone, proc/ and sys/ found under root.
Link read(const std::filesystem::path& root);

} // namespace tonerwise::LinkProbe
