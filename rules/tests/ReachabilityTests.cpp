/*
 * Pins down how reachability() turns a printer queue and the outcome of a network browse into
 * findings. world() builds a PrinterWorld with one queue, the rule reads it, and the tests check
 * ids, evidence or wording against literals. In these cases the queue's own reasons count only
 * when no browse ran; once one did, what it saw decides. The order of the findings matters too,
 * because ids are compared as a sequence.
 */
#include "rules/Reachability.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::reachability;

// Expected in full for both a Wi-Fi link and an unknown one, so the two cases share one text and
// cannot drift apart.
const char* const otherWifi =
    "I can see other things on your Wi-Fi, so this computer is fine. If it looks switched on, "
    "it's most likely joined to a different Wi-Fi than this computer \u2014 that happens after a "
    "router change.";

// An empty list gives a queue that reports nothing wrong. The name given to the queue here is the
// prefix of the evidence, as in "Office: reasons offline-report".
PrinterWorld world(std::vector<const char*> reported, Discovery discovery, Link link = {}) {
    Queue q{.name = "Office", .isDefault = true};
    for (const char* raw : reported)
        q.reasons.emplace_back(raw);
    // Fields not named here keep their defaults. No firewall is set, which is why the
    // cannot-see-network case expects "no firewall found" among its evidence.
    return {.queues = {q}, .discovery = std::move(discovery), .link = link};
}

// The same SawNothing with one queue gives cannot-see-network, so it is the missing queue that
// silences the rule here.
TEST(Reachability, NoQueuesNoFinding) {
    EXPECT_TRUE(reachability({.discovery = SawNothing{}}).empty());
}

TEST(Reachability, DecidesByWhatDiscoverySaw) {
    struct Case {
        PrinterWorld world;
        const char* id; // none when null
        Confidence confidence;
        std::vector<std::string> evidence;
        std::vector<std::string> alsoIds; // found after it
    };
    // SawPrinter outweighs a queue that says offline-report, and SawNothing with a tunnel gives
    // vpn-blocking alone even though the queue says offline. SawOthersNotPrinter{0} is still
    // certain: the kind of outcome decides, not its count. With NotChecked, media-low-warning
    // alone gives nothing, but beside offline-report it is quoted in the evidence too.
    const std::initializer_list<Case> cases{
        {world({"media-low-warning"}, NotChecked{"--offline"}), nullptr},
        {world({"offline-report", "media-low-warning"}, NotChecked{"--offline"}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons offline-report,media-low-warning", "discovery not run: --offline"}},
        {world({"connecting-to-device"}, NotChecked{"asked not to"}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons connecting-to-device", "discovery not run: asked not to"},
         {"discovery-unavailable"}},
        {world({"timed-out-error"}, NotChecked{""}),
         "not-answering",
         Confidence::likely,
         {"Office: reasons timed-out-error", "discovery not run: "},
         {"discovery-unavailable"}},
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
          "no firewall found (firewalld not running, ufw not enabled)"}},
    };
    for (const Case& c : cases) {
        auto found = reachability(c.world);
        if (!c.id) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        // The main finding must come first, because the checks below look at found[0] only.
        std::vector<std::string> expectedIds{c.id};
        expectedIds.insert(expectedIds.end(), c.alsoIds.begin(), c.alsoIds.end());
        // The expected list holds at least one id, so passing this also proves that found[0]
        // exists. An EXPECT here would carry on and index an empty list.
        ASSERT_EQ(ids(found), expectedIds);
        EXPECT_EQ(found[0].severity, Severity::blocking);
        EXPECT_EQ(found[0].confidence, c.confidence) << c.id;
        EXPECT_EQ(found[0].glyph, Glyph::network);
        EXPECT_EQ(found[0].evidence, c.evidence) << c.id;
        EXPECT_EQ(found[0].fix, Fix::lookAgain());
        EXPECT_EQ(found[0].alsoFix, std::nullopt);
    }
}

// A browse that could not run is said once, beside what the queue says of
// itself; the user's own --offline is not worth a word.
TEST(Reachability, DiscoveryThatCouldNotRun) {
    // Spelled out whole, wording included, so that the last check of this test covers each field
    // at once.
    const Finding unavailable{
        "discovery-unavailable",
        Severity::degrading,
        Confidence::certain,
        Glyph::network,
        "I couldn't look at your network",
        "The part of this computer that finds printers on the network isn't running, so I can't "
        "tell whether your printer is there. Restarting the computer usually starts it again.",
        {"avahi-daemon is not running"},
        Fix::lookAgain(),
        std::nullopt};
    struct Case {
        std::vector<const char*> reported;
        std::string reason;
        std::vector<std::string> ids;
    };
    // The link is always a Wi-Fi one with a tunnel, which after SawNothing would give
    // vpn-blocking. With a queue that reports nothing, "--offline" must therefore yield an empty
    // list.
    for (const auto& [reported, reason, expected] : std::initializer_list<Case>{
             {{}, "avahi-daemon is not running", {"discovery-unavailable"}},
             {{"offline-report"},
              "avahi-daemon is not running",
              {"not-answering", "discovery-unavailable"}},
             {{}, "--offline", {}},
             {{"offline-report"}, "--offline", {"not-answering"}},
             {{}, "--offline ", {"discovery-unavailable"}}, // only the exact word is the user's
         }) {
        // A VPN or another network would be guesses without a browse.
        EXPECT_EQ(ids(reachability(world(reported, NotChecked{reason}, {LinkKind::wifi, true}))),
                  expected)
            << reason;
    }
    // The queue's own finding comes before this one, so it is taken from the back.
    EXPECT_EQ(reachability(world({"offline"}, NotChecked{"avahi-daemon is not running"})).back(),
              unavailable);
}

// The headline stays the same for each link; only the detail depends on how this computer is
// connected.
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
        // The second evidence line names the link with rawValue(), so LinkKind::ethernet must give
        // "link: ethernet".
        EXPECT_EQ(found[0].evidence[1], "link: " + std::string(rawValue(kind)));
    }
}

// A bare "offline" counts just as "offline-report" does. The "--offline" reason keeps
// discovery-unavailable out, which leaves exactly one finding.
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
