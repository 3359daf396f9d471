// The kernel's own answer to "which interface would carry traffic to the
// internet?", asked over netlink: policy rules (a VPN's table of its own) and
// more specific routes (a VPN's two half routes) included. Asking sends
// nothing on any network.
#pragma once

#include <optional>
#include <string>

namespace tonerwise::RouteLookup {

// The interface of the route to a public IPv4 address in this process's
// network namespace; none when the kernel has no route or cannot be asked.
std::optional<std::string> internetInterface();

} // namespace tonerwise::RouteLookup
