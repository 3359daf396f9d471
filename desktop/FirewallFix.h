// Letting the printers' announcements through firewalld.
#pragma once

#include "Fixes.h"

namespace tonerwise::Fixes {

// firewall-cmd --zone=ZONE --add-service=mdns, for now, then the same with
// --permanent, so that it lasts past a restart.
Outcome allowDiscovery(const ToolRunner& run, const Fix::AllowDiscovery& fix);

} // namespace tonerwise::Fixes
