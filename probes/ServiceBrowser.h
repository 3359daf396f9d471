// DNS-SD browsing through the local Avahi daemon: every service-instance name
// announced under some types in the default domain within a given time.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tonerwise::ServiceBrowser {

using Names = std::set<std::string>;

struct Browse {
    std::vector<Names> seen; // one union of names per group
    // Why no browse could run at all (no daemon, no bus, the daemon
    // refusing), e.g. "avahi-daemon is not running"; absent when one ran.
    std::optional<std::string> unavailable;
};

// Browses every type of every group at the same time for timeout seconds.
// Returns at once when no browse can run, and never lasts much longer than
// the timeout, even when the bus stops answering (then nothing is seen).
Browse browse(const std::vector<std::vector<std::string>>& groups, double timeout);

} // namespace tonerwise::ServiceBrowser
