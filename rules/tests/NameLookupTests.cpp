#include "rules/DeviceURI.h"
#include "rules/NameLookup.h"
#include "rules/Reachability.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

// The default queue at a .local name that did not answer, as a check on a
// computer without nss-mdns sees it: the name gave no address.
PrinterWorld unnamed(std::optional<bool> resolves, std::optional<bool> byAvahi,
                     std::string uri = "ipp://Office-Printer.local:631/ipp/print",
                     std::vector<std::string> distribution = {"debian"}) {
    Queue q{.name = "Office",
            .isDefault = true,
            .deviceURI = std::move(uri),
            .stateMessage = "Unable to locate printer \"Office-Printer.local\".",
            .deviceFound = false,
            .nameResolves = resolves,
            .nameFoundByAvahi = byAvahi};
    return {.queues = {q}, .discovery = SawPrinter{}, .distribution = std::move(distribution)};
}

TEST(NameLookup, TheMulticastNamesAreTold) {
    for (const auto& [uri, host] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ipp://Office.local:631/ipp/print", "Office.local"},
             {"ipps://office.LOCAL./ipp/print", "office.LOCAL."},
             {"socket://laser.local", "laser.local"},
             {"ipp://user@Office.local:8631/", "Office.local"},
             {"ipp://Office.localdomain/ipp/print", nullptr},
             {"ipp://local/ipp/print", nullptr},
             {"ipp://.local/", nullptr},
             {"ipp://192.0.2.7/ipp/print", nullptr},
             {"dnssd://Office._ipp._tcp.local/", nullptr},
             {"usb://HP/LaserJet?serial=1", nullptr},
             {"ipp://Office.local:notaport/", nullptr},
         }) {
        auto found = DeviceURI::localHostName(uri);
        EXPECT_EQ(found, host ? std::optional<std::string>(host) : std::nullopt) << uri;
    }
}

TEST(NameLookup, ThePackageFollowsTheDistribution) {
    for (const auto& [distribution, package] :
         std::initializer_list<std::pair<std::vector<std::string>, const char*>>{
             {{"debian"}, "libnss-mdns"},
             {{"ubuntu", "debian"}, "libnss-mdns"},
             {{"linuxmint", "ubuntu", "debian"}, "libnss-mdns"},
             {{"fedora"}, "nss-mdns"},
             {{"rocky", "rhel", "centos", "fedora"}, "nss-mdns"},
             {{"arch"}, "nss-mdns"},
             {{"manjaro", "arch"}, "nss-mdns"},
             {{"opensuse-tumbleweed", "opensuse", "suse"}, ""},
             {{}, ""},
             {{"Debian"}, ""},
         })
        EXPECT_EQ(Rules::nameLookup::packageFor(distribution), package);
}

// Only the system resolver failing where Avahi found the name says a piece is
// missing; then it explains why nothing answers at the address, so it is the
// one finding about where the printer is.
TEST(NameLookup, ANameOnlyAvahiFindsIsTheFinding) {
    struct Case {
        PrinterWorld world;
        std::vector<std::string> ids;
    };
    for (const auto& [world, expected] : std::initializer_list<Case>{
             {unnamed(false, true), {"names-not-found"}},
             {unnamed(false, true, "ipps://office-printer.LOCAL./ipp/print"), {"names-not-found"}},
             // Found both ways, or by neither: the name is not what is wrong.
             {unnamed(true, true), {"not-answering"}},
             {unnamed(false, false), {"not-answering"}},
             // Not checked (offline, no Avahi, the name never asked).
             {unnamed(std::nullopt, std::nullopt), {"not-answering"}},
             {unnamed(false, std::nullopt), {"not-answering"}},
             {unnamed(std::nullopt, true), {"not-answering"}},
             // Not a multicast name: the keys say nothing about it.
             {unnamed(false, true, "ipp://192.0.2.7/ipp/print"), {"not-answering"}},
         }) {
        EXPECT_EQ(ids(Rules::families::reachability(world)), expected) << world.queues[0].deviceURI;
    }

    // It outweighs a printer announced at another address: that one is found
    // by name too, once the piece is there.
    PrinterWorld moved = unnamed(false, true);
    moved.queues[0].deviceURI = "ipp://Office-Printer.local:631/ipp/print?uuid=1";
    moved.announced = {{.name = "Office Printer",
                        .makeAndModel = "Example Laser",
                        .uuid = "1",
                        .uri = "dnssd://Office%20Printer._ipp._tcp.local/"}};
    EXPECT_EQ(ids(Rules::families::reachability(moved)),
              std::vector<std::string>{"names-not-found"});

    // Only the default queue is looked at.
    PrinterWorld other = unnamed(false, true);
    other.queues[0].isDefault = false;
    other.queues.insert(other.queues.begin(), Queue{.name = "Home", .isDefault = true});
    EXPECT_TRUE(Rules::families::reachability(other).empty());
}

TEST(NameLookup, TheFindingSaysWhatIsMissingAndHowToAddIt) {
    struct Case {
        std::vector<std::string> distribution;
        const char* distributionLine;
        Fix fix;
        const char* label;
    };
    for (const auto& [distribution, line, fix, label] : std::initializer_list<Case>{
             {{"debian"},
              "distribution: debian; its package for .local names: libnss-mdns",
              Fix::addNameLookup("libnss-mdns"),
              "Add the missing piece"},
             {{"manjaro", "arch"},
              "distribution: manjaro arch; its package for .local names: nss-mdns",
              Fix::addNameLookup("nss-mdns"),
              "Add the missing piece"},
             {{"gentoo"},
              "distribution: gentoo; no package known for .local names",
              Fix::addNameLookup(""),
              "Show me how to add it"},
             {{},
              "distribution: not known (no os-release)",
              Fix::addNameLookup(""),
              "Show me how to add it"},
         }) {
        auto diagnosis = Rules::diagnose(
            unnamed(false, true, "ipp://Office-Printer.local:631/ipp/print", distribution));
        ASSERT_TRUE(diagnosis.blocking());
        const Finding& found = *diagnosis.blocking();
        EXPECT_EQ(found.id, "names-not-found");
        EXPECT_EQ(found.severity, Severity::blocking);
        EXPECT_EQ(found.confidence, Confidence::certain);
        EXPECT_EQ(found.glyph, Glyph::network);
        EXPECT_EQ(found.headline, "This computer can't find your printer by its name");
        EXPECT_EQ(found.detail, "Your printer is on the network, but this computer is missing a "
                                "small piece that finds printers by name.");
        EXPECT_EQ(found.evidence,
                  (std::vector<std::string>{
                      "Office: prints to ipp://Office-Printer.local:631/ipp/print",
                      "Office: Unable to locate printer \"Office-Printer.local\".",
                      "Office-Printer.local: no address from this computer's resolver "
                      "(getaddrinfo, hosts in /etc/nsswitch.conf)",
                      "Office-Printer.local: found by Avahi (multicast DNS)", line}));
        EXPECT_EQ(found.fix, fix);
        EXPECT_EQ(found.fix->label(), label);
        // Installing asks first; a page that says how does not.
        EXPECT_EQ(found.fix->asksFirst(), !distribution.empty() && distribution[0] != "gentoo");
        EXPECT_FALSE(found.fix->isDestructive());
    }
}

} // namespace
} // namespace tonerwise
