#include "rules/Families.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::reachability;

const char* const otherWifi =
    "I can see other things on your Wi-Fi, so this computer is fine. If it looks switched on, "
    "it's most likely joined to a different Wi-Fi than this computer \u2014 that happens after a "
    "router change.";

PrinterWorld world(std::vector<const char*> reported, Discovery discovery, Link link = {}) {
    Queue q{.name = "Office", .isDefault = true};
    for (const char* raw : reported)
        q.reasons.emplace_back(raw);
    return {.queues = {q}, .discovery = std::move(discovery), .link = link};
}

TEST(Reachability, NoQueuesNoFinding) {
    EXPECT_TRUE(reachability({.discovery = SawNothing{}}).empty());
}

TEST(Reachability, DecidesByWhatDiscoverySaw) {
    struct Case {
        PrinterWorld world;
        const char* id; // none when null
        Confidence confidence;
        std::vector<std::string> evidence;
    };
    const std::initializer_list<Case> cases{
        {world({"media-low-warning"}, NotChecked{"--offline"}), nullptr},
        {world({"offline-report", "media-low-warning"}, NotChecked{"--offline"}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons offline-report,media-low-warning", "discovery not run: --offline"}},
        {world({"connecting-to-device"}, NotChecked{"asked not to"}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons connecting-to-device", "discovery not run: asked not to"}},
        {world({"timed-out-error"}, NotChecked{""}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons timed-out-error", "discovery not run: "}},
        {world({"offline-report"}, SawPrinter{}), nullptr},
        {world({}, SawOthersNotPrinter{7}, {LinkKind::ethernet, false}),
         "printer-off-network",
         Confidence::certain,
         {"discovery: 7 other services found, printer not among them", "link: ethernet"}},
        {world({}, SawOthersNotPrinter{0}, {LinkKind::wifi, true}),
         "printer-off-network",
         Confidence::certain,
         {"discovery: 0 other services found, printer not among them", "link: wifi"}},
        {world({"offline"}, SawNothing{}, {LinkKind::wifi, true}),
         "vpn-blocking",
         Confidence::certain,
         {"discovery: no services found at all", "primary interface is a tunnel"}},
        {world({}, SawNothing{}, {LinkKind::ethernet, false}),
         "cannot-see-network",
         Confidence::likely,
         {"discovery: no services found at all \u2014 cause is ambiguous",
          "a firewall closed to mDNS or a stopped avahi-daemon also hides every device"}},
    };
    for (const Case& c : cases) {
        auto found = reachability(c.world);
        if (!c.id) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.id;
        EXPECT_EQ(found[0].id, c.id);
        EXPECT_EQ(found[0].severity, Severity::blocking);
        EXPECT_EQ(found[0].confidence, c.confidence) << c.id;
        EXPECT_EQ(found[0].glyph, Glyph::network);
        EXPECT_EQ(found[0].evidence, c.evidence) << c.id;
        EXPECT_EQ(found[0].fix, std::string(c.id) == "cannot-see-network" ? Fix::allowLocalNetwork()
                                                                          : Fix::lookAgain());
        EXPECT_EQ(found[0].alsoFix, std::nullopt);
    }
}

TEST(Reachability, OffNetworkExplainsTheCableOrTheOtherWifi) {
    struct Case {
        LinkKind kind;
        std::string detail;
    };
    for (const auto& [kind, detail] : std::initializer_list<Case>{
             {LinkKind::ethernet,
              "I can see other things on your Wi-Fi, so this computer is fine. This computer is "
              "plugged in with a cable and your printer is probably on Wi-Fi. They can end up "
              "unable to see each other."},
             {LinkKind::wifi, otherWifi},
             {LinkKind::unknown, otherWifi},
         }) {
        auto found = reachability(world({}, SawOthersNotPrinter{3}, {kind, false}));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].headline, "Your printer isn't on the network");
        EXPECT_EQ(found[0].detail, detail);
        EXPECT_EQ(found[0].evidence[1], "link: " + std::string(rawValue(kind)));
    }
}

TEST(Reachability, NotAnsweringTexts) {
    auto found = reachability(world({"offline"}, NotChecked{"--offline"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].headline, "Your printer isn't answering");
    EXPECT_EQ(found[0].detail, "That's usually because it's asleep or switched off. Press the "
                               "power button on the front and give it thirty seconds \u2014 then "
                               "I'll look again.");
}

} // namespace
} // namespace tonerwise
