/*
 * Reports a queue whose ".local" host this computer's resolver cannot find although Avahi can, and
 * picks the package the fix will name. namesNotFound tests the queue first, then has packageFor
 * map the distribution's IDs to a package, which goes into both the evidence and the fix. An
 * unknown distribution does not stop the finding: the package name is then empty and
 * distributionLine words its evidence to suit.
 */
#include "NameLookup.h"

#include "DeviceURI.h"
#include "catalogue/Catalogue.h"

#include <array>
#include <utility>

namespace tonerwise::Rules::nameLookup {

namespace {

// os-release IDs and the package each gives the piece its name: Debian's and
// Ubuntu's family call it libnss-mdns, Fedora's and Arch's nss-mdns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> packages{{
    {"debian", "libnss-mdns"},
    {"ubuntu", "libnss-mdns"},
    {"fedora", "nss-mdns"},
    {"arch", "nss-mdns"},
}};

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string distributionLine(const std::vector<std::string>& distribution,
                             const std::string& package) {
    if (distribution.empty())
        return "distribution: not known (no os-release)";
    std::string line = "distribution: " + joined(distribution);
    return package.empty() ? line + "; no package known for .local names"
                           : line + "; its package for .local names: " + package;
}

} // namespace

std::string packageFor(const std::vector<std::string>& distribution) {
    // The machine's IDs form the outer loop, so their order decides and the table's does not:
    // {"linuxmint", "ubuntu", "debian"} passes over the first and stops at "ubuntu", giving
    // libnss-mdns.
    for (const auto& id : distribution)
        for (const auto& [known, package] : packages)
            if (id == known)
                return std::string(package);
    return {};
}

std::optional<Finding> namesNotFound(const PrinterWorld& world, const Queue& queue) {
    auto host = DeviceURI::localHostName(queue.deviceURI);
    // Both results must be definite: the resolver said no and Avahi said yes. Anything else gives
    // no finding.
    if (!host || queue.nameResolves != false || queue.nameFoundByAvahi != true)
        return std::nullopt;
    std::string package = packageFor(world.distribution);
    std::vector<std::string> evidence{queue.name + ": prints to " + queue.deviceURI};
    if (!queue.stateMessage.empty())
        evidence.push_back(queue.name + ": " + queue.stateMessage);
    evidence.push_back(*host + ": no address from this computer's resolver (getaddrinfo, "
                               "hosts in /etc/nsswitch.conf)");
    evidence.push_back(*host + ": found by Avahi (multicast DNS)");
    // Has to read package before the return below moves it into the fix.
    evidence.push_back(distributionLine(world.distribution, package));
    return Finding{.id = "names-not-found",
                   .severity = Severity::blocking,
                   .confidence = Confidence::certain,
                   .glyph = Glyph::network,
                   .headline = Catalogue::tr("This computer can't find your printer by its name"),
                   .detail = Catalogue::tr("Your printer is on the network, but this computer is "
                                           "missing a small piece that finds printers by name."),
                   .evidence = std::move(evidence),
                   .fix = Fix::addNameLookup(std::move(package))};
}

} // namespace tonerwise::Rules::nameLookup
