#include "desktop/Fixes.h"
#include "desktop/Workspace.h"
#include "probes/CupsProbe.h"
#include "probes/PrinterAnswer.h"
#include "recordings/WholeFile.h"
#include "tests/support/CupsServer.h"
#include "tests/support/IppPrinter.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <thread>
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

// Whether the fix, run by a child that has become nobody, is refused; the
// child's exit status carries the verdict.
bool refusedToNobody(const Fix& fix) {
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                       ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(!dropped ? 2 : apply(fix) == Outcome::notPermitted() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private cupsd with the queues, and the client environment pointing at it;
// the test page goes into a runtime folder inside the server's folder.
class RealCups : public ::testing::Test {
  protected:
    void serve(std::vector<QueueFixture> queues,
               CupsServer::Backends backends = CupsServer::Backends::installed) {
        cups =
            std::make_unique<CupsServer>(std::move(queues), "", CupsServer::Access::open, backends);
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

// A queue the print service stopped itself when its printer failed a page:
// once the printer takes pages again, starting the queue sends the page that
// waited, and the queue is left idle with nothing waiting.
TEST_F(RealCups, ResumeQueueSendsThePageAQueueStoppedAfterAnErrorHeld) {
    using namespace std::chrono_literals;
    serve({{.name = "Office", .deviceURI = "refusing://office/", .errorPolicy = "stop-printer"}},
          CupsServer::Backends::withRefusing);
    cups->refuse(true);
    cups->submitJob("Office");
    auto until = [](auto holds) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!holds() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return holds();
    };
    ASSERT_TRUE(until([] { return look("Office")->jobsStoppedWithQueue == 1; }));
    ASSERT_EQ(look("Office")->state, QueueState::stopped);

    cups->refuse(false);
    EXPECT_EQ(apply(Fix::resumeQueue("Office")), Outcome::success("Printing has started again."));
    EXPECT_TRUE(until([] {
        auto now = look("Office");
        return now->pendingJobs == 0 && now->state == QueueState::idle;
    }));
    EXPECT_EQ(look("Office")->jobsStoppedWithQueue, 0);
}

// A print service that stopped answering (frozen, its socket still there)
// holds the tool until its limit, then the fix fails with a plain reason.
TEST_F(RealCups, AFrozenPrintServiceFailsTheFixAtTheToolsLimit) {
    using namespace std::chrono_literals;
    serve({{.name = "Office", .stopped = true}});
    ASSERT_EQ(::kill(cups->pid(), SIGSTOP), 0);
    auto started = std::chrono::steady_clock::now();
    auto outcome = Fixes::apply(Fix::resumeQueue("Office"), 1s);
    auto took = std::chrono::steady_clock::now() - started;
    ::kill(cups->pid(), SIGCONT);
    EXPECT_EQ(outcome, Outcome::failed("the print service didn't answer"));
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 10s);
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

TEST_F(RealCups, AcceptJobsTakesPrintingAgain) {
    serve({{.name = "Office", .accepting = false}});
    ASSERT_FALSE(look("Office")->acceptingJobs);
    EXPECT_EQ(apply(Fix::acceptJobs("Office")), Outcome::success("It's taking printing again."));
    EXPECT_TRUE(look("Office")->acceptingJobs);
    cups->submitJob("Office");
}

TEST_F(RealCups, ReleaseJobsLetsEveryHeldJobGo) {
    // Stopped, so released jobs stay in the queue to be counted.
    serve({{.name = "Office", .stopped = true}, {.name = "Other"}});
    cups->submitJob("Office", {"-H", "hold"});
    cups->submitJob("Office", {"-H", "hold"});
    cups->submitJob("Other", {"-H", "hold"});
    ASSERT_EQ(look("Office")->heldJobs, 2);
    EXPECT_EQ(apply(Fix::releaseJobs("Office")), Outcome::success("It's printing now."));
    EXPECT_EQ(look("Office")->heldJobs, 0);
    EXPECT_EQ(look("Office")->pendingJobs, 2);
    EXPECT_EQ(look("Other")->heldJobs, 1);
}

TEST_F(RealCups, ReleaseJobsMayBeRefused) {
    serve({{.name = "Office", .stopped = true}});
    cups->submitJob("Office", {"-H", "hold"});
    EXPECT_TRUE(refusedToNobody(Fix::releaseJobs("Office")));
    EXPECT_EQ(look("Office")->heldJobs, 1);
}

// A queue whose driver fails, on a real IPP printer: set up again without a
// driver, enabled, and the job the old driver stopped really printed.
TEST_F(RealCups, SetUpDriverlessReplacesAFailingDriverAndPrintsWhatWaited) {
    harness::IppPrinter printer;
    // Not straight in /tmp: cupsd runs no driver from a folder anyone may write to.
    auto folder = harness::makeTemporaryFolder("tonerwise-driver-XXXXXX");
    auto driver = folder / "driver";
    std::ofstream(driver) << "#!/bin/sh\necho 'ERROR: something broke' >&2\nexit 1\n";
    fs::permissions(driver, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    serve({{.name = "Office",
            .deviceURI = printer.uri(),
            .makeAndModel = "Acme Laser",
            .filter = "image/jpeg 0 " + driver.string()}});
    auto picture = cups->folder() / "picture.jpg";
    std::ofstream(picture, std::ios::binary) << std::string(
        "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9", 22);
    cups->submitJob("Office", {}, picture);
    auto waitFor = [](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return done();
    };
    ASSERT_TRUE(waitFor([] { return look("Office")->failedJobs == 1; }));

    // The maker's driver is kept in the user's data folder before anything
    // changes, and offered back.
    const auto data = cups->folder() / "data";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto ppd = cups->folder() / "etc/ppd/Office.ppd";
    const std::string maker = WholeFile::read(ppd).value();
    auto outcome = apply(Fix::setUpDriverless("Office"));
    ASSERT_TRUE(outcome.is<Outcome::Success>()) << ::testing::PrintToString(outcome);
    const auto* done = outcome.as<Outcome::Success>();
    EXPECT_EQ(done->message, "It's set up again. I'll send your waiting pages now.");
    ASSERT_TRUE(done->putBack && done->putBack->is<Fix::RestoreDriver>());
    const auto& back = *done->putBack->as<Fix::RestoreDriver>();
    EXPECT_EQ(back.queue, "Office");
    EXPECT_EQ(fs::path(back.file).parent_path(), data / "tonerwise/printer-software");
    EXPECT_EQ(WholeFile::read(back.file), maker);
    EXPECT_EQ(fs::status(back.file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    auto served = PrinterAnswer::driverFile("Office");
    ASSERT_TRUE(served);
    EXPECT_NE(served->find("IPP Everywhere"), std::string::npos);

    fs::remove_all(folder);
    auto now = look("Office");
    EXPECT_EQ(now->deviceURI, printer.uri());
    EXPECT_TRUE(now->acceptingJobs);
    EXPECT_NE(now->state, QueueState::stopped);
    EXPECT_TRUE(waitFor([&] { return printer.printed() == 1; }));
    EXPECT_TRUE(waitFor([] { return look("Office")->pendingJobs == 0; }));

    // And back: the maker's driver is served again.
    EXPECT_EQ(apply(*done->putBack), Outcome::success("The old printer software is back."));
    served = PrinterAnswer::driverFile("Office");
    ASSERT_TRUE(served);
    EXPECT_NE(served->find("*NickName: \"Acme Laser\""), std::string::npos) << *served;
    ::unsetenv("XDG_DATA_HOME");
}

// Without an IPP printer behind it there is nothing to set up without a
// driver: the maker's software page is the way, and the queue is untouched.
TEST_F(RealCups, SetUpDriverlessWithoutAnIppPrinterLeavesTheQueue) {
    serve(
        {{.name = "Office", .makeAndModel = "Acme Laser", .filter = "text/plain 0 /nonexistent"}});
    std::vector<std::string> opened;
    Workspace::setOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    auto outcome = apply(Fix::setUpDriverless("Office"));
    Workspace::setOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{detail::searchAddress("printer driver Linux")}));
    ASSERT_TRUE(outcome.is<Outcome::Success>());
    EXPECT_TRUE(outcome.as<Outcome::Success>()->message.starts_with("I don't recognise the make"));
    EXPECT_EQ(look("Office")->makeAndModel, "Acme Laser");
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
        {Fix::acceptJobs("Nowhere"), "cupsaccept: Operation failed: client-error-not-found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.fix), Outcome::failed(c.reason)) << c.reason;
}

// lpadmin -p sets up a queue it does not find: a queue deleted between the
// check and the press stays deleted, whichever fix changes it.
TEST_F(RealCups, AQueueGoneSinceTheCheckIsNotSetUpAgain) {
    serve({{.name = "Office", .makeAndModel = "Acme Laser 100"}, {.name = "Other"}});
    const fs::path kept = cups->folder() / "kept.ppd";
    std::ofstream(kept) << "*PPD-Adobe: \"4.3\"\n*NickName: \"Acme Laser 100\"\n";
    ASSERT_EQ(apply(Fix::deleteQueue("Office", "Office")).is<Outcome::Success>(), true);
    ASSERT_EQ(look("Office"), std::nullopt);
    const std::string uri = "ipp://192.0.2.7/ipp/print";
    for (const Fix& fix : {
             Fix::useAddress("Office", uri),
             Fix::useRouteOnThisComputer("Office", uri),
             Fix{Fix::UseOtherPrinter{.queue = "Office",
             .displayName = "Office",
             .oldAddress = "192.0.2.99",
             .printerName = "Lobby printer",
             .uri = uri}},
             Fix::restoreAddress("Office", "ipp://192.0.2.99/ipp/print"),
             Fix::restoreDriver("Office", kept.string()),
             Fix::usePaper("Office", "iso_a4_210x297mm"),
         }) {
        EXPECT_EQ(apply(fix), Outcome::failed("Office: no such queue on the print service"))
            << fix.label();
        EXPECT_EQ(look("Office"), std::nullopt) << fix.label();
    }
    EXPECT_NE(look("Other"), std::nullopt);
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
    EXPECT_TRUE(refusedToNobody(Fix::deleteQueue("Office", "Office")));
    EXPECT_NE(look("Office"), std::nullopt);
}

} // namespace
} // namespace tonerwise::Fixes
