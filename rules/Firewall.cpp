/*
 * Turns a silent network into one blocking finding. The entry point sorts the case by what is
 * known of the firewall: one that keeps printer announcements out gets the blame, and everything
 * else ends in the finding without a cause. Both findings are marked likely rather than certain,
 * since silence alone doesn't prove why nothing answered. Their evidence opens with the same
 * words, so the raw facts read alike in either case.
 */
#include "Firewall.h"

#include "catalogue/Catalogue.h"

#include <string>

namespace tonerwise::Rules::firewall {

namespace {

constexpr const char* nothingFound = "discovery: no services found at all";

// With zone "home" and discovery let in, the line is the kind's raw value followed by ": zone home
// lets mDNS (5353/udp) in".
std::string described(const Firewall& firewall) {
    std::string line(rawValue(firewall.kind));
    // Without a zone the kind is followed directly by the verdict, so no empty "zone" is shown.
    if (!firewall.zone.empty())
        line += ": zone " + firewall.zone;
    return line + (firewall.allowsDiscovery ? " lets mDNS (5353/udp) in"
                                            : " does not let mDNS (5353/udp) in");
}

// Reached only with allowsDiscovery false, so the evidence line here ends in "does not let mDNS
// (5353/udp) in".
Finding blocksDiscovery(const Firewall& firewall) {
    return {.id = "firewall-blocks-discovery",
            .severity = Severity::blocking,
            .confidence = Confidence::likely,
            .glyph = Glyph::network,
            .headline = Catalogue::tr("This computer's firewall is hiding your printer"),
            .detail = Catalogue::tr(
                "It's set to ignore the messages printers send to say they're there."),
            .evidence = {nothingFound, described(firewall)},
            // ufw has no interface to ask it through: the page says how to
            // open its port.
            .fix = firewall.kind == FirewallKind::firewalld ? Fix::allowDiscovery(firewall.zone)
                                                            : Fix::allowLocalNetwork()};
}

// Linux has no permission for looking at the network, so nothing is said of
// one: only that nothing answered, and what to check.
Finding cannotSee(const std::optional<Firewall>& firewall) {
    return {.id = "cannot-see-network",
            .severity = Severity::blocking,
            .confidence = Confidence::likely,
            .glyph = Glyph::network,
            .headline = Catalogue::tr("I can't see anything on your network"),
            .detail = Catalogue::tr(
                "Nothing on your network answered me \u2014 not your printer, and nothing else "
                "either. Check this computer is connected to your home network, then I'll look "
                "again."),
            .evidence = {std::string(nothingFound) + " \u2014 cause is ambiguous",
                         firewall ? described(*firewall)
                                  : "no firewall found (firewalld not running, ufw not enabled)"},
            .fix = Fix::lookAgain()};
}

} // namespace

Finding nothingAnswers(const std::optional<Firewall>& firewall) {
    // The optional must be tested before it is read. A firewall that lets discovery in is passed
    // on as well, so the evidence can show it was looked at and ruled out.
    if (firewall && !firewall->allowsDiscovery)
        return blocksDiscovery(*firewall);
    return cannotSee(firewall);
}

} // namespace tonerwise::Rules::firewall
