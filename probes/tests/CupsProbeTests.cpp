#include "probes/CupsProbe.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/WorldPrinting.h"

#include <chrono>
#include <csignal>
#include <cups/cups.h>
#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using harness::CupsServer;

std::vector<std::string> names(const std::vector<Queue>& queues) {
    std::vector<std::string> result;
    for (const auto& q : queues)
        result.push_back(q.name);
    return result;
}

std::vector<std::string> raws(const std::vector<StateReason>& reasons) {
    std::vector<std::string> result;
    for (const auto& r : reasons)
        result.push_back(r.raw);
    return result;
}

TEST(CupsProbe, ReadsEveryQueueAsLaidOut) {
    CupsServer cups({
        {.name = "Office",
         .info = "Office Laser",
         .deviceURI = "ipp://127.0.0.1:9/ipp/print",
         .stopped = true,
         .reasons = {"media-empty-error", "toner-low-warning"},
         .isDefault = true,
         .makeAndModel = "Acme Laser 100",
         .markerNames = {"Black Toner", "Cyan Ink", "Waste Box"},
         .markerColors = {"#000000", "#00FFFF"},
         .markerLevels = {"3", "80", "-1"}},
        {.name = "Kitchen",
         .info = "Kitchen Jet",
         .deviceURI = "dnssd://Kitchen%20Jet._ipp._tcp.local./?uuid=1"},
        {.name = "Den", .deviceURI = "usb://Maker/Model?serial=1"},
        {.name = "Garage"},
    });
    cups.useInThisProcess();

    auto queues = CupsProbe::readQueues();
    ASSERT_EQ(names(queues), (std::vector<std::string>{"Den", "Garage", "Kitchen", "Office"}));
    const Queue &den = queues[0], &garage = queues[1], &kitchen = queues[2], &office = queues[3];

    EXPECT_EQ(office.displayName, "Office Laser");
    EXPECT_TRUE(office.isDefault);
    EXPECT_EQ(office.state, QueueState::stopped);
    // A stopped queue is also "paused" to the scheduler.
    EXPECT_EQ(raws(office.reasons),
              (std::vector<std::string>{"paused", "media-empty-error", "toner-low-warning"}));
    EXPECT_EQ(office.reasons[1].kind, "media-empty");
    EXPECT_EQ(office.reasons[1].severity, ReasonSeverity::error);
    EXPECT_EQ(office.deviceURI, "ipp://127.0.0.1:9/ipp/print");
    EXPECT_EQ(office.makeAndModel, "Acme Laser 100");
    EXPECT_EQ(office.markers, (std::vector<Marker>{{"Black Toner", "#000000", 3},
                                                   {"Cyan Ink", "#00FFFF", 80},
                                                   {"Waste Box", "", -1}}));
    EXPECT_EQ(office.pendingJobs, 0);
    EXPECT_EQ(office.oldestJobAge, std::nullopt);

    // cupsd stops queues whose backend is missing (dnssd, usb) as it loads
    // them, without a "paused" reason.
    for (const Queue* q : {&den, &kitchen}) {
        SCOPED_TRACE(q->name);
        EXPECT_EQ(q->state, QueueState::stopped);
        EXPECT_TRUE(q->reasons.empty()) << ::testing::PrintToString(q->reasons);
        EXPECT_FALSE(q->isDefault);
        EXPECT_EQ(q->makeAndModel, "Local Raw Printer"); // what cupsd says without a PPD
        EXPECT_TRUE(q->markers.empty());
    }
    EXPECT_EQ(kitchen.displayName, "Kitchen Jet");
    EXPECT_EQ(kitchen.deviceURI, "dnssd://Kitchen%20Jet._ipp._tcp.local./?uuid=1");
    EXPECT_EQ(den.deviceURI, "usb://Maker/Model?serial=1");
    EXPECT_EQ(den.displayName, "Den"); // no Info: the name

    EXPECT_EQ(garage, (Queue{.name = "Garage",
                             .displayName = "Garage",
                             .state = QueueState::idle,
                             .deviceURI = "file:///dev/null",
                             .makeAndModel = "Local Raw Printer"}));
}

// Three jobs stamped 50, 100 and 10 seconds ago on a stopped queue: the
// oldest is neither the first nor the last sent.
TEST(CupsProbe, CountsHeldJobsAndAgesTheOldest) {
    CupsServer cups({{.name = "Office", .stopped = true}, {.name = "Spare"}}, "-50s");
    cups.submitJob("Office");
    cups.restart("-100s");
    cups.submitJob("Office");
    cups.restart("-10s");
    cups.submitJob("Office");
    cups.restart();
    cups.useInThisProcess();

    auto queues = CupsProbe::readQueues();
    ASSERT_EQ(names(queues), (std::vector<std::string>{"Office", "Spare"}));
    EXPECT_EQ(queues[0].pendingJobs, 3);
    ASSERT_TRUE(queues[0].oldestJobAge);
    EXPECT_NEAR(*queues[0].oldestJobAge, 100, 5);
    EXPECT_EQ(queues[1].pendingJobs, 0);
    EXPECT_EQ(queues[1].oldestJobAge, std::nullopt);
}

// The probe asks once for every active job; asking queue by queue, as the
// print service's own per-destination query does, must give the same counts
// and oldest times, for classes and instances too.
TEST(CupsProbe, OneJobQueryAgreesWithOneQueryPerQueue) {
    CupsServer cups({{.name = "Office", .stopped = true},
                     {.name = "Member", .stopped = true},
                     {.name = "Idle"}});
    cups.useInThisProcess();
    auto environment = cups.environment();
    ASSERT_EQ(harness::runToEnd({"lpadmin", "-p", "Member", "-c", "Team"}, environment).status, 0);
    ASSERT_EQ(harness::runToEnd({"cupsenable", "Team"}, environment).status, 0);
    ASSERT_EQ(harness::runToEnd({"cupsaccept", "Team"}, environment).status, 0);
    std::filesystem::create_directories(cups.folder() / "home/.cups");
    std::ofstream(cups.folder() / "home/.cups/lpoptions") << "Dest Office/draft\n";
    for (const char* queue : {"Office", "Office", "Team", "Member", "Team"})
        cups.submitJob(queue);

    auto queues = CupsProbe::readQueues();
    ASSERT_EQ(names(queues),
              (std::vector<std::string>{"Idle", "Member", "Office", "Office", "Team"}));
    auto now = static_cast<double>(time(nullptr));
    for (const auto& queue : queues) {
        SCOPED_TRACE(queue.name);
        cups_job_t* jobs = nullptr;
        int count = cupsGetJobs(&jobs, queue.name.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        EXPECT_EQ(queue.pendingJobs, std::max(count, 0));
        if (count > 0) {
            time_t oldest = jobs[0].creation_time;
            for (int i = 1; i < count; ++i)
                oldest = std::min(oldest, jobs[i].creation_time);
            ASSERT_TRUE(queue.oldestJobAge);
            EXPECT_NEAR(*queue.oldestJobAge, now - static_cast<double>(oldest), 1.5);
        } else {
            EXPECT_EQ(queue.oldestJobAge, std::nullopt);
        }
        cupsFreeJobs(count, jobs);
    }
    EXPECT_EQ(queues[2].pendingJobs, 2);
    EXPECT_EQ(queues[3].pendingJobs, 2);
    EXPECT_EQ(queues[4].pendingJobs, 2);
}

// The user's own default (lpoptions -d) wins over the server's; a default on
// an instance marks that instance, listed under its printer's name.
TEST(CupsProbe, TakesTheUsersDefault) {
    CupsServer cups({{.name = "Alpha", .isDefault = true}, {.name = "Beta"}, {.name = "Gamma"}});
    cups.useInThisProcess();
    auto defaults = [] {
        std::vector<bool> result;
        for (const auto& q : CupsProbe::readQueues())
            result.push_back(q.isDefault);
        return result;
    };
    EXPECT_EQ(defaults(), (std::vector<bool>{true, false, false}));

    ASSERT_EQ(harness::runToEnd({"lpoptions", "-d", "Gamma"}, cups.environment()).status, 0);
    EXPECT_EQ(defaults(), (std::vector<bool>{false, false, true}));

    std::filesystem::create_directories(cups.folder() / "home/.cups");
    std::ofstream(cups.folder() / "home/.cups/lpoptions") << "Default Beta/draft\n";
    EXPECT_EQ(defaults(), (std::vector<bool>{false, false, true, false}));
}

// Printers that only announce themselves on the network are not queues, and
// reading the queues must not browse for them: that is for discovery alone.
TEST(CupsProbe, ListsNoPrinterFoundOnTheNetworkAndNeverBrowses) {
    CupsServer cups({{.name = "Office"}});
    cups.useInThisProcess();
    harness::AvahiNetwork network;
    network.publish({{"Nearby Printer", "_ipp._tcp", 8631}});
    network.environment().apply();
    EXPECT_EQ(names(CupsProbe::readQueues()), std::vector<std::string>{"Office"});

    harness::SilentBus
        bus; // libdbus keeps its first bus address: checked in --dump --offline's test too
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(names(CupsProbe::readQueues()), std::vector<std::string>{"Office"});
    // A browse on that bus would last until the print service's answer limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A scheduler with no queues answers; one that is gone cannot be asked, and
// the reading says so: stopped (its socket removed), killed (its socket left
// with nobody listening), or never there.
TEST(CupsProbe, NoQueuesAreToldFromNoScheduler) {
    auto expectEmpty = [](const std::optional<std::string>& problem) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CupsProbe::read(), problem ? CupsProbe::Reading(CupsProbe::Unanswered{*problem})
                                             : CupsProbe::Reading());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    };
    CupsServer cups({{.name = "Office"}});
    cups.useInThisProcess();
    std::string refused = "cannot connect to the print service at " + cups.socket().string();
    EXPECT_FALSE(std::holds_alternative<CupsProbe::Unanswered>(CupsProbe::read()));
    ASSERT_EQ(harness::runToEnd({"lpadmin", "-x", "Office"}, cups.environment()).status, 0);
    {
        SCOPED_TRACE("running, no queues");
        expectEmpty(std::nullopt);
    }
    {
        SCOPED_TRACE("killed");
        ASSERT_EQ(::kill(cups.pid(), SIGKILL), 0);
        cups.stop();
        ASSERT_TRUE(std::filesystem::exists(cups.socket()));
        expectEmpty(refused);
    }
    {
        SCOPED_TRACE("no socket");
        std::filesystem::remove(cups.socket());
        expectEmpty(refused);
    }
    {
        SCOPED_TRACE("stopped");
        cups.restart();
        cups.stop();
        ASSERT_FALSE(std::filesystem::exists(cups.socket()));
        expectEmpty(refused);
    }
}

} // namespace
} // namespace tonerwise
