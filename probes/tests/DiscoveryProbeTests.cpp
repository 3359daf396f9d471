/*
 * Tests how DNS-SD announcements become a verdict on whether a printer was seen. The first two
 * tests are plain tables, one taking the service name out of a URI and one judging sets of names.
 * The others browse through a bus chosen by the environment, which has to be applied before the
 * first look because libdbus keeps the address it read. The later ones freeze or remove the daemon
 * or silence the bus, and check how long the look takes as well as what it says.
 */
#include "probes/DiscoveryProbe.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/WorldPrinting.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AvahiNetwork;
using std::nullopt;

// The name is what stands before a printer service type, percent-decoded. If an escape is
// malformed or the decoded bytes are not UTF-8, the raw text is kept whole, so "Cut%2" stays
// "Cut%2". The scheme is matched in lower case only.
TEST(DiscoveryProbe, ServiceNameFromDeviceURI) {
    struct Case {
        std::string_view uri;
        std::optional<std::string> name;
    };
    for (const auto& [uri, name] : std::vector<Case>{
             {"dnssd://Office%20Laser._ipp._tcp.local./?uuid=1234", "Office Laser"},
             {"dnssd://Office%20Laser._ipps._tcp.local./?uuid=1234", "Office Laser"},
             {"dnssd://Office._printer._tcp.local.", "Office"},
             {"dnssd://Office._pdl-datastream._tcp.local./", "Office"},
             {"dnssd://Office._scanner._tcp.local.", nullopt},
             {"dnssd://Bad%ZZname._ipp._tcp.local.", "Bad%ZZname"},
             {"dnssd://Cut%2._ipp._tcp.local.", "Cut%2"},
             {"dnssd://Latin%FF._ipp._tcp.local.", "Latin%FF"}, // not UTF-8 once decoded
             {"dnssd://Caf%C3%A9._ipp._tcp.local.", "Café"},
             // A later type in the list still wins when an earlier one occurs.
             {"dnssd://A._printer._tcp.B._ipp._tcp.local.", "A._printer._tcp.B"},
             {"dnssd://Office?x=._ipp._tcp", nullopt}, // the query is cut off first
             {"ipp://192.168.1.20/ipp/print", nullopt},
             {"usb://Maker/Model", nullopt},
             {"DNSSD://Office._ipp._tcp.local.", nullopt},
             {"", nullopt},
         })
        EXPECT_EQ(DiscoveryProbe::serviceName(uri), name) << uri;
}

// A given name must equal a whole printer name, ignoring case and how accents are composed, so
// "Office" does not match "Office Laser". Without a name, one printer of any name is enough.
TEST(DiscoveryProbe, JudgesWhatWasSeen) {
    using Names = std::set<std::string>;
    struct Case {
        std::optional<std::string> name;
        Names printers, others;
        Discovery expected;
    };
    // The count adds the sizes of both sets: {A, B} and {C, D, E} give 5. A name present in both
    // counts twice, so Duo gives 2.
    for (const auto& [name, printers, others, expected] : std::vector<Case>{
             {"Office Laser", {"OFFICE LASER"}, {}, SawPrinter{}},
             {"café ünïcode", {"CAFÉ ÜNÏCODE"}, {}, SawPrinter{}},
             {"Caf\u00e9", {"CAFE\u0301"}, {}, SawPrinter{}}, // composed and decomposed accent
             {"Office", {"Office Laser"}, {}, SawOthersNotPrinter{1}},
             {"Office", {"A", "B"}, {"C", "D", "E"}, SawOthersNotPrinter{5}},
             {"Office", {"Duo"}, {"Duo"}, SawOthersNotPrinter{2}},
             {"Office", {}, {"Office"}, SawOthersNotPrinter{1}}, // only printer types can match
             {"Office", {}, {}, SawNothing{}},
             {nullopt, {"Anything"}, {"TV"}, SawPrinter{}},
             {nullopt, {}, {"TV", "Speaker"}, SawOthersNotPrinter{2}},
             {nullopt, {}, {}, SawNothing{}},
         })
        EXPECT_EQ(DiscoveryProbe::judge(name, printers, others), expected)
            << name.value_or("(no name)");
}

TEST(DiscoveryProbe, SeesAnnouncementsOnARealNetwork) {
    AvahiNetwork network;
    auto published = network.publish({
        {"OFFICE LASER", "_ipp._tcp"},
        {"Café Ünïcode", "_ipps._tcp"},
        {"Kitchen TV", "_airplay._tcp"},
        {"Café Ünïcode", "_http._tcp"},
        {"Scanner", "_scanner._tcp"}, // not a browsed type
    });
    // The names and the count expected below hold only if each service was published under the
    // name asked for, so the test stops here otherwise.
    ASSERT_EQ(published, (std::vector<std::string>{"OFFICE LASER", "Café Ünïcode", "Kitchen TV",
                                                   "Café Ünïcode", "Scanner"}));
    network.environment().apply();

    // At the same time, each on its own client.
    auto look = [](std::optional<std::string> name) {
        // The async policy gives each look its own thread; a deferred one would not start until
        // get(), and the looks would run one after another. The name is captured by copy because
        // the parameter is gone before the thread is done with it.
        return std::async(std::launch::async, [name] { return DiscoveryProbe::look(name, 1.5); });
    };
    auto byName = look("Office Laser");
    auto unicode = look("café ünïcode");
    auto missing = look("Nobody Here");
    auto noName = look(nullopt);
    EXPECT_EQ(byName.get(), Discovery{SawPrinter{}});
    EXPECT_EQ(unicode.get(), Discovery{SawPrinter{}});
    // Five services are published but the scanner type is not browsed, which leaves two printer
    // names and two others. Café Ünïcode is in both groups and counts in each, so the sum is 4.
    EXPECT_EQ(missing.get(), Discovery{SawOthersNotPrinter{4}});
    EXPECT_EQ(noName.get(), Discovery{SawPrinter{}});
}

// One survey yields both the verdict and the printer list. The list holds IPP services only, so
// Old Laser, announced as _printer._tcp, and the TV are left out, and the two Office Laser
// services become one entry with the _ipp URI.
TEST(DiscoveryProbe, ResolvesTheIppPrintersItSees) {
    AvahiNetwork network;
    network.publish({
        {"Office Laser", "_ipp._tcp", 631, {"ty=Acme Laser 100", "UUID=0a1b-22", "pdl=image/urf"}},
        {"Office Laser", "_ipps._tcp", 631, {"ty=Acme Laser 100", "UUID=0a1b-22", "pdl=image/urf"}},
        {"Büro Jet", "_ipps._tcp", 631, {"ty=Acme Jet 5", "pdl=application/postscript"}},
        {"Kitchen TV", "_googlecast._tcp"},
        {"Old Laser", "_printer._tcp", 515, {"ty=Acme Old"}},
    });
    network.environment().apply();
    auto survey = DiscoveryProbe::survey("Office Laser", 1.5);
    EXPECT_EQ(survey.discovery, Discovery{SawPrinter{}});
    // Published through the namespace's own daemon on its loopback: on this
    // computer, as ipp-usb's printers are.
    EXPECT_EQ(survey.announced,
              (std::vector<Announced>{
                  {"Büro Jet", "Acme Jet 5", "", "dnssd://B%C3%BCro%20Jet._ipps._tcp.local/", false,
                   true, "127.0.0.1"},
                  {"Office Laser", "Acme Laser 100", "0a1b-22",
                   "dnssd://Office%20Laser._ipp._tcp.local/?uuid=0a1b-22", true, true, "127.0.0.1"},
              }));
}

// One name announced under each browsed type: the printer types are told
// apart from the others, and every type is browsed.
TEST(DiscoveryProbe, EveryBrowsedTypeLandsInItsGroup) {
    struct Case {
        std::string type;
        bool printer;
    };
    const std::vector<Case> cases{
        {"_ipp._tcp", true},
        {"_ipps._tcp", true},
        {"_pdl-datastream._tcp", true},
        {"_printer._tcp", true},
        {"_airplay._tcp", false},
        {"_raop._tcp", false},
        {"_companion-link._tcp", false},
        {"_googlecast._tcp", false},
        {"_homekit._tcp", false},
        {"_http._tcp", false},
    };
    // Each service gets a name of its own, made from its type, so a look for that name can succeed
    // only through that one type.
    std::vector<AvahiNetwork::Service> services;
    for (const auto& c : cases)
        services.push_back({"Device on " + c.type, c.type});
    AvahiNetwork network;
    network.publish(services);
    network.environment().apply();

    std::vector<std::future<Discovery>> looks;
    for (const auto& service : services)
        looks.push_back(std::async(
            std::launch::async, [name = service.name] { return DiscoveryProbe::look(name, 1.5); }));
    // With ten distinct names the two groups add up to 10. If one type were not browsed the count
    // would be 9, and every row for a non-printer type would fail as well as the last look.
    const Discovery allSeen = SawOthersNotPrinter{static_cast<std::int64_t>(cases.size())};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(looks[i].get(), cases[i].printer ? Discovery{SawPrinter{}} : allSeen)
            << cases[i].type;
    EXPECT_EQ(DiscoveryProbe::look("Nobody", 1.5), allSeen);
}

// Both looks share one process and one environment. The service is published between them, so the
// second look has to find what the first could not.
TEST(DiscoveryProbe, OnlyOtherDevicesOrNothing) {
    AvahiNetwork network;
    network.environment().apply();
    EXPECT_EQ(DiscoveryProbe::look("Office", 1.0), Discovery{SawNothing{}});
    network.publish({{"Kitchen TV", "_googlecast._tcp"}});
    EXPECT_EQ(DiscoveryProbe::look(nullopt, 1.0), Discovery{SawOthersNotPrinter{1}});
}

// Freeing the browsers waits on the daemon, which here no longer answers: what
// was seen by the deadline still counts.
TEST(DiscoveryProbe, WhatWasSeenOutlivesADaemonThatStopsAnswering) {
    AvahiNetwork network;
    network.publish({{"Office Laser", "_ipp._tcp"}});
    network.environment().apply();
    // The look lasts 3 s and the daemon is stopped after about 2 s, which leaves time for the name
    // to arrive before the freeze and has the deadline fall after it.
    auto looking =
        std::async(std::launch::async, [] { return DiscoveryProbe::look("Office Laser", 3.0); });
    // A browser sees a published name within a fraction of a second.
    std::this_thread::sleep_for(2s);
    std::string daemon;
    // Confirms that the process id really is the daemon before it is sent SIGSTOP, which would
    // freeze whatever process held that number.
    std::ifstream("/proc/" + std::to_string(network.daemonPid()) + "/comm") >> daemon;
    ASSERT_EQ(daemon, "avahi-daemon");
    ASSERT_EQ(::kill(network.daemonPid(), SIGSTOP), 0);
    // Waits for the look to return before SIGCONT, so the daemon stays frozen while the browsers
    // are being freed.
    auto seen = looking.get();
    ::kill(network.daemonPid(), SIGCONT);
    EXPECT_EQ(seen, Discovery{SawPrinter{}});
}

// libdbus reads the bus address once per process, so one case per test.
void expectUnavailableAtOnce(const harness::Environment& environment) {
    // The environment comes first, since the first look fixes the bus address for the process.
    // Output is captured from before the look until after it, so a message printed by a library on
    // the way also fails the test.
    environment.apply();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto start = std::chrono::steady_clock::now();
    auto result = DiscoveryProbe::look("Office", 4.0);
    auto took = std::chrono::steady_clock::now() - start;
    auto printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, Discovery{NotChecked{"avahi-daemon is not running"}});
    EXPECT_LT(took, 3s); // well before the browse's 4 s
    EXPECT_EQ(printed, "");
}

TEST(DiscoveryProbe, NoDaemonOnTheBusIsToldAtOnce) {
    // The bus itself works here and only the Avahi service is absent from it, whereas the next
    // test has no bus to connect to.
    AvahiNetwork busOnly(AvahiNetwork::Daemon::absent);
    expectUnavailableAtOnce(busOnly.environment());
}

TEST(DiscoveryProbe, NoBusIsToldAtOnce) {
    expectUnavailableAtOnce(
        {.set = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tonerwise/bus"}}});
}

// Publishing first proves that the daemon was up, so this covers one that dies after serving,
// which must read the same as one never started.
TEST(DiscoveryProbe, DaemonKilledBeforeTheBrowseIsToldAtOnce) {
    AvahiNetwork network;
    network.publish({{"Office", "_ipp._tcp"}});
    network.killDaemon();
    expectUnavailableAtOnce(network.environment());
}

// A silent bus reports no error, so the verdict is that nothing was seen, not that the check was
// impossible. The lower bound of 1 s shows that the look used its whole time, and the upper one
// leaves room for cleaning up.
TEST(DiscoveryProbe, AHungBusCannotHoldTheBrowsePastItsDeadline) {
    harness::SilentBus bus;
    bus.environment().apply();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DiscoveryProbe::look("Office", 1.0), Discovery{SawNothing{}});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 5s); // held for ever otherwise
}

} // namespace
} // namespace tonerwise
