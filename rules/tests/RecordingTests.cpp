/*
 * Checks that a PrinterWorld survives being written as JSON and read back, and that bad recordings
 * are refused with a short message. Recording::encode returns optional text, with none when a job
 * age is not finite; Recording::decode returns a world or throws DecodingError. paperOut() is the
 * common starting point. Round-trip tests change the struct before encoding, while refusal tests
 * change the encoded JSON through exampleWith() and read the message through decodingError(). Many
 * checks compare exact strings, so a changed key, wording or layout shows up here.
 */
#include "rules/Recording.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using nlohmann::json;

// The expected document in the first test repeats these values literally, so changing one means
// changing both. Fields not set here, such as acceptingJobs and heldJobs, must stay at their
// defaults: a later test relies on their keys being left out.
Queue officeLaser() {
    return Queue{
        .name = "Office_Laser",
        .displayName = "Office Laser",
        .isDefault = true,
        .state = QueueState::stopped,
        .reasons = {StateReason("media-empty-error")},
        .deviceURI = "ipp://10.0.0.20/ipp/print",
        .makeAndModel = "Acme Laser 100",
        .markers = {Marker{"Black Toner", "#000000", 62}},
        .pendingJobs = 1,
        .oldestJobAge = 95.5,
    };
}

// Has one queue only. Tests that need a second add it themselves, either to the struct or to the
// JSON.
PrinterWorld paperOut() {
    return PrinterWorld{
        .queues = {officeLaser()},
        .discovery = SawOthersNotPrinter{2},
        .link = Link{LinkKind::wifi, false},
    };
}

// Turns success into the text "(decoded)", so a test that expects a refusal fails with a readable
// difference when the text is accepted. Only DecodingError is caught; an exception of another type
// escapes and fails the test.
std::string decodingError(std::string_view text) {
    try {
        Recording::decode(text);
    } catch (const Recording::DecodingError& error) {
        return error.what();
    }
    return "(decoded)";
}

TEST(Recording, WritesSortedPrettyDocumentWithOneLineFeed) {
    // Keys are in alphabetical order at each level, not in the order of the struct. The stopped
    // state is written as the number 5, and discovery as an object whose single key names the
    // outcome. The one reason "media-empty-error" becomes three values: kind "media-empty",
    // severity "error" and the raw text.
    EXPECT_EQ(Recording::encode(paperOut()), R"({
  "discovery": {
    "sawOthersNotPrinter": {
      "othersFound": 2
    }
  },
  "link": {
    "kind": "wifi",
    "vpnActive": false
  },
  "queues": [
    {
      "deviceURI": "ipp://10.0.0.20/ipp/print",
      "displayName": "Office Laser",
      "isDefault": true,
      "makeAndModel": "Acme Laser 100",
      "markers": [
        {
          "colorHex": "#000000",
          "level": 62,
          "name": "Black Toner"
        }
      ],
      "name": "Office_Laser",
      "oldestJobAge": 95.5,
      "pendingJobs": 1,
      "reasons": [
        {
          "kind": "media-empty",
          "raw": "media-empty-error",
          "severity": "error"
        }
      ],
      "state": 5
    }
  ]
}
)");
}

TEST(Recording, WritesWhyThePrintServiceCouldNotBeAsked) {
    // The field printServiceUnanswered is written under the shorter key "printService". An empty
    // queue list is still written as [], because decode treats "queues" as required.
    PrinterWorld world{.discovery = SawNothing{},
                       .printServiceUnanswered =
                           "cannot connect to the print service at /run/cups/cups.sock"};
    EXPECT_EQ(Recording::encode(world), R"({
  "discovery": {
    "sawNothing": {}
  },
  "link": {
    "kind": "unknown",
    "vpnActive": false
  },
  "printService": "cannot connect to the print service at /run/cups/cups.sock",
  "queues": []
}
)");
}

TEST(Recording, LeavesOutAbsentOptionals) {
    PrinterWorld world = paperOut();
    // The fixture has a single marker, so clearing its level is enough to make the word vanish
    // from the whole text.
    world.queues[0].oldestJobAge.reset();
    world.queues[0].pendingJobs = 0;
    world.queues[0].markers[0].level.reset();
    auto text = Recording::encode(world);
    // encode can return nothing, and the searches below dereference the result, so the test has to
    // stop here if it did.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("oldestJobAge"), std::string::npos);
    EXPECT_EQ(text->find("level"), std::string::npos);
    EXPECT_EQ(text->find("printService"), std::string::npos);
    EXPECT_EQ(text->find("deviceFound"), std::string::npos);
    EXPECT_EQ(text->find("announced"), std::string::npos);
    // With its quotes the search matches only the exact key or a value equal to it, not a longer
    // word that contains it.
    EXPECT_EQ(text->find("\"paper\""), std::string::npos);
    EXPECT_EQ(text->find("firewall"), std::string::npos);
    EXPECT_EQ(text->find("nameResolves"), std::string::npos);
    EXPECT_EQ(text->find("nameFoundByAvahi"), std::string::npos);
    EXPECT_EQ(text->find("distribution"), std::string::npos);
    EXPECT_EQ(Recording::decode(*text), world);

    // A printer whose address is not known writes none.
    world.announced = {{"Lobby", "Acme Laser 100", "", "dnssd://z", true, false, ""}};
    text = Recording::encode(world);
    EXPECT_EQ(text->find("address"), std::string::npos) << *text;
    // An empty address stands for one that is not known. It is left out on writing, and the
    // missing key must read back as an empty string for the two worlds to be equal.
    EXPECT_EQ(Recording::decode(*text), world);
}

TEST(Recording, ReadsBackEveryWorldExactly) {
    // Each call starts from a fresh paperOut(), so an entry differs from it only by its own change
    // and no change leaks into the next.
    auto withQueue = [](auto change) {
        PrinterWorld world = paperOut();
        change(world.queues[0]);
        return world;
    };
    // Several entries guard values that are easily mistaken for absence: a distribution list
    // holding one empty string is not an empty list, and deviceFound set to false is not the same
    // as unset. Two identical queues must stay two. The smallest and largest 64-bit integers show
    // that counts do not pass through a double, which cannot hold them all exactly.
    std::vector<PrinterWorld> worlds{
        PrinterWorld{},
        PrinterWorld{{}, NotChecked{"--offline"}, Link{LinkKind::ethernet, true}},
        PrinterWorld{{officeLaser(), officeLaser()}, SawPrinter{}, Link{LinkKind::unknown, false}},
        PrinterWorld{{}, SawOthersNotPrinter{std::numeric_limits<std::int64_t>::min()}, {}},
        PrinterWorld{{}, NotChecked{"avahi-daemon is not running"}, {}, ""},
        PrinterWorld{{officeLaser()}, SawPrinter{}, {}, "no answer \u2014 \"quoted\"\n"},
        withQueue([](Queue& q) {
            // Negative levels are kept as the numbers they are and not turned into an absent
            // level. The colour is free text, so both an empty string and "none" come back
            // unchanged.
            q.markers = {{"Black", "", -1}, {"Waste", "none", -3}};
        }),
        withQueue([](Queue& q) { q.pendingJobs = std::numeric_limits<std::int64_t>::max(); }),
        withQueue([](Queue& q) {
            q.name = "B\u00fcro";
            q.displayName = "Drucker \u2014 \u201cB\u00fcro\u201d \U0001F5A8";
            // The quotes, the backslash, the tab, the line feed and the 0x01 byte may not stand
            // bare inside a JSON string. They have to be escaped on writing and return as the same
            // bytes.
            q.makeAndModel = "quote \" backslash \\ slash / tab \t line\nnul-free \x01";
        }),
        withQueue([](Queue& q) { q.deviceFound = false; }),
        withQueue([](Queue& q) { q.deviceFound = true; }),
        withQueue([](Queue& q) {
            // The two name facts are stored separately: one may be false while the other is true,
            // and neither is worked out from the other.
            q.nameResolves = false;
            q.nameFoundByAvahi = true;
        }),
        withQueue([](Queue& q) { q.nameResolves = true; }),
        withQueue([](Queue& q) { q.nameFoundByAvahi = false; }),
        PrinterWorld{.distribution = {"linuxmint", "ubuntu", "debian"}},
        PrinterWorld{.distribution = {""}},
        PrinterWorld{.queues = {officeLaser()}, .paper = "iso_a4_210x297mm"},
        PrinterWorld{.firewall = Firewall{FirewallKind::firewalld, false, "public"}},
        PrinterWorld{.firewall = Firewall{FirewallKind::ufw, true, ""}},
        PrinterWorld{.discovery = SawPrinter{},
                     .announced = {{"Kitchen \u00e9 Printer", "Acme Jet 5", "", "dnssd://x", false},
                                   {"Office", "Acme Laser 100", "0a1b", "ipp://y", true}}},
        // Where it resolved to, when known.
        PrinterWorld{
            .announced = {{"Lobby", "Acme Laser 100", "", "dnssd://z", true, false, "10.0.0.7"}}},
        PrinterWorld{.discovery = SawPrinter{},
                     .announced = {{"Laser (USB)", "Acme Laser", "", "dnssd://z", true, true}},
                     .cupsBrowsedRuns = false,
                     .ippUsbRuns = true},
        PrinterWorld{.cupsBrowsedRuns = true, .ippUsbRuns = false},
        // A recorded reason keeps its kind and severity as written.
        withQueue([](Queue& q) {
            // The raw text ends in "-error" but the severity is warning. Deriving the severity
            // from the raw text again, as happens for "media-empty-error", would give error and
            // break the round trip.
            q.reasons = {StateReason::recorded("odd", ReasonSeverity::warning, "odd-error")};
        }),
        withQueue([](Queue& q) {
            q.acceptingJobs = false;
            q.stateMessage = "Rejecting Jobs";
            q.heldJobs = 2;
            q.jobsWaitingForPassword = 1;
            q.failedJobs = std::numeric_limits<std::int64_t>::min();
            q.jobsStoppedWithQueue = std::numeric_limits<std::int64_t>::max();
        }),
    };
    // Ages must come back as the same double, so 0.1 and a third need enough digits, and 1e-310
    // lies below the normal range. 9007199254740993 is 2^53 + 1, which a double cannot hold; the
    // literal is already 9007199254740992 before encode sees it. The whole number 1.0 must still
    // be read as an age.
    for (double age : {0.1, 1.0 / 3.0, 1.0, 86400.000001, 1e-310, -0.5,
                       std::numeric_limits<double>::max(), 9007199254740993.0, 1e21})
        worlds.push_back(withQueue([age](Queue& q) { q.oldestJobAge = age; }));

    for (const auto& world : worlds) {
        auto text = Recording::encode(world);
        ASSERT_TRUE(text);
        // Encoding the same world twice must give identical text, so recordings can be compared as
        // plain text.
        EXPECT_EQ(Recording::encode(world), text) << "not stable";
        EXPECT_EQ(text->back(), '\n');
        // Together with the line before, this proves exactly one line feed at the end: the last
        // byte is one and the byte before it is not.
        EXPECT_NE(text->at(text->size() - 2), '\n');
        EXPECT_EQ(Recording::decode(*text), world) << *text;
    }
}

TEST(Recording, WritesTextAsUtf8AndReplacesBytesThatAreNot) {
    PrinterWorld world = paperOut();
    world.queues[0].displayName = "B\u00fcro";
    // None of these three bytes is valid UTF-8 where it stands. Each becomes one U+FFFD and the
    // spaces around them survive, so this world does not read back as it was written.
    world.queues[0].makeAndModel = "Caf\xe9 \xff\xfe Laser";
    auto text = Recording::encode(world);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"B\u00fcro\""), std::string::npos) << "not written as UTF-8";
    EXPECT_EQ(Recording::decode(*text).queues[0].makeAndModel, "Caf\uFFFD \uFFFD\uFFFD Laser");
}

// JSON has no way to write infinity or NaN. The whole encoding is given up, rather than the age
// being dropped or written as null, which would read back as no age.
TEST(Recording, RefusesToWriteJobAgeThatIsNotFinite) {
    for (double age :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        PrinterWorld world = paperOut();
        world.queues.push_back(officeLaser());
        // The bad age sits in the second queue while the first is fine, so looking at the first
        // queue alone would not be enough.
        world.queues[1].oldestJobAge = age;
        EXPECT_EQ(Recording::encode(world), std::nullopt) << age;
    }
}

// The example recording with one value changed (null pointer value: removed).
std::string exampleWith(const char* pointer, std::optional<json> value) {
    // Working on parsed JSON allows values that a PrinterWorld could not hold, such as a string
    // where a number belongs.
    json document = json::parse(*Recording::encode(paperOut()));
    // A second copy of the queue lets cases use index 1. An error such as "queues[1].state" then
    // proves that the real index is reported and not a fixed 0.
    document["queues"].push_back(document["queues"][0]);
    // std::nullopt removes the key, while nullptr is a value: it becomes JSON null and the key
    // stays. Assigning through the pointer also creates a key that was not there, such as
    // "/firewall". Removal erases by name from the parent, so it works for keys of an object but
    // not for elements of an array.
    if (value)
        document[json::json_pointer(pointer)] = *value;
    else
        document[json::json_pointer(pointer).parent_pointer()].erase(
            json::json_pointer(pointer).back());
    return document.dump();
}

TEST(Recording, DecodingErrorsNameTheKeyPath) {
    struct Case {
        const char* pointer;
        std::optional<json> value;
        const char* error;
    };
    // A path joins keys with dots and puts array positions in brackets, followed by a colon and
    // the complaint. Optional keys are checked as strictly as required ones once they are present:
    // "deviceFound" set to "yes" is refused, not ignored. Where an integer is wanted, 0.5 is
    // called a fraction, while a 1 in place of a boolean is called a number. For discovery, an
    // unknown key does not count, so {"sawSomething": {}} has no valid key at all.
    for (const auto& [pointer, value, error] : std::initializer_list<Case>{
             {"/queues", std::nullopt, "queues: required key is missing"},
             {"/queues", json::object(), "queues: expected an array but found an object"},
             {"/queues/1/state", 7, "queues[1].state: 7 is not a printer state (3, 4 or 5)"},
             {"/queues/1/state", 2, "queues[1].state: 2 is not a printer state (3, 4 or 5)"},
             {"/queues/1/state", "idle", "queues[1].state: expected an integer but found a string"},
             {"/queues/0/name", nullptr, "queues[0].name: expected a string but found null"},
             {"/queues/0/displayName", std::nullopt,
              "queues[0].displayName: required key is missing"},
             {"/queues/0/isDefault", 1,
              "queues[0].isDefault: expected a boolean but found a number"},
             {"/queues/0/reasons/0/severity", "fatal",
              "queues[0].reasons[0].severity: not one of report, warning or error"},
             {"/queues/0/reasons/0", "media-empty-error",
              "queues[0].reasons[0]: expected an object but found a string"},
             {"/queues/0/markers/0/level", "12",
              "queues[0].markers[0].level: expected an integer but found a string"},
             {"/queues/0/markers/0/colorHex", std::nullopt,
              "queues[0].markers[0].colorHex: required key is missing"},
             {"/queues/0/oldestJobAge", "95",
              "queues[0].oldestJobAge: expected a number but found a string"},
             {"/queues/1/acceptingJobs", "no",
              "queues[1].acceptingJobs: expected a boolean but found a string"},
             {"/queues/1/stateMessage", 0,
              "queues[1].stateMessage: expected a string but found a number"},
             {"/queues/1/heldJobs", true,
              "queues[1].heldJobs: expected an integer but found a boolean"},
             {"/queues/1/jobsWaitingForPassword", 0.5,
              "queues[1].jobsWaitingForPassword: expected an integer but found a fraction"},
             {"/queues/1/failedJobs", json::array(),
              "queues[1].failedJobs: expected an integer but found an array"},
             {"/queues/1/jobsStoppedWithQueue", "1",
              "queues[1].jobsStoppedWithQueue: expected an integer but found a string"},
             {"/cupsBrowsedRuns", 0, "cupsBrowsedRuns: expected a boolean but found a number"},
             {"/ippUsbRuns", "yes", "ippUsbRuns: expected a boolean but found a string"},
             {"/announced",
              json::array({{{"name", "A"},
                            {"makeAndModel", "B"},
                            {"uuid", "C"},
                            {"uri", "D"},
                            {"driverless", true},
                            {"onThisComputer", 1}}}),
              "announced[0].onThisComputer: expected a boolean but found a number"},
             {"/link/kind", "wlan", "link.kind: not one of wifi, ethernet or unknown"},
             {"/link/vpnActive", nullptr, "link.vpnActive: expected a boolean but found null"},
             {"/link", std::nullopt, "link: required key is missing"},
             {"/printService", 503, "printService: expected a string but found a number"},
             {"/printService", json::object(),
              "printService: expected a string but found an object"},
             {"/queues/1/deviceFound", "yes",
              "queues[1].deviceFound: expected a boolean but found a string"},
             {"/queues/1/paper", 4, "queues[1].paper: expected a string but found a number"},
             {"/paper", true, "paper: expected a string but found a boolean"},
             {"/queues/1/nameResolves", "no",
              "queues[1].nameResolves: expected a boolean but found a string"},
             {"/queues/1/nameFoundByAvahi", 1,
              "queues[1].nameFoundByAvahi: expected a boolean but found a number"},
             {"/distribution", "debian", "distribution: expected an array but found a string"},
             {"/distribution", json::array({"debian", 2}),
              "distribution[1]: expected a string but found a number"},
             {"/firewall", "ufw", "firewall: expected an object but found a string"},
             {"/firewall", json{{"kind", "iptables"}, {"allowsDiscovery", true}},
              "firewall.kind: not one of firewalld or ufw"},
             {"/firewall", json{{"kind", "ufw"}},
              "firewall.allowsDiscovery: required key is missing"},
             {"/firewall", json{{"kind", "firewalld"}, {"allowsDiscovery", true}, {"zone", 1}},
              "firewall.zone: expected a string but found a number"},
             {"/announced", json::object(), "announced: expected an array but found an object"},
             {"/announced", json::array({1}),
              "announced[0]: expected an object but found a number"},
             {"/announced",
              json::array({{{"name", "A"}, {"makeAndModel", "B"}, {"uuid", "C"}, {"uri", "D"}}}),
              "announced[0].driverless: required key is missing"},
             {"/announced",
              json::array({{{"name", "A"},
                            {"makeAndModel", 2},
                            {"uuid", "C"},
                            {"uri", "D"},
                            {"driverless", true}}}),
              "announced[0].makeAndModel: expected a string but found a number"},
             {"/announced",
              json::array({{{"name", "A"},
                            {"makeAndModel", "B"},
                            {"uuid", "C"},
                            {"uri", "D"},
                            {"driverless", true},
                            {"address", 7}}}),
              "announced[0].address: expected a string but found a number"},
             {"/discovery", json::object(),
              "discovery: Invalid number of keys found, expected one."},
             {"/discovery", json{{"sawNothing", json::object()}, {"sawPrinter", json::object()}},
              "discovery: Invalid number of keys found, expected one."},
             {"/discovery", json{{"sawSomething", json::object()}},
              "discovery: Invalid number of keys found, expected one."},
             {"/discovery", json{{"sawPrinter", true}},
              "discovery.sawPrinter: expected an object but found a boolean"},
             {"/discovery", json{{"notChecked", json::object()}},
              "discovery.notChecked.reason: required key is missing"},
             {"/discovery", json{{"sawOthersNotPrinter", {{"othersFound", 1.5}}}},
              "discovery.sawOthersNotPrinter.othersFound: expected an integer but found a "
              "fraction"},
         }) {
        EXPECT_EQ(decodingError(exampleWith(pointer, value)), error) << pointer;
    }
    // At the top level there is no path to name, so the message starts without a prefix.
    EXPECT_EQ(decodingError("[]"), "expected an object but found an array");
}

TEST(Recording, ReadsNullAsAbsentOnlyForOptionalKeys) {
    auto world = Recording::decode(exampleWith("/queues/0/oldestJobAge", nullptr));
    EXPECT_EQ(world.queues[0].oldestJobAge, std::nullopt);
    world = Recording::decode(exampleWith("/queues/0/markers/0/level", nullptr));
    EXPECT_EQ(world.queues[0].markers[0].level, std::nullopt);
    world = Recording::decode(exampleWith("/printService", nullptr));
    EXPECT_EQ(world.printServiceUnanswered, std::nullopt);
    world = Recording::decode(exampleWith("/queues/0/deviceFound", nullptr));
    EXPECT_EQ(world.queues[0].deviceFound, std::nullopt);
    // These two are plain lists, not optionals, so null reads as an empty list.
    world = Recording::decode(exampleWith("/announced", nullptr));
    EXPECT_TRUE(world.announced.empty());
    world = Recording::decode(exampleWith("/distribution", nullptr));
    EXPECT_TRUE(world.distribution.empty());
    world = Recording::decode(exampleWith("/queues/0/nameResolves", nullptr));
    EXPECT_EQ(world.queues[0].nameResolves, std::nullopt);
    // pendingJobs is required, so null is simply a value of the wrong type here and is reported as
    // such.
    EXPECT_EQ(decodingError(exampleWith("/queues/0/pendingJobs", nullptr)),
              "queues[0].pendingJobs: expected an integer but found null");
}

TEST(Recording, IgnoresUnknownKeysAndExtrasInsideDiscovery) {
    // "note" is a second key beside "sawNothing", yet decoding succeeds: the rule of exactly one
    // key counts only the known outcomes. The "since" inside the outcome is passed over as well.
    auto text = exampleWith("/discovery", json{{"sawNothing", {{"since", 3}}}, {"note", "hello"}});
    json document = json::parse(text);
    document["version"] = 2;
    document["queues"][0]["colour"] = {1, 2, 3};
    document["link"]["ssid"] = "Home";
    auto world = Recording::decode(document.dump());
    EXPECT_EQ(world.discovery, Discovery(SawNothing{}));
    // Equality with the untouched fixture shows that the extra "colour" left no trace in the
    // queue.
    EXPECT_EQ(world.queues[0], officeLaser());
}

// Facts a recording may leave out: each is written only when it differs from
// what its absence means, so older recordings read as the same world.
TEST(Recording, WritesQueueFactsOnlyWhenTheyDifferFromTheirAbsence) {
    // Each change is a plain function pointer, so the lambdas in the table may not capture
    // anything.
    struct Case {
        const char* key;
        void (*change)(Queue&);
        json written;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"acceptingJobs", [](Queue& q) { q.acceptingJobs = false; }, false},
             {"stateMessage", [](Queue& q) { q.stateMessage = "Filter failed"; }, "Filter failed"},
             {"heldJobs", [](Queue& q) { q.heldJobs = 3; }, 3},
             {"jobsWaitingForPassword", [](Queue& q) { q.jobsWaitingForPassword = 1; }, 1},
             {"failedJobs", [](Queue& q) { q.failedJobs = 2; }, 2},
             {"jobsStoppedWithQueue", [](Queue& q) { q.jobsStoppedWithQueue = 1; }, 1},
             {"paper", [](Queue& q) { q.paper = "na_letter_8.5x11in"; }, "na_letter_8.5x11in"},
         }) {
        auto usual = json::parse(*Recording::encode(paperOut()));
        // Shows that the unchanged fixture leaves the key out. Without this, a key that is written
        // every time would pass the checks below.
        EXPECT_FALSE(usual["queues"][0].contains(c.key)) << c.key;
        PrinterWorld world = paperOut();
        c.change(world.queues[0]);
        auto text = *Recording::encode(world);
        // Looking up a missing key here yields JSON null, which equals none of the expected
        // values, so a key that was not written fails this comparison.
        EXPECT_EQ(json::parse(text)["queues"][0][c.key], c.written) << c.key;
        EXPECT_EQ(Recording::decode(text), world) << c.key;
        // Absent and null both read as the usual value.
        EXPECT_EQ(
            Recording::decode(exampleWith((std::string("/queues/0/") + c.key).c_str(), nullptr))
                .queues[0],
            officeLaser())
            << c.key;
        EXPECT_EQ(Recording::decode(
                      exampleWith((std::string("/queues/0/") + c.key).c_str(), json(nullptr)))
                      .queues[0],
                  officeLaser())
            << c.key;
    }
}

// A key written twice counts with its last value.
TEST(Recording, ReadsTheLastOfARepeatedKey) {
    // The first "queues" is a number, which would be refused on its own. It must do no harm,
    // because the later array replaces it before types are checked.
    auto world = Recording::decode(R"({"queues": 1, "queues": [],
        "link": {"kind": "wifi", "vpnActive": false, "kind": "ethernet"},
        "discovery": {"sawPrinter": {}}})");
    EXPECT_TRUE(world.queues.empty());
    EXPECT_EQ(world.link.kind, LinkKind::ethernet);
}

// Integers are whole numbers within signed 64 bits, however they are written.
TEST(Recording, ReadsIntegersOnlyWhenExact) {
    struct Case {
        const char* written;
        std::optional<std::int64_t> value; // none: rejected
    };
    // The written digits decide, not the nearest double. 4503599627370496.5 would round to a whole
    // number but is refused, and 9223372036854775807.0 would round up to 2^63, out of range, but
    // is accepted. 1e-400 would shrink to zero as a double yet is not zero, so it is refused,
    // while 0e999999999999999999999 is exactly zero despite its exponent. 25e-1 is 2.5 and so not
    // whole.
    for (auto [written, value] : std::initializer_list<Case>{
             {"2", 2},
             {"2.0", 2},
             {"-0", 0},
             {"1e3", 1000},
             {"1.5E1", 15},
             {"25e-1", std::nullopt},
             {"2.5", std::nullopt},
             {"4503599627370496.5", std::nullopt}, // reads as a whole double
             {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
             {"9223372036854775807.0", std::numeric_limits<std::int64_t>::max()},
             {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
             {"9223372036854775808", std::nullopt},
             {"-9223372036854775809", std::nullopt}, // reads as exactly -2^63
             {"18446744073709551616", std::nullopt},
             {"1e19", std::nullopt},
             {"1e-400", std::nullopt},
             {"0e999999999999999999999", 0},
         }) {
        auto text = exampleWith("/queues/0/pendingJobs", "HERE");
        // Swaps the six characters of the quoted placeholder for the bare number text. Passing a
        // number through the JSON library instead would write it in its own form and lose
        // spellings such as "2.0" or "1.5E1".
        text.replace(text.find("\"HERE\""), 6, written);
        if (value) {
            EXPECT_EQ(Recording::decode(text).queues[0].pendingJobs, *value) << written;
        } else {
            auto error = decodingError(text);
            // Only the path is compared, so the complaint after it may differ from one kind of bad
            // number to another.
            EXPECT_TRUE(error.starts_with("queues[0].pendingJobs: ")) << written << ": " << error;
        }
    }
}

TEST(Recording, BadTextIsOneShortLine) {
    // One text leaves its 100000 brackets open and the other closes them. The closed one is
    // well-formed JSON, so only the depth limit explains its message; reading it by unlimited
    // recursion could exhaust the stack.
    std::string deep(100000, '[');
    std::string deepValid = deep + std::string(100000, ']');
    // A string of 1 MiB with no closing quote. Quoting the input back in the message would break
    // the limit of 200 characters checked below.
    std::string unterminated = "\"" + std::string(1 << 20, 'a');
    std::string longNumber = "{\"queues\": 1" + std::string(1000, '0') + "}";
    for (const std::string& text :
         {std::string(""), std::string("hello"), deep, deepValid, unterminated, longNumber,
          std::string("{\"a\":\"\xff\"}"), std::string("{} {}")}) {
        auto error = decodingError(text);
        EXPECT_NE(error, "(decoded)");
        EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(decodingError(deepValid), "nested more than 64 levels deep");
    // 32 << 20 is 33554432 spaces, exactly 32 MiB, and the two braces take the text just over the
    // limit. The message is about size, although the text itself is an ordinary empty object after
    // blanks.
    EXPECT_EQ(decodingError(std::string(32 << 20, ' ') + "{}"), "larger than 32 MiB");
    // The text up to and including the 1 is 12 bytes long and 1000 zeros follow, so byte 1012,
    // counted from one, is the last digit. The value, 10 to the power 1000, is beyond the range of
    // a double.
    EXPECT_EQ(decodingError(longNumber), "number out of range at byte 1012");
}

} // namespace
} // namespace tonerwise
