// What is announcing itself on the local network by DNS-SD, compared with the
// default printer's own service name.
#pragma once

#include "rules/World.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::DiscoveryProbe {

// The printer's DNS-SD instance name in a "dnssd://" device URI, percent
// escapes decoded; none for any other kind of URI.
std::optional<std::string> serviceName(std::string_view deviceURI);

// Browses the printer and the other service types at the same time for
// timeout seconds; notChecked, with the reason, only when no browse could run.
Discovery look(const std::optional<std::string>& serviceName, double timeout);

// What look finds, and the IPP printers resolved during the same browse.
struct Survey {
    Discovery discovery;
    std::vector<Announced> announced; // in name order
};
Survey survey(const std::optional<std::string>& serviceName, double timeout);

// The verdict on what was seen: the named printer among the printer names
// (letter case ignored), else how many names were seen in all.
Discovery judge(const std::optional<std::string>& serviceName,
                const std::set<std::string>& printers, const std::set<std::string>& others);

} // namespace tonerwise::DiscoveryProbe
