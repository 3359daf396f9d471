/*
 * Runs short scripts in a real /bin/sh through runProgram and checks what comes back: streams and
 * status, large input, environment and folder, and the time limit.
 */
#include "tests/support/RunProgram.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tonerwise::testing {
namespace {

// run is a copy, so a test can fill in its other fields; arguments are replaced by the script in
// either case.
ProgramResult shell(const std::string& script, ProgramRun run = {}) {
    run.arguments = {"-c", script};
    return runProgram("/bin/sh", run);
}

TEST(RunProgram, KeepsTheStreamsAndTheStatusApart) {
    auto result = shell("echo out; echo err >&2; exit 3");
    EXPECT_TRUE(result.exited(3)) << describe(result);
    EXPECT_EQ(result.out, "out\n");
    EXPECT_EQ(result.err, "err\n");

    // `$$` is the shell's own pid, so the shell itself dies by the signal and has no exit status.
    result = shell("kill -TERM $$");
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_FALSE(result.exited(0));
}

TEST(RunProgram, FeedsInputEvenToAProgramThatStopsReading) {
    // 1 MiB is far more than the 64 KiB a Linux pipe holds by default, so it has to be fed in
    // parts, and `head` exits long before it is all written.
    std::string input(1 << 20, 'x');
    auto result = shell("wc -c", {.input = input});
    EXPECT_EQ(result.out, "1048576\n");
    result = shell("head -c 3", {.input = input});
    EXPECT_TRUE(result.exited(0)) << describe(result);
    EXPECT_EQ(result.out, "xxx");
}

TEST(RunProgram, ChangesTheEnvironmentAndFolder) {
    ::setenv("TONERWISE_RUN_PROGRAM_TEST", "inherited", 1);
    auto result = shell("echo \"$TONERWISE_RUN_PROGRAM_TEST|$ADDED|$(pwd)\"");
    EXPECT_EQ(result.out, "inherited||" + std::filesystem::current_path().string() + "\n");
    // `${NAME-unset}` gives "unset" only for a variable that does not exist, which tells a removed
    // one from an empty one.
    result =
        shell("echo \"${TONERWISE_RUN_PROGRAM_TEST-unset}|$ADDED|$(pwd)\"",
              {.environment = {.set = {{"ADDED", "1"}}, .unset = {"TONERWISE_RUN_PROGRAM_TEST"}},
               .workingDirectory = "/"});
    EXPECT_EQ(result.out, "unset|1|/\n");
}

TEST(RunProgram, KillsWhatOutlivesTheTimeLimit) {
    auto started = std::chrono::steady_clock::now();
    // The background child holds the pipes open too: the whole group must go.
    auto result =
        shell("sleep 30 & echo started; wait", {.timeout = std::chrono::milliseconds(300)});
    EXPECT_TRUE(result.timedOut);
    // What was printed before the time limit is kept, even though the run was killed.
    EXPECT_EQ(result.out, "started\n");
    // Far below the 30 seconds of the sleep, so the return cannot come from the sleep ending by
    // itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

} // namespace
} // namespace tonerwise::testing
