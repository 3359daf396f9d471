// The print service and the local network failing under a check: each time a
// world still comes back in bounded time, nothing is printed on standard error,
// and --check and --dump end as they should.
#include "probes/CupsProbe.h"
#include "probes/Probe.h"
#include "rules/Recording.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cups/cups.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// The probe's requests go through here (the test is linked with
// --wrap=cupsDoRequest), so a test can change the print service between the
// listing of the queues and the reading of their jobs.
namespace {
std::function<void()> beforeJobQuery;
} // namespace

extern "C" ipp_t* __real_cupsDoRequest(http_t* http, ipp_t* request, const char* resource);
extern "C" ipp_t* __wrap_cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    if (beforeJobQuery && ippGetOperation(request) == IPP_OP_GET_JOBS)
        std::exchange(beforeJobQuery, nullptr)();
    return __real_cupsDoRequest(http, request, resource);
}

namespace tonerwise {
namespace {

using harness::CupsServer;
using testing::ProgramResult;

// Generous: a healthy collection with discovery takes a little over four
// seconds; only a hang goes past this.
constexpr auto bound = 15s;

// A bus address nobody answers on: discovery gives up at once and no browse
// ever reaches this machine's own network.
const std::pair<std::string, std::string> noBus{"DBUS_SYSTEM_BUS_ADDRESS",
                                                "unix:path=/nonexistent/tonerwise/bus"};

struct Collected {
    PrinterWorld world;
    std::chrono::steady_clock::duration took;
    std::string printed; // standard output and error of this process meanwhile
};

Collected collectQuietly(const Probe::DiscoveryPolicy& policy) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto start = std::chrono::steady_clock::now();
    auto world = Probe::world(policy);
    auto took = std::chrono::steady_clock::now() - start;
    auto printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    return {std::move(world), took, std::move(printed)};
}

harness::Environment joined(harness::Environment a, const harness::Environment& b) {
    a.set.insert(a.set.end(), b.set.begin(), b.set.end());
    a.unset.insert(a.unset.end(), b.unset.begin(), b.unset.end());
    return a;
}

ProgramResult runTonerwise(std::vector<std::string> arguments,
                           const harness::Environment& environment) {
    return testing::runProgram(
        testing::tonerwiseBinary(),
        {.arguments = std::move(arguments),
         .environment = environment,
         .timeout = std::chrono::duration_cast<std::chrono::milliseconds>(bound)});
}

std::vector<std::string> names(const std::vector<Queue>& queues) {
    std::vector<std::string> result;
    for (const auto& queue : queues)
        result.push_back(queue.name);
    return result;
}

// The headless modes on a computer whose print service has no queues (it
// answered) or is gone (the recording says why): exit 0, nothing on standard
// error, the diagnosis's first line as given.
void expectHeadless(const harness::Environment& environment, const std::string& firstLine,
                    const std::optional<std::string>& printService) {
    auto check = runTonerwise({"--check"}, environment);
    EXPECT_TRUE(check.exited(0)) << testing::describe(check);
    EXPECT_EQ(check.err, "");
    EXPECT_TRUE(check.out.starts_with(firstLine + "\n")) << check.out;

    for (auto arguments : {std::vector<std::string>{"--dump"}, {"--dump", "--offline"}}) {
        auto dump = runTonerwise(arguments, environment);
        EXPECT_TRUE(dump.exited(0)) << testing::describe(dump);
        EXPECT_EQ(dump.err, "");
        auto world = Recording::decode(dump.out);
        EXPECT_TRUE(world.queues.empty()) << dump.out;
        EXPECT_EQ(world.printServiceUnanswered, printService) << dump.out;
    }
}

const std::string noPrinter = "There's no printer set up yet";
const std::string serviceDown = "The printing part of this computer isn't running";

std::string refused(const CupsServer& cups) {
    return "cannot connect to the print service at " + cups.socket().string();
}

TEST(Faults, PrintServiceNotRunning) {
    CupsServer cups({{.name = "Office"}});
    cups.stop();
    cups.useInThisProcess();
    auto collected = collectQuietly(Probe::Skip{"--offline"});
    EXPECT_TRUE(collected.world.queues.empty());
    EXPECT_EQ(collected.world.printServiceUnanswered, refused(cups));
    EXPECT_LT(collected.took, bound);
    EXPECT_EQ(collected.printed, "");

    auto environment = cups.environment();
    environment.set.push_back(noBus);
    expectHeadless(environment, serviceDown, refused(cups));
}

// Running, with no queues: that is no printer set up, as it always was.
TEST(Faults, PrintServiceWithoutQueues) {
    CupsServer cups({});
    auto environment = cups.environment();
    environment.set.push_back(noBus);
    expectHeadless(environment, noPrinter, std::nullopt);
}

// A scheduler that wants a signed-in user: nothing asks for a password, even
// with a terminal to ask on (libcups' own way prompts there and waits).
TEST(Faults, PrintServiceAskingForAPassword) {
    CupsServer cups({{.name = "Office", .isDefault = true}}, {}, CupsServer::Access::passwordOnly);
    auto environment = cups.environment();
    environment.set.push_back(noBus);
    for (auto mode : {"--check", "--dump --offline"}) {
        auto onTerminal = testing::runProgram(
            "/usr/bin/script",
            {.arguments = {"-qec", testing::tonerwiseBinary() + " " + mode, "/dev/null"},
             .environment = environment,
             .timeout = std::chrono::duration_cast<std::chrono::milliseconds>(bound)});
        EXPECT_TRUE(onTerminal.exited(0)) << mode << ": " << testing::describe(onTerminal);
        EXPECT_EQ(onTerminal.out.find("Password"), std::string::npos)
            << mode << ": " << onTerminal.out;
        EXPECT_NE(onTerminal.out.find(mode == std::string("--check")
                                          ? "There's no printer set up yet"
                                          : "\"queues\": []"),
                  std::string::npos)
            << mode << ": " << onTerminal.out;
    }
}

// Threads that cannot start, on the main thread or inside collection: the
// headless modes end with status 1 and one line on standard error. The limit
// counts every process and thread of the user, so a low one fails for certain
// and a higher one may. The user is one no other process runs as (tests that
// run as nobody at the same time would use up its count before the program
// even starts).
TEST(Faults, ThreadsThatCannotStart) {
    const auto user = std::to_string(3'000'000'000u + unsigned(getpid()) % 1'000'000u);
    // Somewhere that user may run the program from.
    auto folder = harness::makeTemporaryFolder("tonerwise-threads-XXXXXX");
    // The program with the live modes' library at its place beside it.
    auto binary = folder / "bin/tonerwise";
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "lib/tonerwise");
    std::filesystem::copy_file(testing::tonerwiseBinary(), binary);
    std::filesystem::copy_file(std::filesystem::path(testing::tonerwiseBinary()).parent_path() /
                                   "../lib/tonerwise/libtonerwise-live.so",
                               folder / "lib/tonerwise/libtonerwise-live.so");
    harness::Environment environment{// The leak check's own thread would not start either.
                                     .set = {noBus,
                                             {"CUPS_SERVER", "/nonexistent/tonerwise/cups.sock"},
                                             {"ASAN_OPTIONS", "detect_leaks=0"}}};
    for (int threads = 1; threads <= 4; ++threads)
        for (auto mode : {"--check", "--dump"}) {
            auto result = testing::runProgram(
                "/usr/bin/prlimit",
                {.arguments = {"--nproc=" + std::to_string(threads), "setpriv", "--reuid=" + user,
                               "--regid=" + user, "--clear-groups", "--", binary, mode},
                 .environment = environment,
                 .timeout = std::chrono::duration_cast<std::chrono::milliseconds>(bound)});
            auto what =
                mode + (" with " + std::to_string(threads)) + ": " + testing::describe(result);
            if (threads <= 2 || !result.exited(0)) {
                EXPECT_TRUE(result.exited(1)) << what;
                EXPECT_EQ(result.out, "") << what;
                EXPECT_TRUE(result.err.starts_with("couldn't look at this computer: ") &&
                            std::count(result.err.begin(), result.err.end(), '\n') == 1 &&
                            result.err.ends_with('\n'))
                    << what;
            }
        }
    std::filesystem::remove_all(folder);
}

// A scheduler frozen while it holds the probe's request, then killed: the
// probe is certainly waiting on it when it dies.
TEST(Faults, PrintServiceDiesWhileListingQueues) {
    std::vector<harness::QueueFixture> queues;
    for (int i = 0; i < 50; ++i)
        queues.push_back(
            {.name = "Queue" + std::to_string(i), .info = "Printer " + std::to_string(i)});
    CupsServer cups(queues);
    cups.useInThisProcess();
    ASSERT_EQ(::kill(cups.pid(), SIGSTOP), 0);
    auto collecting =
        std::async(std::launch::async, [] { return collectQuietly(Probe::Skip{"--offline"}); });
    ASSERT_EQ(collecting.wait_for(300ms), std::future_status::timeout)
        << "the probe did not wait for the frozen scheduler";
    ASSERT_EQ(::kill(cups.pid(), SIGKILL), 0);
    ASSERT_EQ(collecting.wait_for(bound), std::future_status::ready);
    auto collected = collecting.get();
    EXPECT_TRUE(collected.world.queues.empty())
        << ::testing::PrintToString(names(collected.world.queues));
    EXPECT_EQ(collected.world.printServiceUnanswered, refused(cups));
    EXPECT_EQ(collected.printed, "");
    cups.stop();
}

// A scheduler that never answers again (frozen, wedged) is given up on.
TEST(Faults, PrintServiceFrozenForGood) {
    CupsServer cups({{.name = "Office", .isDefault = true}});
    cups.useInThisProcess();
    ASSERT_EQ(::kill(cups.pid(), SIGSTOP), 0);
    auto collecting =
        std::async(std::launch::async, [] { return collectQuietly(Probe::Skip{"--offline"}); });
    bool cameBack = collecting.wait_for(bound) == std::future_status::ready;
    if (!cameBack)
        ::kill(cups.pid(), SIGKILL); // lets the probe go, so that the test can end
    ASSERT_TRUE(cameBack) << "the probe waited on a frozen scheduler";
    auto collected = collecting.get();
    std::string frozen =
        "the print service at " + cups.socket().string() + " did not answer within 10 seconds";
    EXPECT_TRUE(collected.world.queues.empty());
    EXPECT_EQ(collected.world.printServiceUnanswered, frozen);
    EXPECT_EQ(collected.printed, "");

    auto environment = cups.environment();
    environment.set.push_back(noBus);
    auto dump = runTonerwise({"--dump", "--offline"}, environment);
    EXPECT_TRUE(dump.exited(0)) << testing::describe(dump);
    EXPECT_EQ(dump.err, "");
    EXPECT_EQ(Recording::decode(dump.out).printServiceUnanswered, frozen);
    ::kill(cups.pid(), SIGKILL);
}

TEST(Faults, PrintServiceDiesBetweenListingAndJobs) {
    CupsServer cups({{.name = "Office", .stopped = true}, {.name = "Spare"}});
    cups.submitJob("Office");
    cups.useInThisProcess();
    beforeJobQuery = [&] { cups.stop(); };
    auto collected = collectQuietly(Probe::Skip{"--offline"});
    EXPECT_EQ(beforeJobQuery, nullptr) << "the job query was not reached";
    // The listing stands; jobs that could not be read count as none.
    ASSERT_EQ(names(collected.world.queues), (std::vector<std::string>{"Office", "Spare"}));
    EXPECT_EQ(collected.world.printServiceUnanswered, std::nullopt);
    EXPECT_EQ(collected.world.queues[0].state, QueueState::stopped);
    EXPECT_EQ(collected.world.queues[0].pendingJobs, 0);
    EXPECT_EQ(collected.world.queues[0].oldestJobAge, std::nullopt);
    EXPECT_LT(collected.took, bound);
    EXPECT_EQ(collected.printed, "");
}

TEST(Faults, QueueRemovedBetweenListingAndJobs) {
    CupsServer cups({{.name = "Office", .stopped = true}, {.name = "Gone", .stopped = true}});
    cups.submitJob("Office");
    cups.submitJob("Office");
    cups.submitJob("Gone");
    cups.useInThisProcess();
    beforeJobQuery = [&] {
        auto removed = harness::runToEnd({"lpadmin", "-x", "Gone"}, cups.environment());
        ASSERT_EQ(removed.status, 0) << removed.output;
    };
    auto collected = collectQuietly(Probe::Skip{"--offline"});
    EXPECT_EQ(beforeJobQuery, nullptr) << "the job query was not reached";
    ASSERT_EQ(names(collected.world.queues), (std::vector<std::string>{"Gone", "Office"}));
    // The removed queue's jobs went with it.
    EXPECT_EQ(collected.world.queues[0].pendingJobs, 0);
    EXPECT_EQ(collected.world.queues[0].oldestJobAge, std::nullopt);
    EXPECT_EQ(collected.world.queues[1].pendingJobs, 2);
    EXPECT_TRUE(collected.world.queues[1].oldestJobAge);
    EXPECT_EQ(collected.printed, "");
    // What the next look sees.
    EXPECT_EQ(names(CupsProbe::readQueues()), (std::vector<std::string>{"Office"}));
}

// The headless modes on a scheduler that freezes and then dies under them.
TEST(Faults, HeadlessModesOutliveAPrintServiceThatDies) {
    for (auto arguments : {std::vector<std::string>{"--check"}, {"--dump", "--offline"}}) {
        SCOPED_TRACE(arguments.front());
        CupsServer cups({{.name = "Office", .isDefault = true}});
        auto environment = cups.environment();
        environment.set.push_back(noBus);
        ASSERT_EQ(::kill(cups.pid(), SIGSTOP), 0);
        auto running =
            std::async(std::launch::async, [&] { return runTonerwise(arguments, environment); });
        ASSERT_EQ(running.wait_for(500ms), std::future_status::timeout);
        ASSERT_EQ(::kill(cups.pid(), SIGKILL), 0);
        auto result = running.get();
        EXPECT_TRUE(result.exited(0)) << testing::describe(result);
        EXPECT_EQ(result.err, "");
        if (arguments.front() == "--check")
            EXPECT_TRUE(result.out.starts_with(serviceDown + "\n")) << result.out;
        else
            EXPECT_EQ(Recording::decode(result.out).printServiceUnanswered, refused(cups));
        cups.stop();
    }
}

TEST(Faults, SilentBus) {
    CupsServer cups({{.name = "Office",
                      .deviceURI = "dnssd://Office._ipp._tcp.local./?uuid=1",
                      .isDefault = true}});
    harness::SilentBus bus;
    cups.useInThisProcess();
    bus.environment().apply();
    auto collected = collectQuietly(Probe::Allowed{});
    EXPECT_EQ(names(collected.world.queues), (std::vector<std::string>{"Office"}));
    EXPECT_EQ(collected.world.discovery, Discovery{SawNothing{}});
    EXPECT_LT(collected.took, bound);
    EXPECT_EQ(collected.printed, "");

    auto environment = joined(cups.environment(), bus.environment());
    auto check = runTonerwise({"--check"}, environment);
    EXPECT_TRUE(check.exited(0)) << testing::describe(check);
    EXPECT_EQ(check.err, "");
    EXPECT_FALSE(check.out.empty());
    auto dump = runTonerwise({"--dump"}, environment);
    EXPECT_TRUE(dump.exited(0)) << testing::describe(dump);
    EXPECT_EQ(dump.err, "");
    EXPECT_EQ(Recording::decode(dump.out).discovery, Discovery{SawNothing{}});
}

// Kills the namespace's avahi-daemon, a process its harness started, by PID.
void killDaemon(const harness::AvahiNetwork& network) {
    ASSERT_EQ(::kill(network.daemonPid(), SIGKILL), 0);
}

// The default printer announced on the network by a daemon that is killed in
// the middle of the browse: what was seen before it died is kept.
class DiscoveryDaemonKilled : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(network.publish({{"Office Laser", "_ipp._tcp"}}),
                  std::vector<std::string>{"Office Laser"});
    }

    CupsServer cups{{{.name = "Office",
                      .deviceURI = "dnssd://Office%20Laser._ipp._tcp.local./?uuid=1",
                      .isDefault = true}}};
    harness::AvahiNetwork network;
};

TEST_F(DiscoveryDaemonKilled, DuringTheProbesBrowse) {
    cups.useInThisProcess();
    network.environment().apply();
    auto collecting =
        std::async(std::launch::async, [] { return collectQuietly(Probe::Allowed{}); });
    std::this_thread::sleep_for(1500ms);
    killDaemon(network);
    ASSERT_EQ(collecting.wait_for(bound), std::future_status::ready);
    auto collected = collecting.get();
    EXPECT_EQ(names(collected.world.queues), (std::vector<std::string>{"Office"}));
    EXPECT_EQ(collected.world.discovery, Discovery{SawPrinter{}});
    EXPECT_EQ(collected.printed, "");
}

TEST_F(DiscoveryDaemonKilled, DuringTheHeadlessModes) {
    auto environment = joined(cups.environment(), network.environment());
    auto running =
        std::async(std::launch::async, [&] { return runTonerwise({"--dump"}, environment); });
    std::this_thread::sleep_for(1500ms);
    killDaemon(network);
    auto dump = running.get();
    EXPECT_TRUE(dump.exited(0)) << testing::describe(dump);
    EXPECT_EQ(dump.err, "");
    EXPECT_EQ(Recording::decode(dump.out).discovery, Discovery{SawPrinter{}});

    // And the next check, with no daemon at all.
    auto check = runTonerwise({"--check"}, environment);
    EXPECT_TRUE(check.exited(0)) << testing::describe(check);
    EXPECT_EQ(check.err, "");
}

} // namespace
} // namespace tonerwise
