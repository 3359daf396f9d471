// DNS-SD browsing through the local Avahi daemon: every service-instance name
// announced under some types in the default domain within a given time.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tonerwise::ServiceBrowser {

using Names = std::set<std::string>;

// One service resolved: where it was announced and its TXT record.
struct Resolved {
    std::string name;
    std::string type;
    std::string domain;
    std::vector<std::string> txt; // "key=value" strings, as announced
    bool loopback = false;        // resolved to a loopback address: on this computer
    std::string address;          // the numeric address it resolved to
    bool operator==(const Resolved&) const = default;
};

struct Browse {
    std::vector<Names> seen; // one union of names per group
    // Why no browse could run at all (no daemon, no bus, the daemon
    // refusing), e.g. "avahi-daemon is not running"; absent when one ran.
    std::optional<std::string> unavailable;
    // The services of the types asked to be resolved that were resolved in
    // time, once per interface and protocol they were found on.
    std::vector<Resolved> resolved;
};

// Browses every type of every group at the same time for timeout seconds.
// Returns at once when no browse can run, and never lasts much longer than
// the timeout, even when the bus stops answering (then nothing is seen).
// Services of the types in `resolve` are resolved as they appear.
Browse browse(const std::vector<std::vector<std::string>>& groups, double timeout,
              const std::set<std::string>& resolve = {});

} // namespace tonerwise::ServiceBrowser
