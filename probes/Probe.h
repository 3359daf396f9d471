// World collection: the live system turned into one PrinterWorld.
#pragma once

#include "rules/World.h"

#include <string>
#include <variant>

namespace tonerwise::Probe {

// Whether collection may browse the local network.
struct Skip {
    std::string reason; // recorded as notChecked(reason)
    bool operator==(const Skip&) const = default;
};
struct Allowed {
    bool operator==(const Allowed&) const = default;
};
using DiscoveryPolicy = std::variant<Skip, Allowed>;

// The browse time of one check, in seconds.
constexpr double discoveryTimeout = 4.0;

// Queues, then the link, then (when allowed) a browse of about four seconds
// for the default queue's service. Every probe degrades on its own; only the
// machine itself failing (a thread that cannot start, memory running out)
// throws. Blocks, but needs nothing from the calling thread: run it off any
// thread that must stay responsive.
PrinterWorld world(const DiscoveryPolicy& policy);

// Why collection gave no world.
struct Uncollected {
    std::string reason;
    bool operator==(const Uncollected&) const = default;
};

// world(), or the reason there is none when the machine itself failed. Blocks
// as world() does; whoever must stay responsive runs it on a thread of its own.
std::variant<PrinterWorld, Uncollected> collect(const DiscoveryPolicy& policy);

} // namespace tonerwise::Probe
