#include "app/RunTool.h"
#include "tests/support/OutcomePrinting.h"

#include <gtest/gtest.h>

namespace tonerwise::Fixes {
namespace {

// A tool that writes its first argument to standard error and fails.
Outcome failingWith(const std::string& errorOutput) {
    return runTool("/bin/sh", {"-c", "printf '%s' \"$1\" >&2; exit 3", "sh", errorOutput}, "done");
}

TEST(RunTool, ExitZeroGivesTheSuccessText) {
    EXPECT_EQ(runTool("/bin/true", {}, "Printing has started again."),
              Outcome::success("Printing has started again."));
}

TEST(RunTool, AToolThatCannotStartGivesTheSystemsDescription) {
    EXPECT_EQ(runTool("/no/such/tool", {"Office"}, "done"),
              Outcome::failed("No such file or directory"));
    EXPECT_EQ(runTool("/tmp", {}, "done"), Outcome::failed("Permission denied"));
    // The path is used as it is, never looked up on PATH.
    EXPECT_EQ(runTool("true", {}, "done"), Outcome::failed("No such file or directory"));
}

TEST(RunTool, AFailureWithoutErrorOutputHasAnEmptyReason) {
    EXPECT_EQ(runTool("/bin/false", {}, "done"), Outcome::failed(""));
}

TEST(RunTool, ErrorOutputDecidesBetweenRefusalAndReason) {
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

TEST(RunTool, FloodsOnEitherOutputDoNotStallTheTool) {
    // Both far beyond a pipe's buffer.
    auto outcome =
        runTool("/bin/sh",
                {"-c", "head -c 1000000 /dev/zero; head -c 300000 /dev/zero | tr '\\0' a >&2;"
                       " exit 1"},
                "done");
    ASSERT_TRUE(outcome.is<Outcome::Failed>());
    EXPECT_EQ(outcome.as<Outcome::Failed>()->reason, std::string(300000, 'a'));
}

TEST(RunTool, ASignalledToolHasFailed) {
    EXPECT_EQ(runTool("/bin/sh", {"-c", "echo gone >&2; kill -9 $$"}, "done"),
              Outcome::failed("gone"));
}

} // namespace
} // namespace tonerwise::Fixes
