// --check and --dump against the real print service (a private cupsd) and a
// private local network (a namespace with its own Avahi), so no browse ever
// leaves the machine's own namespace.
#include "cli/LiveModes.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/IppPrinter.h"
#include "tests/support/LiveRun.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AvahiNetwork;
using harness::CupsServer;
using harness::Environment;
using harness::NetworkNamespace;
using testing::combined;
using testing::describe;
using testing::ProgramResult;
using testing::tonerwiseInside;

nlohmann::json parsed(const ProgramResult& result) {
    return nlohmann::json::parse(result.out);
}

// An office whose default printer is announced on the network, with two
// days' worth of stuck jobs (an age of days renders the same a second later).
std::vector<harness::QueueFixture> office() {
    return {
        {.name = "Office_Laser",
         .info = "Office Laser",
         .deviceURI = "dnssd://Office%20Laser._ipp._tcp.local./?uuid=1",
         .isDefault = true,
         .makeAndModel = "Acme Laser 100",
         .markerNames = {"Black Toner"},
         .markerColors = {"#000000"},
         .markerLevels = {"3"}},
        {.name = "Upstairs", .deviceURI = "ipp://127.0.0.1:9/ipp/print", .stopped = true},
    };
}

TEST(LiveModes, ARecordingReplaysToWhatCheckPrinted) {
    CupsServer cups(office(), "-2d");
    cups.submitJob("Upstairs");
    cups.restart();
    AvahiNetwork network;
    network.publish({{"Office Laser", "_ipp._tcp"}, {"Kitchen TV", "_airplay._tcp"}});
    auto environment = combined({cups.environment(), network.environment()});

    auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    auto dump = tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
    ASSERT_TRUE(check.exited(0)) << describe(check);
    ASSERT_TRUE(dump.exited(0)) << describe(dump);
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(parsed(dump)["discovery"], nlohmann::json::parse(R"({"sawPrinter": {}})"));
    EXPECT_EQ(parsed(dump)["queues"][1]["pendingJobs"], 1);

    auto recording = cups.folder() / "recording.json";
    std::ofstream(recording) << dump.out;
    auto replay =
        testing::runProgram(testing::tonerwiseBinary(), {.arguments = {"--replay", recording}});
    ASSERT_TRUE(replay.exited(0)) << describe(replay);
    EXPECT_EQ(replay.out, check.out);
}

// A driver program that fails as a broken one does: an error line, exit 1.
struct FailingDriver {
    FailingDriver() {
        std::ofstream(path) << "#!/bin/sh\necho 'ERROR: something broke' >&2\nexit 1\n";
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    }
    ~FailingDriver() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder = harness::makeTemporaryFolder("tonerwise-driver-XXXXXX");
    std::filesystem::path path = folder / "driver";
};

// The smallest file the print service takes for a JPEG picture.
std::filesystem::path writeJpeg(const std::filesystem::path& folder) {
    auto path = folder / "picture.jpg";
    std::ofstream(path, std::ios::binary) << std::string(
        "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9", 22);
    return path;
}

// What the print service says about a queue and its jobs reaches the dumped
// world and the check, for each way printing stops there: turned away, a
// driver that fails (under both error policies) or is missing, a held job,
// and a job waiting for a password.
TEST(LiveModes, QueueAndJobFactsReachTheDumpAndTheCheck) {
    FailingDriver driver;
    harness::IppPrinter locked(harness::IppPrinter::Access::password);
    const std::string failing = "text/plain 0 " + driver.path.string();
    CupsServer cups(
        {
            {.name = "Rejecting"},
            {.name = "Held"},
            {.name = "Retry",
             .makeAndModel = "Acme Laser",
             .filter = failing,
             .errorPolicy = "retry-job"},
            {.name = "Stop",
             .makeAndModel = "Acme Laser",
             .filter = failing,
             .errorPolicy = "stop-printer"},
            {.name = "Missing",
             .makeAndModel = "Acme Laser",
             .filter = "text/plain 0 /nonexistent/tonerwise-driver"},
            {.name = "Password", .deviceURI = locked.uri()},
            // A printer that fails every page, under the error policy that stops
            // the queue; and a queue paused by hand with a page waiting.
            {.name = "StoppedByError",
             .deviceURI = "refusing://office/",
             .errorPolicy = "stop-printer"},
            {.name = "PausedByHand"},
        },
        "", CupsServer::Access::open, CupsServer::Backends::withRefusing);
    cups.refuse(true);
    cups.submitJob("StoppedByError");
    ASSERT_EQ(harness::runToEnd({"cupsdisable", "PausedByHand"}, cups.environment()).status, 0);
    cups.submitJob("PausedByHand");
    ASSERT_EQ(harness::runToEnd({"cupsreject", "Rejecting"}, cups.environment()).status, 0);
    cups.submitJob("Held", {"-H", "hold"});
    for (const char* queue : {"Retry", "Stop", "Missing"})
        cups.submitJob(queue);
    cups.submitJob("Password", {}, writeJpeg(cups.folder()));

    struct Case {
        const char* queue;
        nlohmann::json facts; // the keys the dump must hold, with their values
        const char* headline;
    };
    const std::vector<Case> cases = {
        {"Rejecting",
         {{"acceptingJobs", false}, {"stateMessage", "Rejecting Jobs"}},
         "This computer is turning your printing away"},
        {"Held", {{"heldJobs", 1}, {"pendingJobs", 1}}, "Your printing is being held back"},
        {"Retry",
         {{"failedJobs", 1}, {"stateMessage", "something broke"}, {"state", 3}},
         "The printer software went wrong"},
        {"Stop",
         {{"failedJobs", 1}, {"stateMessage", "something broke"}, {"state", 3}},
         "The printer software went wrong"},
        {"Missing",
         {{"stateMessage",
           "File \"/nonexistent/tonerwise-driver\" not available: No such file or directory"}},
         "The printer software went wrong"},
        {"Password", {{"jobsWaitingForPassword", 1}}, "Your printer is waiting for a password"},
        // Both stopped and "paused" to the print service: the job that was
        // being sent and the message tell them apart.
        {"StoppedByError",
         {{"state", 5},
          {"reasons", {{{"kind", "paused"}, {"raw", "paused"}, {"severity", "report"}}}},
          {"stateMessage", "Unable to send data to printer."},
          {"jobsStoppedWithQueue", 1}},
         "Printing stopped after a problem"},
        {"PausedByHand",
         {{"state", 5},
          {"reasons", {{{"kind", "paused"}, {"raw", "paused"}, {"severity", "report"}}}},
          {"stateMessage", "Paused"},
          {"pendingJobs", 1},
          {"jobsStoppedWithQueue", nullptr}},
         "Printing is paused"},
    };
    AvahiNetwork network;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        auto environment =
            combined({cups.environment(), network.environment(), {.set = {{"PRINTER", c.queue}}}});
        // The driver runs, and the backend asks for a password, after the job is queued.
        nlohmann::json queue = nlohmann::json::object();
        std::string dumped;
        auto deadline = std::chrono::steady_clock::now() + 90s;
        do {
            auto dump =
                tonerwiseInside(network.networkNamespace(), {"--dump", "--offline"}, environment);
            ASSERT_TRUE(dump.exited(0)) << describe(dump);
            dumped = dump.out;
            auto world = parsed(dump);
            for (const auto& q : world["queues"])
                if (q["name"] == c.queue)
                    queue = q;
            if (std::all_of(c.facts.items().begin(), c.facts.items().end(), [&](const auto& fact) {
                    return queue.value(fact.key(), nlohmann::json()) == fact.value();
                }))
                break;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        for (const auto& fact : c.facts.items())
            EXPECT_EQ(queue.value(fact.key(), nlohmann::json()), fact.value()) << fact.key() << "\n"
                                                                               << dumped;
        if (std::string(c.queue) == "Missing") {
            EXPECT_EQ(queue["reasons"][0]["raw"], "cups-missing-filter-warning");
        }
        auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
        ASSERT_TRUE(check.exited(0)) << describe(check);
        EXPECT_TRUE(check.out.starts_with(std::string(c.headline) + "\n")) << check.out;
    }
}

TEST(LiveModes, DumpIsByteIdenticalRunAfterRun) {
    CupsServer cups(office());
    AvahiNetwork network;
    network.publish({{"Kitchen TV", "_airplay._tcp"}});
    auto environment = combined({cups.environment(), network.environment()});

    auto first = tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
    auto second = tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
    ASSERT_TRUE(first.exited(0)) << describe(first);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out.back(), '\n');
    EXPECT_EQ(parsed(first)["discovery"],
              nlohmann::json::parse(R"({"sawOthersNotPrinter": {"othersFound": 1}})"));
    EXPECT_EQ(parsed(first)["queues"].size(), 2);
}

// "--offline" anywhere among the arguments: no browse is even begun, so the
// silent bus never sees a connection and nothing waits on it.
TEST(LiveModes, OfflineDumpRecordsNotCheckedAndStartsNoBrowse) {
    CupsServer cups(office());
    harness::SilentBus bus;
    NetworkNamespace place;
    auto environment = combined({cups.environment(), bus.environment()});
    for (auto arguments :
         {std::vector<std::string>{"--dump", "--offline"}, {"--dump", "x", "--offline"}}) {
        auto start = std::chrono::steady_clock::now();
        auto dump = tonerwiseInside(place, arguments, environment);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s); // the browse alone is 4 s
        EXPECT_EQ(parsed(dump)["discovery"],
                  nlohmann::json::parse(R"({"notChecked": {"reason": "--offline"}})"));
        EXPECT_EQ(parsed(dump)["queues"][0]["name"], "Office_Laser");
    }
    EXPECT_FALSE(bus.wasCalled());

    // Only --dump takes it: --check still browses.
    auto check = tonerwiseInside(place, {"--check", "--offline"}, environment);
    EXPECT_TRUE(check.exited(0)) << describe(check);
    EXPECT_TRUE(bus.wasCalled());
}

TEST(LiveModes, CheckWithNoQueuesSaysSoAndSucceeds) {
    CupsServer cups({});
    AvahiNetwork network(AvahiNetwork::Daemon::absent); // nothing to see, at once
    auto check = tonerwiseInside(network.networkNamespace(), {"--check"},
                                 combined({cups.environment(), network.environment()}));
    ASSERT_TRUE(check.exited(0)) << describe(check);
    EXPECT_EQ(check.out.substr(0, check.out.find('\n')), "There's no printer set up yet");
    EXPECT_EQ(check.err, "");
}

// No discovery daemon: said once, and recorded with its reason. A daemon that
// sees nothing is the network hiding everything, as before.
TEST(LiveModes, DiscoveryThatCannotRunIsToldFromOneThatSeesNothing) {
    CupsServer cups(office());
    struct Case {
        AvahiNetwork::Daemon daemon;
        nlohmann::json discovery;
        std::string said;
    };
    for (const auto& [daemon, discovery, said] : std::initializer_list<Case>{
             {AvahiNetwork::Daemon::absent,
              {{"notChecked", {{"reason", "avahi-daemon is not running"}}}},
              "  \u00b7 I couldn't look at your network\n"},
             {AvahiNetwork::Daemon::running,
              {{"sawNothing", nlohmann::json::object()}},
              "I can't see anything on your network\n"},
         }) {
        AvahiNetwork network(daemon);
        auto environment = combined({cups.environment(), network.environment()});
        auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
        auto dump = tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
        ASSERT_TRUE(check.exited(0)) << describe(check);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        EXPECT_NE(check.out.find(said), std::string::npos) << check.out;
        EXPECT_EQ(parsed(dump)["discovery"], discovery);
    }
}

// The link of a real namespace whose default route goes through a tunnel.
TEST(LiveModes, TheLinkOfARealNamespace) {
    CupsServer cups({});
    NetworkNamespace place;
    place.run({"ip", "tuntap", "add", "dev", "tun0", "mode", "tun"});
    place.run({"ip", "link", "set", "tun0", "up"});
    place.run({"ip", "address", "add", "10.99.0.2/24", "dev", "tun0"});
    auto environment = combined({cups.environment()});

    auto noRoute = tonerwiseInside(place, {"--dump", "--offline"}, environment);
    ASSERT_TRUE(noRoute.exited(0)) << describe(noRoute);
    EXPECT_EQ(parsed(noRoute)["link"],
              nlohmann::json::parse(R"({"kind": "unknown", "vpnActive": false})"));

    place.run({"ip", "route", "add", "default", "dev", "tun0"});
    auto tunnel = tonerwiseInside(place, {"--dump", "--offline"}, environment);
    ASSERT_TRUE(tunnel.exited(0)) << describe(tunnel);
    EXPECT_EQ(parsed(tunnel)["link"],
              nlohmann::json::parse(R"({"kind": "unknown", "vpnActive": true})"));
}

TEST(LiveModes, AJobAgeThatIsNotFiniteWritesNothing) {
    PrinterWorld world{
        .queues = {{.name = "Office", .pendingJobs = 1, .oldestJobAge = std::nan("")}}};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(LiveModes::writeRecording(world));
    world.queues[0].oldestJobAge = INFINITY;
    EXPECT_FALSE(LiveModes::writeRecording(world));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace tonerwise
