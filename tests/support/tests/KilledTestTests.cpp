/*
 * Starts a helper that starts processes of many kinds, ends it with SIGKILL, which lets no
 * destructor run, and checks that nothing it started is left. The processes are recognised by a
 * marker variable they inherit, which processesWith looks for under /proc; it is used once before
 * the kill and repeatedly after it.
 */
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace tonerwise::harness {
namespace {

using namespace std::chrono_literals;

// The command lines of the processes whose environment holds `entry`, which
// every child inherits.
std::vector<std::string> processesWith(const std::string& entry) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        // A process that has just gone, or whose environment may not be read, gives an empty text
        // and is passed over.
        std::ifstream environ(process.path() / "environ");
        std::string entries((std::istreambuf_iterator<char>(environ)), {});
        // Entries end in a null byte. Matching it keeps "A=1" from finding "A=12"; the second
        // condition is for the first entry, which has no null before it.
        if (entries.find(std::string(1, '\0') + entry + '\0') == std::string::npos &&
            !entries.starts_with(entry + '\0'))
            continue;
        std::ifstream cmdline(process.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(cmdline)), {});
        std::replace(line.begin(), line.end(), '\0', ' ');
        found.push_back(process.path().filename().string() + ": " + line);
    }
    return found;
}

TEST(KilledTest, LeavesNoneOfItsChildren) {
    // The pid and the clock count set this run's mark apart, so that processes of another run are
    // not counted.
    const std::string mark =
        "TONERWISE_CHILD_MARK=" + std::to_string(::getpid()) + "-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    ChildProcess test({TONERWISE_STARTS_EVERY_KIND},
                      {.set = {{"TONERWISE_CHILD_MARK", mark.substr(mark.find('=') + 1)}}});
    ASSERT_TRUE(test.waitForText("started", 60s)) << test.output();
    // The test itself, cupsd, D-Bus, avahi-daemon, Xvfb, two sleeps, Python.
    auto before = processesWith(mark);
    // Shows that the search does find the processes, without which an empty list at the end would
    // prove nothing.
    EXPECT_GE(before.size(), 8u) << ::testing::PrintToString(before);

    ASSERT_EQ(::kill(test.pid(), SIGKILL), 0);
    // A death by signal is reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(test.wait(), 128 + SIGKILL);
    std::vector<std::string> left;
    // The children die shortly after their parent, not at the same instant: 100 tries of 100 ms
    // allow them about 10 seconds.
    for (int tries = 0; tries < 100; ++tries) {
        left = processesWith(mark);
        if (left.empty())
            break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

} // namespace
} // namespace tonerwise::harness
