// DNS-SD browsing through the local Avahi daemon: every service-instance name
// announced under some types in the default domain within a given time.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tonerwise::ServiceBrowser {

using Names = std::set<std::string>;

// Browses every type of every group at the same time for timeout seconds and
// returns one union of names per group. Reports nothing (empty sets) at once
// when there is no daemon or no bus, and never lasts much longer than the
// timeout, even when the bus stops answering.
std::vector<Names> browse(const std::vector<std::vector<std::string>>& groups, double timeout);

} // namespace tonerwise::ServiceBrowser
