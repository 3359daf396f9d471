// Fixes whose arguments come from the network: a printer's announced name and
// URI are data, checked before they become a tool's arguments.
#pragma once

#include "FixContext.h"
#include "Outcome.h"
#include "rules/Fix.h"

#include <optional>
#include <set>
#include <string>

namespace tonerwise::Fixes {

// A failure naming the URI unless it is a printer's address on the network
// (dnssd, ipp or ipps, no control characters).
std::optional<Outcome> refuseNetworkURI(const std::string& uri);

// lpadmin -p QUEUE -E -v URI -m everywhere, then lpadmin -d QUEUE, QUEUE being
// made from the name and kept clear of the queues there are.
Outcome setUpPrinter(const Context& context, const Fix::SetUpPrinter& fix);

namespace detail {

// The name with every character but letters, digits, "-" and "_" turned into
// "_" (a "-" first too, so it never reads as an option; "Printer" for an empty
// name), and "_2", "_3"… added while it is taken (letter case ignored, as the
// print service does).
std::string queueNameFor(const std::string& name, const std::set<std::string>& taken);

} // namespace detail

} // namespace tonerwise::Fixes
