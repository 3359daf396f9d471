// Run inside a network namespace (ip netns exec, which also gives it that
// namespace's /sys), prints on one line what the link probe sees there: the
// interface the kernel's route lookup names, the one of the main table's
// default route ("-" for none), the link kind and "vpn" or "no-vpn".
#include "probes/LinkProbe.h"
#include "probes/NetworkConfiguration.h"
#include "probes/RouteLookup.h"

#include <iostream>

int main() {
    using namespace tonerwise;
    auto link = LinkProbe::read();
    std::cout << RouteLookup::internetInterface().value_or("-") << ' '
              << NetworkConfiguration::primaryInterface("/").value_or("-") << ' '
              << rawValue(link.kind) << ' ' << (link.vpnActive ? "vpn" : "no-vpn") << '\n';
}
