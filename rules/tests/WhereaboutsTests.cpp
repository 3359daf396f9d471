#include "rules/DeviceURI.h"
#include "rules/Reachability.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::reachability;

const char* const cableURI = "usb://Brother/HL-L2350DW%20series?serial=E78234K9N123456";
const char* const addressURI = "socket://192.0.2.20:9100";
const char* const ownUUIDURI = "ipp://192.0.2.20/ipp/print?uuid=e3248000-80ce";

// The found argument has three states: true and false are the result of a check, and nullopt means
// that no check was made. The rules treat false and nullopt differently, so they must not be
// merged.
Queue queue(std::string uri, std::optional<bool> found, std::vector<const char*> reported = {}) {
    Queue q{.name = "Office",
            .isDefault = true,
            .deviceURI = std::move(uri),
            .makeAndModel = "Brother HL-L2350DW series",
            .deviceFound = found};
    for (const char* raw : reported)
        q.reasons.emplace_back(raw);
    return q;
}

// The name is copied into .name, not moved, because the initialisers run in order and .uri reads
// it again afterwards. The printer is driverless unless a test changes that, and an empty uuid
// leaves only the model to match by.
Announced announced(std::string name, std::string model, std::string uuid = "") {
    return {.name = name,
            .makeAndModel = std::move(model),
            .uuid = std::move(uuid),
            .uri = "dnssd://" + name + "._ipp._tcp.local/",
            .driverless = true};
}

TEST(DeviceURI, FindsTheAddressAndPortOfAPrinterOnTheNetwork) {
    using DeviceURI::Endpoint;
    struct Case {
        const char* uri;
        std::optional<Endpoint> endpoint;
    };
    for (const auto& [uri, endpoint] : std::initializer_list<Case>{
             {"socket://192.168.1.20:9100", Endpoint{"192.168.1.20", 9100}},
             {"socket://192.168.1.20", Endpoint{"192.168.1.20", 9100}},
             {"ipp://192.168.1.20/ipp/print", Endpoint{"192.168.1.20", 631}},
             {"ipps://printer.example.org:8443/ipp/print", Endpoint{"printer.example.org", 8443}},
             {"lpd://office/queue", Endpoint{"office", 515}},
             {"http://10.0.0.5/", Endpoint{"10.0.0.5", 80}},
             {"https://user@10.0.0.5?x=1", Endpoint{"10.0.0.5", 443}},
             {"ipp://[2001:db8::20]:631/ipp", Endpoint{"2001:db8::20", 631}},
             {"ipp://localhost/printers/x", std::nullopt},
             {"ipp://LocalHost:631/printers/x", std::nullopt},
             {"ipp://Office%20Laser._ipp._tcp.local/", std::nullopt},
             {"ipp://Office._ipp._tcp.local/", std::nullopt},
             {"dnssd://Office._ipp._tcp.local./?uuid=1", std::nullopt},
             {"usb://Brother/HL?serial=1", std::nullopt},
             {"file:///dev/null", std::nullopt},
             {"socket://192.0.2.1:0", std::nullopt},
             {"socket://192.0.2.1:65536", std::nullopt},
             {"socket://192.0.2.1:91x", std::nullopt},
             {"socket://192.0.2.1:", std::nullopt},
             {"ipp://[2001:db8::20/", std::nullopt},
             {"socket://", std::nullopt},
             {"", std::nullopt},
         })
        EXPECT_EQ(DeviceURI::endpoint(uri), endpoint) << uri;
    // The brackets return in the text form, since "2001:db8::20:631" would read as one longer
    // address.
    EXPECT_EQ((Endpoint{"2001:db8::20", 631}).text(), "[2001:db8::20]:631");
    EXPECT_EQ((Endpoint{"192.0.2.20", 9100}).text(), "192.0.2.20:9100");
    // The parameter is found whether it follows the question mark or an ampersand. A missing
    // parameter gives nullopt, with or without a query.
    EXPECT_EQ(DeviceURI::parameter(cableURI, "serial"), "E78234K9N123456");
    EXPECT_EQ(DeviceURI::parameter("usb://A/B?interface=1&serial=X", "serial"), "X");
    EXPECT_EQ(DeviceURI::parameter("usb://A/B?interface=1", "serial"), std::nullopt);
    EXPECT_EQ(DeviceURI::parameter("usb://A/B", "serial"), std::nullopt);
}

TEST(Whereabouts, DecideByWhetherTheDeviceIsThere) {
    struct Case {
        const char* what;
        PrinterWorld world;
        std::vector<std::string> ids;
        std::vector<std::string> evidence; // of the first finding
    };
    auto with = [](Queue q, Discovery discovery, std::vector<Announced> seen = {}) {
        return PrinterWorld{.queues = {std::move(q)},
                            .discovery = std::move(discovery),
                            .link = {LinkKind::wifi, true},
                            .announced = std::move(seen)};
    };
    Announced kitchen = announced("Kitchen", "Acme Jet 5");
    Announced brother = announced("Brother HL-L2350DW", "BROTHER hl-l2350dw SERIES");
    const std::initializer_list<Case> cases{
        {"cable, unplugged",
         with(queue(cableURI, false), SawOthersNotPrinter{3}),
         {"not-connected"},
         {"Office: no USB printer matching " + std::string(cableURI) + " is attached"}},
        {"cable, plugged in, a television on the network",
         with(queue(cableURI, true), SawOthersNotPrinter{1}),
         {}},
        {"cable, nothing announced at all", with(queue(cableURI, true), SawNothing{}), {}},
        {"cable, no browse possible",
         with(queue(cableURI, std::nullopt), NotChecked{"no avahi"}),
         {}},
        {"cable, not checked, nothing on the network",
         with(queue(cableURI, std::nullopt), SawNothing{}),
         {}},
        {"cable, the queue says offline",
         with(queue(cableURI, true, {"offline-report"}), SawOthersNotPrinter{1}),
         {"not-answering"},
         {"Office: reasons offline-report"}},
        {"cable, offline and recorded offline",
         with(queue(cableURI, std::nullopt, {"offline-report"}), NotChecked{"--offline"}),
         {"not-answering"},
         {"Office: reasons offline-report", "discovery not run: --offline"}},
        {"address answering, nothing announced", with(queue(addressURI, true), SawNothing{}), {}},
        {"address answering, others announced",
         with(queue(addressURI, true), SawOthersNotPrinter{4}, {kitchen}),
         {}},
        {"address silent, the same model announced: only of the same kind",
         with(queue(addressURI, false), SawPrinter{}, {kitchen, brother}),
         {"same-kind-printer"},
         {"Office: nothing answers at 192.0.2.20:9100",
          "announced: Brother HL-L2350DW (BROTHER hl-l2350dw SERIES)",
          "Office: no UUID known for its printer, matched on make and model only"}},
        {"address silent, its own UUID announced under another model",
         with(queue(std::string(ownUUIDURI), false), SawPrinter{},
              {brother, announced("Hall", "Acme Jet 5", "E3248000-80CE")}),
         {"printer-moved"},
         {"Office: nothing answers at 192.0.2.20:631", "announced: Hall (Acme Jet 5)"}},
        {"address silent, its UUID known, another of the same model announced",
         with(queue(std::string(ownUUIDURI), false), SawPrinter{}, {brother}),
         {"not-answering"},
         {"Office: reasons ", "Office: nothing answers at 192.0.2.20:631"}},
        {"address silent, two of the same model",
         with(queue(addressURI, false), SawPrinter{},
              {brother, announced("Second", brother.makeAndModel)}),
         {"not-answering"},
         {"Office: reasons ", "Office: nothing answers at 192.0.2.20:9100"}},
        {"address silent, only another model announced",
         with(queue("ipp://192.0.2.20/ipp/print", false, {"offline-report"}), SawPrinter{},
              {kitchen}),
         {"not-answering"},
         {"Office: reasons offline-report", "Office: nothing answers at 192.0.2.20:631"}},
        {"address silent, nothing announced",
         with(queue(addressURI, false), SawNothing{}),
         {"not-answering"},
         {"Office: reasons ", "Office: nothing answers at 192.0.2.20:9100"}},
        {"address not checked: today's rules",
         with(queue(addressURI, std::nullopt), SawNothing{}),
         {"vpn-blocking"},
         {"discovery: no services found at all", "primary interface is a tunnel"}},
        {"a DNS-SD queue is not checked by address",
         with(queue("dnssd://Office._ipp._tcp.local/", false), SawOthersNotPrinter{2}),
         {"printer-off-network"},
         {"discovery: 2 other services found, printer not among them", "link: wifi"}},
    };
    for (const Case& c : cases) {
        auto found = reachability(c.world);
        ASSERT_EQ(ids(found), c.ids) << c.what;
        if (!found.empty())
            EXPECT_EQ(found[0].evidence, c.evidence) << c.what;
    }
}

TEST(Whereabouts, TheSameUuidOutweighsTheModel) {
    Queue q = queue("ipp://192.0.2.20/ipp/print?uuid=0A1B-22", false);
    PrinterWorld world{.queues = {q},
                       .discovery = SawPrinter{},
                       .announced = {announced("Same model", q.makeAndModel, "other"),
                                     announced("Renamed", "Something else", "0a1b-22")}};
    auto found = reachability(world);
    ASSERT_EQ(ids(found), std::vector<std::string>{"printer-moved"});
    EXPECT_EQ(found[0].fix, Fix::useAddress("Office", "dnssd://Renamed._ipp._tcp.local/"));

    // A driverless queue is named after the printer, with the driver's name added.
    q = queue(addressURI, false);
    q.makeAndModel = "Acme Jet 5 - IPP Everywhere";
    found = reachability({.queues = {q},
                          .discovery = SawPrinter{},
                          .announced = {announced("Kitchen", "acme jet 5")}});
    EXPECT_EQ(ids(found), std::vector<std::string>{"same-kind-printer"});
}

TEST(Whereabouts, SpeakInTheProgramsOwnWords) {
    auto cable = reachability({.queues = {queue(cableURI, false)}, .discovery = SawNothing{}});
    ASSERT_EQ(cable.size(), 1u);
    EXPECT_EQ(cable[0], (Finding{"not-connected",
                                 Severity::blocking,
                                 Confidence::certain,
                                 Glyph::printer,
                                 "Your printer isn't connected",
                                 "This computer can't find it on its cable. Check the cable is "
                                 "pushed in at both ends and the printer is switched on \u2014 "
                                 "then I'll look again.",
                                 {"Office: no USB printer matching " + std::string(cableURI) +
                                  " is attached"},
                                 Fix::lookAgain(),
                                 std::nullopt}));

    Announced brother =
        announced("Brother HL-L2350DW", "Brother HL-L2350DW series", "e3248000-80ce");
    auto moved = reachability(
        {.queues = {queue(ownUUIDURI, false)}, .discovery = SawPrinter{}, .announced = {brother}});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].severity, Severity::blocking);
    EXPECT_EQ(moved[0].confidence, Confidence::likely);
    EXPECT_EQ(moved[0].glyph, Glyph::network);
    EXPECT_EQ(moved[0].headline, "Your printer has moved to a new address");
    EXPECT_EQ(moved[0].detail,
              "It's on your network, but not where this computer was told to find it \u2014 that "
              "happens when the router is restarted. I can point this computer at it again.");
    EXPECT_EQ(moved[0].fix, Fix::useAddress("Office", brother.uri));
    EXPECT_EQ(moved[0].alsoFix, std::nullopt);
    EXPECT_EQ(moved[0].fix->label(), "Find it at its new address");
    EXPECT_FALSE(moved[0].fix->asksFirst());

    // The same model without the UUID: someone else's, perhaps. Asked first,
    // naming both.
    Queue office = queue("ipp://192.0.2.99/ipp/print", false);
    office.displayName = "Office";
    Announced lobby = announced("Lobby printer", "BROTHER HL-L2350DW SERIES");
    lobby.address = "10.0.0.7";
    auto similar =
        reachability({.queues = {office}, .discovery = SawPrinter{}, .announced = {lobby}});
    ASSERT_EQ(similar.size(), 1u);
    EXPECT_EQ(similar[0].id, "same-kind-printer");
    EXPECT_EQ(similar[0].severity, Severity::blocking);
    EXPECT_EQ(similar[0].confidence, Confidence::possible);
    EXPECT_EQ(similar[0].headline, "Your printer isn't answering, but one of the same kind is");
    EXPECT_EQ(similar[0].detail,
              "Nothing answers where this computer was told to find your printer. Lobby printer "
              "on your network is the same model \u2014 it may be yours at a new address, or "
              "someone else's.");
    ASSERT_TRUE(similar[0].fix);
    EXPECT_EQ(similar[0].fix->label(), "Print to Lobby printer instead");
    EXPECT_TRUE(similar[0].fix->asksFirst());
    EXPECT_EQ(similar[0].fix->reassurance(),
              "Print to Lobby printer (at 10.0.0.7) instead of Office (at 192.0.2.99)? If it "
              "isn't your printer, your pages would go to someone else's.");
    EXPECT_EQ(similar[0].fix->as<Fix::UseOtherPrinter>()->uri, lobby.uri);
}

// "it's switched on and I can reach it" speaks of the default printer itself.
TEST(Whereabouts, StatusSaysItCanBeReachedOnlyWhenItWas) {
    struct Case {
        const char* uri;
        std::optional<bool> found;
        Discovery discovery;
        const char* detail;
    };
    const char* reached = "It's switched on and I can reach it, nothing is waiting to print.";
    const char* quiet = "Nothing is waiting to print.";
    // A device that was found counts as reached even when the browse saw nothing. When it was not
    // checked, only SawPrinter supports the claim; SawOthersNotPrinter leaves the shorter
    // sentence, which says nothing about reaching it.
    for (const auto& [uri, found, discovery, detail] : std::initializer_list<Case>{
             {cableURI, true, SawOthersNotPrinter{1}, reached},
             {cableURI, true, SawNothing{}, reached},
             {cableURI, std::nullopt, SawPrinter{}, reached},
             {cableURI, std::nullopt, SawOthersNotPrinter{1}, quiet},
             {addressURI, true, SawNothing{}, reached},
             {addressURI, std::nullopt, SawPrinter{}, reached},
             // A recording may hold it for any queue; only the browse speaks for these.
             {"dnssd://Office._ipp._tcp.local/", false, SawPrinter{}, reached},
         }) {
        PrinterWorld world{.queues = {queue(uri, found)}, .discovery = discovery};
        auto diagnosis = Rules::diagnose(world);
        // A blocking finding would replace the status being compared, so each world here has to be
        // free of one.
        ASSERT_FALSE(diagnosis.blocking()) << uri;
        EXPECT_EQ(diagnosis.status().detail, detail) << uri;
    }
    // A printer at an address that does not answer is blocked, whatever else
    // is announced.
    auto diagnosis = Rules::diagnose({.queues = {queue(addressURI, false)},
                                      .discovery = SawPrinter{},
                                      .announced = {announced("Kitchen", "Acme Jet 5")}});
    // Kitchen is another model, so it can't pass for the silent printer, and SawPrinter alone does
    // not lift the block.
    EXPECT_EQ(diagnosis.status().headline, "Something is stopping your printing.");
}

TEST(Whereabouts, NoPrinterSetUpOffersADriverlessOneOnTheNetwork) {
    Announced office = announced("Office Laser", "Acme Laser 100");
    Announced old = announced("Old Jet", "Acme Jet 1");
    old.driverless = false;
    Announced kitchen = announced("Kitchen", "Acme Jet 5");
    Announced third = announced("Third", "Acme Jet 6");

    auto plain = Rules::diagnose({.discovery = SawNothing{}});
    auto diagnosis =
        Rules::diagnose({.discovery = SawPrinter{}, .announced = {old, office, kitchen, third}});
    // Once, not again in the status's detail: nothing is set up. Then what was found.
    auto status = plain.status();
    status.detail.clear();
    EXPECT_EQ(diagnosis.status(), status);
    ASSERT_TRUE(diagnosis.blocking());
    Finding expected = *plain.blocking();
    expected.headline = "I found a printer on your network that isn't set up yet: Office Laser";
    expected.detail = "It needs no extra software, so I can set it up for you.";
    expected.evidence.insert(expected.evidence.end(),
                             {"announced: Old Jet (Acme Jet 1)",
                              "announced: Office Laser (Acme Laser 100)",
                              "announced: Kitchen (Acme Jet 5)", "announced: Third (Acme Jet 6)"});
    expected.fix = Fix::setUpPrinter("Office Laser", office.uri);
    expected.alsoFix = Fix::setUpPrinter("Kitchen", kitchen.uri);
    EXPECT_EQ(*diagnosis.blocking(), expected);
    EXPECT_EQ(expected.fix->label(), "Set up Office Laser");
    EXPECT_TRUE(expected.fix->asksFirst());

    // Only printers that need a driver: named, but the guidance stays.
    diagnosis = Rules::diagnose({.discovery = SawPrinter{}, .announced = {old}});
    EXPECT_EQ(diagnosis.status(), plain.status());
    EXPECT_EQ(diagnosis.blocking()->headline, plain.blocking()->headline);
    EXPECT_EQ(diagnosis.blocking()->fix, Fix::guidance("add-printer"));
    EXPECT_EQ(diagnosis.blocking()->alsoFix, std::nullopt);
    EXPECT_EQ(diagnosis.blocking()->evidence.back(), "announced: Old Jet (Acme Jet 1)");
}

} // namespace
} // namespace tonerwise
