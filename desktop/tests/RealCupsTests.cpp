#include "cli/WholeFile.h"
#include "desktop/Fixes.h"
#include "probes/CupsProbe.h"
#include "tests/support/CupsServer.h"
#include "tests/support/OutcomePrinting.h"

#include <filesystem>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace tonerwise::Fixes {
namespace {

namespace fs = std::filesystem;
using harness::CupsServer;
using harness::QueueFixture;

// The queue as the probe reports it now; none when the server has no such queue.
// libcups keeps the server and HOME it first saw per thread, so each look runs
// on a fresh thread of its own.
std::optional<Queue> look(const std::string& name) {
    return std::async(std::launch::async,
                      [&]() -> std::optional<Queue> {
                          for (auto& queue : CupsProbe::readQueues())
                              if (queue.name == name)
                                  return queue;
                          return std::nullopt;
                      })
        .get();
}

// A private cupsd with the queues, and the client environment pointing at it;
// the test page goes into a runtime folder inside the server's folder.
class RealCups : public ::testing::Test {
  protected:
    void serve(std::vector<QueueFixture> queues) {
        cups = std::make_unique<CupsServer>(std::move(queues));
        cups->environment().apply();
        auto runtime = cups->folder() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    std::unique_ptr<CupsServer> cups;
};

TEST_F(RealCups, ResumeQueueStartsAStoppedQueue) {
    serve({{.name = "Office", .stopped = true}});
    ASSERT_EQ(look("Office")->state, QueueState::stopped);
    EXPECT_EQ(apply(Fix::resumeQueue("Office")), Outcome::success("Printing has started again."));
    EXPECT_EQ(look("Office")->state, QueueState::idle);
}

TEST_F(RealCups, CancelJobsLeavesNoActiveJobs) {
    serve({{.name = "Office", .stopped = true}});
    cups->submitJob("Office");
    cups->submitJob("Office");
    ASSERT_EQ(look("Office")->pendingJobs, 2);
    EXPECT_EQ(apply(Fix::cancelJobs("Office")),
              Outcome::success("The stuck pages have been thrown away."));
    EXPECT_EQ(look("Office")->pendingJobs, 0);
}

TEST_F(RealCups, MakeDefaultChangesThisUsersDefault) {
    serve({{.name = "Office", .isDefault = true}, {.name = "Office_2"}});
    EXPECT_EQ(apply(Fix::makeDefault("Office_2", "Office Laser")),
              Outcome::success("Office Laser is now the one your printing goes to."));
    EXPECT_TRUE(look("Office_2")->isDefault);
    EXPECT_FALSE(look("Office")->isDefault);
    EXPECT_TRUE(fs::exists(cups->folder() / "home/.cups/lpoptions"));
}

TEST_F(RealCups, DeleteQueueRemovesOnlyThatQueue) {
    serve({{.name = "Office_Laser"}, {.name = "Office_Laser_1"}});
    EXPECT_EQ(apply(Fix::deleteQueue("Office_Laser_1", "Office Laser (copy)")),
              Outcome::success("The duplicate listing for Office Laser (copy) is gone. Your "
                               "printer is untouched."));
    EXPECT_EQ(look("Office_Laser_1"), std::nullopt);
    EXPECT_NE(look("Office_Laser"), std::nullopt);
}

TEST_F(RealCups, PrintTestPageQueuesTheTestPage) {
    serve({{.name = "Office", .stopped = true}});
    EXPECT_EQ(apply(Fix::printTestPage("Office")), Outcome::success("I've sent a test page."));
    EXPECT_EQ(look("Office")->pendingJobs, 1);
    // The first job's first document, as the server spooled it.
    EXPECT_EQ(WholeFile::read(cups->folder() / "spool/d00001-001"),
              "This is a test page from Tonerwise.\n\nIf you can read this, your printer is "
              "working.\n");
}

TEST_F(RealCups, AMissingQueueFailsWithTheToolsOwnWords) {
    serve({{.name = "Office"}});
    struct Case {
        Fix fix;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {Fix::resumeQueue("Nowhere"), "cupsenable: Operation failed: client-error-not-found"},
        {Fix::cancelJobs("Nowhere"), "cancel: Error - unknown destination \"Nowhere\"."},
        // Quoted in the error output, the digits of a model name are no refusal.
        {Fix::cancelJobs("HP_M401"), "cancel: Error - unknown destination \"HP_M401\"."},
        {Fix::makeDefault("Nowhere", "Nowhere"), "lpoptions: Unknown printer or class."},
        {Fix::deleteQueue("Nowhere", "Nowhere"), "lpadmin: The printer or class does not exist."},
        {Fix::printTestPage("Nowhere"), "lp: Error - The printer or class does not exist."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.fix), Outcome::failed(c.reason)) << c.reason;
}

TEST_F(RealCups, AQueueThisAccountMayNotChangeIsNotPermitted) {
    // The lock refuses sending documents too, so the queue holds no jobs.
    serve({{.name = "Office", .stopped = true, .locked = true}});
    EXPECT_EQ(apply(Fix::resumeQueue("Office")), Outcome::notPermitted());
    EXPECT_EQ(apply(Fix::cancelJobs("Office")), Outcome::notPermitted());
    EXPECT_EQ(look("Office")->state, QueueState::stopped);
}

// Nobody is asked for a password (the tools have no terminal to ask on and
// nothing to read): each tool's own answer to the service comes back.
TEST_F(RealCups, APrintServiceWantingAPasswordGetsNone) {
    cups =
        std::make_unique<CupsServer>(std::vector<QueueFixture>{{.name = "Office", .stopped = true}},
                                     "", CupsServer::Access::passwordOnly);
    cups->environment().apply();
    EXPECT_EQ(apply(Fix::deleteQueue("Office", "Office")), Outcome::notPermitted());
    EXPECT_EQ(apply(Fix::resumeQueue("Office")),
              Outcome::failed("cupsenable: Operation failed: cups-authentication-canceled"));
}

TEST_F(RealCups, AnUnprivilegedUserMayNotDeleteAQueue) {
    serve({{.name = "Office"}});
    // The fix runs in a child that has become nobody; its exit status carries the verdict.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                       ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(!dropped                                                                 ? 2
                : apply(Fix::deleteQueue("Office", "Office")) == Outcome::notPermitted() ? 0
                                                                                         : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(look("Office"), std::nullopt);
}

} // namespace
} // namespace tonerwise::Fixes
