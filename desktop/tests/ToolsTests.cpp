#include "desktop/Tools.h"
#include "tests/support/OutcomePrinting.h"

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace tonerwise::Tools {
namespace {

using Fixes::Outcome;

// A tool that writes its first argument to standard error and fails.
Outcome failingWith(const std::string& errorOutput) {
    return run("/bin/sh", {"-c", "printf '%s' \"$1\" >&2; exit 3", "sh", errorOutput}, "done");
}

TEST(Tools, ExitZeroGivesTheSuccessText) {
    EXPECT_EQ(run("/bin/true", {}, "Printing has started again."),
              Outcome::success("Printing has started again."));
}

TEST(Tools, AToolThatCannotStartGivesTheSystemsDescription) {
    EXPECT_EQ(run("/no/such/tool", {"Office"}, "done"),
              Outcome::failed("No such file or directory"));
    EXPECT_EQ(run("/tmp", {}, "done"), Outcome::failed("Permission denied"));
    // The path is used as it is, never looked up on PATH.
    EXPECT_EQ(run("true", {}, "done"), Outcome::failed("No such file or directory"));
}

TEST(Tools, AFailureWithoutErrorOutputHasAnEmptyReason) {
    EXPECT_EQ(run("/bin/false", {}, "done"), Outcome::failed(""));
}

TEST(Tools, ErrorOutputDecidesBetweenRefusalAndReason) {
    struct Case {
        std::string errorOutput;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {"lpadmin: Forbidden\n", Outcome::notPermitted()},
        {"cancel: cancel-job failed: FORBIDDEN", Outcome::notPermitted()},
        {"cupsenable: Not Authorized", Outcome::notPermitted()},
        {"lp: Unauthorized", Outcome::notPermitted()},
        {"HTTP/1.1 401", Outcome::notPermitted()},
        {"server said 401.", Outcome::notPermitted()},
        {"(401)", Outcome::notPermitted()},
        // Digits inside a name are no status code.
        {"cancel: Error - unknown destination \"HP_M401\".",
         Outcome::failed("cancel: Error - unknown destination \"HP_M401\".")},
        {"M401dn is gone", Outcome::failed("M401dn is gone")},
        {"job 4010 lost", Outcome::failed("job 4010 lost")},
        {"printer é401 lost", Outcome::failed("printer é401 lost")},
        {"lpadmin: The printer or class does not exist.\n",
         Outcome::failed("lpadmin: The printer or class does not exist.")},
        {" \t\nlp: Error \u2014 Caf\u00e9\n line two \r\n",
         Outcome::failed("lp: Error \u2014 Caf\u00e9\n line two")},
        {"authorized 40 1", Outcome::failed("authorized 40 1")},
        // Passed as one argument, never seen by a shell of ours.
        {"$(touch /tmp/x); `id` *", Outcome::failed("$(touch /tmp/x); `id` *")},
        // Output that is not UTF-8 counts as empty, even with a refusal in it.
        {"forbidden \xff\xfe", Outcome::failed("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failingWith(c.errorOutput), c.expected) << c.errorOutput;
}

// Runs work with some of this process's descriptors 0, 1 and 2 closed, as a
// program may be started, and puts them back afterwards.
template <class Work> auto withClosed(const std::vector<int>& closed, Work work) {
    std::array<int, 3> saved;
    for (int fd = 0; fd < 3; ++fd)
        saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    for (int fd : closed)
        ::close(fd);
    auto result = work();
    for (int fd = 0; fd < 3; ++fd) {
        ::dup2(saved[fd], fd);
        ::close(saved[fd]);
    }
    return result;
}

TEST(Tools, ErrorOutputArrivesWhicheverStandardDescriptorsAreClosed) {
    for (const auto& closed : std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 1}, {0, 1, 2}}) {
        auto [refused, failed] = withClosed(closed, [] {
            return std::pair(failingWith("lpadmin: Forbidden"), failingWith("lp: gone"));
        });
        std::string named;
        for (int fd : closed)
            named += std::to_string(fd) + " ";
        EXPECT_EQ(refused, Outcome::notPermitted()) << "closed: " << named;
        EXPECT_EQ(failed, Outcome::failed("lp: gone")) << "closed: " << named;
    }
}

TEST(Tools, AToolHasNoTerminalAndNothingToRead) {
    // Standard input is a pipe here, which a tool must not inherit.
    std::array<int, 2> ends;
    ASSERT_EQ(::pipe(ends.data()), 0);
    int savedInput = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    // A session leader of its own has no controlling terminal to prompt on.
    auto outcome = run("/bin/sh",
                       {"-c", "read -r _ _ _ _ _ session _ </proc/$$/stat;"
                              " input=$(readlink /proc/$$/fd/0);"
                              " [ \"$session\" = $$ ] && [ \"$input\" = /dev/null ] ||"
                              " { echo \"session $session of $$, input $input\" >&2; exit 1; }"},
                       "alone");
    ::dup2(savedInput, STDIN_FILENO);
    for (int fd : {savedInput, ends[0], ends[1]})
        ::close(fd);
    EXPECT_EQ(outcome, Outcome::success("alone"));
}

TEST(Tools, FloodsOnEitherOutputDoNotStallTheTool) {
    // Both far beyond a pipe's buffer.
    auto outcome =
        run("/bin/sh",
            {"-c", "head -c 1000000 /dev/zero; head -c 300000 /dev/zero | tr '\\0' a >&2;"
                   " exit 1"},
            "done");
    ASSERT_TRUE(outcome.is<Outcome::Failed>());
    EXPECT_EQ(outcome.as<Outcome::Failed>()->reason, std::string(300000, 'a'));
}

TEST(Tools, ASignalledToolHasFailed) {
    EXPECT_EQ(run("/bin/sh", {"-c", "echo gone >&2; kill -9 $$"}, "done"), Outcome::failed("gone"));
}

// Whether process `pid` is gone (reaped by whoever is its parent now) within a
// few seconds.
bool goneSoon(pid_t pid) {
    for (int tries = 0; tries < 300; ++tries) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Tools, AToolPastItsLimitIsEndedWithWhatItStarted) {
    using namespace std::chrono_literals;
    const auto pidFile =
        std::filesystem::temp_directory_path() / ("runtool-limit-" + std::to_string(::getpid()));
    // One that starts another and waits; one that closes its error output and
    // goes on, so the end of that output says nothing.
    for (const char* script :
         {"sleep 30 & echo $! >\"$1\"; wait", "echo $$ >\"$1\"; exec 2>&-; sleep 30; true"}) {
        auto started = std::chrono::steady_clock::now();
        auto outcome = run("/bin/sh", {"-c", script, "sh", pidFile.string()}, "done", 300ms);
        EXPECT_EQ(outcome, Outcome::failed(noAnswer)) << script;
        // Far below the tool's own 30 s, with room for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << script;
        pid_t left = 0;
        std::ifstream(pidFile) >> left;
        ASSERT_GT(left, 0) << script;
        EXPECT_TRUE(goneSoon(left)) << script;
    }
    std::filesystem::remove(pidFile);
}

// As when the program quits while a fix waits: the tool and what it started
// end, and the fix returns as for a killed tool.
TEST(Tools, EndingTheRunningToolsEndsThemAtOnce) {
    using namespace std::chrono_literals;
    auto running = std::async(std::launch::async, [] {
        return run("/bin/sh", {"-c", "sleep 30 & wait"}, "done");
    });
    // Until the tool has started and been ended.
    for (int tries = 0; tries < 200 && running.wait_for(50ms) != std::future_status::ready; ++tries)
        endRunning();
    ASSERT_EQ(running.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(running.get(), Outcome::failed(""));
}

TEST(Tools, AToolWithinItsLimitIsLeftToFinish) {
    using namespace std::chrono_literals;
    EXPECT_EQ(run("/bin/sh", {"-c", "sleep 0.2; echo late >&2; exit 1"}, "done", 20s),
              Outcome::failed("late"));
}

} // namespace
} // namespace tonerwise::Tools
