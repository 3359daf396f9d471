/*
 * Calls the reachability family directly, without diagnose, to see which cause it names when
 * discovery does not find the printer. The worlds come from nothingAnswers and differ in the
 * firewall, the VPN and what discovery saw. A firewall is blamed only if nothing at all answered,
 * no VPN is on and the firewall keeps mDNS out; otherwise another cause is named, or none when the
 * printer was seen.
 */
#include "rules/Reachability.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

// No firewall value means that none was found, which differs from one that lets mDNS in.
// Firewall's second field says whether mDNS is let in and the third names the zone, left empty for
// ufw.
PrinterWorld nothingAnswers(std::optional<Firewall> firewall, bool vpn = false) {
    return {.queues = {{.name = "Office",
                        .isDefault = true,
                        .deviceURI = "dnssd://Office._ipp._tcp.local./"}},
            .discovery = SawNothing{},
            .link = {LinkKind::wifi, vpn},
            .firewall = std::move(firewall)};
}

// Nothing at all answered and no VPN is in the way: the firewall, when one is
// on and keeps multicast DNS out, is what hides the printer.
TEST(Firewall, AFirewallThatKeepsTheAnnouncementsOutIsNamed) {
    struct Case {
        std::optional<Firewall> firewall;
        const char* id;
        const char* evidence;
        Fix fix;
    };
    // The two firewalls get different fixes: for firewalld the zone is known and goes into
    // allowDiscovery("public"), for ufw there is no zone and the fix is allowLocalNetwork. A
    // firewall that lets mDNS in is still quoted as evidence, to show it was looked at, but the
    // finding stays cannot-see-network.
    for (const auto& [firewall, id, evidence, fix] : std::initializer_list<Case>{
             {Firewall{FirewallKind::firewalld, false, "public"}, "firewall-blocks-discovery",
              "firewalld: zone public does not let mDNS (5353/udp) in",
              Fix::allowDiscovery("public")},
             {Firewall{FirewallKind::ufw, false, ""}, "firewall-blocks-discovery",
              "ufw does not let mDNS (5353/udp) in", Fix::allowLocalNetwork()},
             {Firewall{FirewallKind::firewalld, true, "home"}, "cannot-see-network",
              "firewalld: zone home lets mDNS (5353/udp) in", Fix::lookAgain()},
             {Firewall{FirewallKind::ufw, true, ""}, "cannot-see-network",
              "ufw lets mDNS (5353/udp) in", Fix::lookAgain()},
             {std::nullopt, "cannot-see-network",
              "no firewall found (firewalld not running, ufw not enabled)", Fix::lookAgain()},
         }) {
        auto found = Rules::families::reachability(nothingAnswers(firewall));
        // Exactly one finding is expected, and ASSERT makes sure of it before found[0] is read.
        ASSERT_EQ(ids(found), std::vector<std::string>{id});
        EXPECT_EQ(found[0].severity, Severity::blocking);
        EXPECT_EQ(found[0].confidence, Confidence::likely);
        EXPECT_EQ(found[0].glyph, Glyph::network);
        // The first line of evidence is about discovery, the second about the firewall. at()
        // throws if the second is missing, so the test fails instead of reading past the end.
        EXPECT_EQ(found[0].evidence.at(1), evidence);
        EXPECT_EQ(found[0].fix, fix) << evidence;
        EXPECT_EQ(found[0].alsoFix, std::nullopt);
    }
    // A VPN outweighs the firewall: disconnecting is what brings the printer back.
    EXPECT_EQ(ids(Rules::families::reachability(
                  nothingAnswers(Firewall{FirewallKind::firewalld, false, "public"}, true))),
              std::vector<std::string>{"vpn-blocking"});
}

TEST(Firewall, TheTextsSayOnlyWhatIsTrue) {
    // auto copies the finding out of the returned vector, which is gone after this statement.
    auto hiding = Rules::families::reachability(
        nothingAnswers(Firewall{FirewallKind::firewalld, false, "public"}))[0];
    EXPECT_EQ(hiding.headline, "This computer's firewall is hiding your printer");
    EXPECT_EQ(hiding.detail, "It's set to ignore the messages printers send to say they're there.");
    EXPECT_EQ(hiding.evidence[0], "discovery: no services found at all");
    EXPECT_EQ(hiding.fix->label(), "Let printers be seen");
    EXPECT_TRUE(hiding.fix->asksFirst());
    EXPECT_FALSE(hiding.fix->isDestructive());
    EXPECT_EQ(hiding.fix->reassurance(),
              "Your firewall will let through the messages printers send to say they're there, "
              "from now on. Nothing else about it changes.");

    auto unseen = Rules::families::reachability(nothingAnswers(std::nullopt))[0];
    EXPECT_EQ(unseen.headline, "I can't see anything on your network");
    EXPECT_EQ(unseen.detail,
              "Nothing on your network answered me \u2014 not your printer, and nothing else "
              "either. Check this computer is connected to your home network, then I'll look "
              "again.");
    // The ambiguity is stated here but not in the firewall's evidence above, where a cause has
    // been found.
    EXPECT_EQ(unseen.evidence[0], "discovery: no services found at all \u2014 cause is ambiguous");
    // The advice must not send the user looking for a permission setting.
    EXPECT_EQ(unseen.detail->find("permission"), std::string::npos);

    // Only when nothing at all answered: what was seen outweighs the firewall.
    PrinterWorld seen = nothingAnswers(Firewall{FirewallKind::firewalld, false, "public"});
    // The firewall still keeps mDNS out; only what discovery saw changes. Three other printers got
    // through, so the firewall cannot be what hides this one.
    seen.discovery = SawOthersNotPrinter{3};
    EXPECT_EQ(ids(Rules::families::reachability(seen)),
              std::vector<std::string>{"printer-off-network"});
    seen.discovery = SawPrinter{};
    EXPECT_TRUE(Rules::families::reachability(seen).empty());
}

} // namespace
} // namespace tonerwise
