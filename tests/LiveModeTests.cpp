// --check and --dump against the real print service (a private cupsd) and a
// private local network (a namespace with its own Avahi), so no browse ever
// leaves the machine's own namespace.
#include "cli/LiveModes.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AvahiNetwork;
using harness::CupsServer;
using harness::Environment;
using harness::NetworkNamespace;
using testing::describe;
using testing::ProgramResult;

Environment combined(std::initializer_list<Environment> parts) {
    Environment result;
    for (const auto& part : parts) {
        result.set.insert(result.set.end(), part.set.begin(), part.set.end());
        result.unset.insert(result.unset.end(), part.unset.begin(), part.unset.end());
    }
    // No display of any kind: the headless modes must not need one.
    result.unset.insert(result.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    return result;
}

// The binary, run inside the namespace.
ProgramResult tonerwise(const NetworkNamespace& place, std::vector<std::string> arguments,
                        const Environment& environment) {
    auto argv = place.inside({testing::tonerwiseBinary()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::runProgram(
        "/usr/sbin/ip", {.arguments = {argv.begin() + 1, argv.end()}, .environment = environment});
}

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

    auto check = tonerwise(network.networkNamespace(), {"--check"}, environment);
    auto dump = tonerwise(network.networkNamespace(), {"--dump"}, environment);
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

TEST(LiveModes, DumpIsByteIdenticalRunAfterRun) {
    CupsServer cups(office());
    AvahiNetwork network;
    network.publish({{"Kitchen TV", "_airplay._tcp"}});
    auto environment = combined({cups.environment(), network.environment()});

    auto first = tonerwise(network.networkNamespace(), {"--dump"}, environment);
    auto second = tonerwise(network.networkNamespace(), {"--dump"}, environment);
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
        auto dump = tonerwise(place, arguments, environment);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s); // the browse alone is 4 s
        EXPECT_EQ(parsed(dump)["discovery"],
                  nlohmann::json::parse(R"({"notChecked": {"reason": "--offline"}})"));
        EXPECT_EQ(parsed(dump)["queues"][0]["name"], "Office_Laser");
    }
    EXPECT_FALSE(bus.wasCalled());

    // Only --dump takes it: --check still browses.
    auto check = tonerwise(place, {"--check", "--offline"}, environment);
    EXPECT_TRUE(check.exited(0)) << describe(check);
    EXPECT_TRUE(bus.wasCalled());
}

TEST(LiveModes, CheckWithNoQueuesSaysSoAndSucceeds) {
    CupsServer cups({});
    AvahiNetwork network(AvahiNetwork::Daemon::absent); // nothing to see, at once
    auto check = tonerwise(network.networkNamespace(), {"--check"},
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
        auto check = tonerwise(network.networkNamespace(), {"--check"}, environment);
        auto dump = tonerwise(network.networkNamespace(), {"--dump"}, environment);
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

    auto noRoute = tonerwise(place, {"--dump", "--offline"}, environment);
    ASSERT_TRUE(noRoute.exited(0)) << describe(noRoute);
    EXPECT_EQ(parsed(noRoute)["link"],
              nlohmann::json::parse(R"({"kind": "unknown", "vpnActive": false})"));

    place.run({"ip", "route", "add", "default", "dev", "tun0"});
    auto tunnel = tonerwise(place, {"--dump", "--offline"}, environment);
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
