// --help and --version through the real binary: what a user types first when
// they meet the program in a terminal.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using testing::runProgram;
using testing::tonerwiseBinary;

// No display: neither may start the window.
testing::ProgramResult tonerwise(std::vector<std::string> arguments) {
    testing::ProgramRun run{.arguments = std::move(arguments)};
    run.environment.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    return runProgram(tonerwiseBinary(), run);
}

TEST(Usage, HelpNamesEveryModeAndTheManual) {
    // Only the first argument counts: a mode after it is not run.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"--help", "--replay"}}) {
        auto result = tonerwise(arguments);
        EXPECT_TRUE(result.exited(0)) << testing::describe(result);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out.starts_with("usage: tonerwise ")) << result.out;
        EXPECT_TRUE(result.out.ends_with("man tonerwise\n")) << result.out;
        for (const char* mode :
             {"--check", "--dump [--offline]", "--replay FILE", "--help", "--version"})
            EXPECT_NE(result.out.find(mode), std::string::npos) << mode << " in\n" << result.out;
    }
}

TEST(Usage, VersionIsTheOneTheProgramWasBuiltAs) {
    auto result = tonerwise({"--version", "--check"});
    EXPECT_TRUE(result.exited(0)) << testing::describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "tonerwise " TONERWISE_VERSION "\n");
}

TEST(Usage, TextThatCannotBeWrittenIsAFailure) {
    for (const char* mode : {"--help", "--version"}) {
        auto result = runProgram("/bin/sh", {.arguments = {"-c", "exec \"$0\" \"$1\" >/dev/full",
                                                           tonerwiseBinary(), mode}});
        EXPECT_TRUE(result.exited(1)) << mode << ": " << testing::describe(result);
        EXPECT_EQ(result.err, "can't write to standard output\n");
    }
}

} // namespace
} // namespace tonerwise
