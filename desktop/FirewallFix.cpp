/*
 * Lets mDNS through one firewalld zone by running firewall-cmd twice, first for the running
 * firewall and then for the saved settings. The first step that fails decides the outcome.
 */
#include "FirewallFix.h"

#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cctype>

namespace tonerwise::Fixes {

namespace {

constexpr const char* firewallCmd = "/usr/bin/firewall-cmd";

// firewalld's zone names: letters, digits, "_", "-" and "/", at most 17
// characters; anything else never reaches the tool.
bool isZoneName(const std::string& zone) {
    // The empty test comes first because front() needs a character.
    return !zone.empty() && zone.size() <= 17 && zone.front() != '-' &&
           std::all_of(zone.begin(), zone.end(), [](char c) {
               // isalnum is undefined for a negative char, hence the cast; the bound of 0x80 keeps
               // out letters a locale might add.
               auto byte = static_cast<unsigned char>(c);
               return byte < 0x80 && (std::isalnum(byte) || c == '_' || c == '-' || c == '/');
           });
}

} // namespace

Outcome allowDiscovery(const ToolRunner& run, const Fix::AllowDiscovery& fix) {
    if (!isZoneName(fix.zone))
        return Outcome::failed(fix.zone + ": not passed to " + firewallCmd +
                               ", not the name of a firewalld zone");
    const std::string zone = "--zone=" + fix.zone;
    Outcome now = run(firewallCmd, {zone, "--add-service=mdns"}, "");
    // Nothing is saved when the running firewall refused the change. If only the second call
    // fails, the first one's change stays in force.
    if (!now.is<Outcome::Success>())
        return now;
    return run(firewallCmd, {"--permanent", zone, "--add-service=mdns"},
               Catalogue::tr("Your firewall lets printers be seen now."));
}

} // namespace tonerwise::Fixes
