// Fixes on an account the print service refuses, carried out through the real
// cups-pk-helper with the real polkitd deciding, on a private system bus, and
// what the private cupsd shows afterwards.
#include "desktop/FixContext.h"
#include "desktop/Fixes.h"
#include "desktop/Permission.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CupsServer.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/PolkitServices.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tonerwise::Fixes {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using harness::AgentAnswer;
using harness::ChildProcess;
using harness::CupsServer;
using harness::Helper;
using harness::PolkitRule;
using harness::PolkitServices;
using harness::QueueFixture;

// An Outcome made in a forked child can only come back through a pipe as text. Expected outcomes
// go through the same function, so the two sides compare as strings.
std::string printed(const Outcome& outcome) {
    std::ostringstream text;
    PrintTo(outcome, &text);
    return text.str();
}

// What lpstat (or another reading tool) says, standard output and error together.
std::string lpstat(const CupsServer& cups, std::vector<std::string> arguments,
                   const char* reader = "lpstat") {
    // The list is taken by value, so putting the tool's name in front leaves the caller's row
    // unchanged.
    arguments.insert(arguments.begin(), reader);
    return harness::runToEnd(arguments, cups.environment()).output;
}

// Reads the child's whole answer; none when it says nothing within the limit.
std::optional<std::string> readAnswer(int fd, std::chrono::milliseconds limit) {
    std::string text;
    // Fixed once, so the limit covers the whole answer: a child that keeps sending small pieces
    // gets no extra time.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        // A failed or interrupted poll counts as no answer too, just like running out of time.
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0)
            return std::nullopt;
        char chunk[512];
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        // The end of the stream marks a whole answer, and it only comes once every write end of
        // the pipe is closed; the caller must therefore close its own copy first. An empty answer
        // is still an answer, distinct from none.
        if (got <= 0)
            return text;
        text.append(chunk, std::size_t(got));
    }
}

struct Applied {
    std::string outcome;
    int questions = 0; // put to the agent
};

// Counts the questions by the lines the agent printed. Without an agent there is nobody to ask, so
// the count is 0.
int questionsPut(ChildProcess* agent) {
    if (!agent)
        return 0;
    // Whatever the agent has printed by now.
    agent->waitForText("\x01", 200ms);
    int count = 0;
    // Each search starts one character past the last match, so "asked a" followed by "asked b"
    // counts 2 and the loop ends at the first miss.
    for (auto at = agent->output().find("asked "); at != std::string::npos;
         at = agent->output().find("asked ", at + 1))
        ++count;
    return count;
}

// What `body` says, run by a forked child: libdbus keeps the first system
// bus it was given for the whole process, so each test's bus is met by a
// process of its own. `beforeStart` is given the child's PID before the body
// runs. The child ends with the test: it is killed when the answer is late.
std::string inAChild(const std::function<std::string()>& body,
                     const std::function<void(pid_t)>& beforeStart = {}) {
    // The first pipe holds the child back until the parent is ready, the second carries its text
    // home. Failures to set up are returned as plain words, which then fail the caller's
    // comparison with a printed outcome.
    int go[2];
    int result[2];
    if (::pipe(go) != 0 || ::pipe(result) != 0)
        return "no pipe";
    pid_t child = ::fork();
    if (child < 0)
        return "no child";
    // The child leaves through _exit, so the test framework's exit handlers and the destructors of
    // servers copied by the fork don't run a second time in it.
    if (child == 0) {
        ::close(go[1]);
        ::close(result[0]);
        char byte = 0;
        // Only a byte from the parent starts the body. If the parent's end closes without one,
        // read gives 0 and the body is skipped.
        std::string text = ::read(go[0], &byte, 1) == 1 ? body() : "not started";
        ::write(result[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(result[1]);
    std::optional<std::string> text;
    try {
        // The child is still blocked on the first pipe here, so whatever is set up for its PID is
        // in place before it can make a request.
        if (beforeStart)
            beforeStart(child);
        ::write(go[1], "g", 1);
        text = readAnswer(result[0], 90s);
    } catch (...) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(go[1]);
        ::close(result[0]);
        // Passed on only after the child is reaped and the pipes are closed, so a failed setup
        // leaves no process waiting.
        throw;
    }
    // A child that answered has closed its end and is exiting, so only a late one is killed. Both
    // are reaped by the waitpid below.
    if (!text)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(go[1]);
    ::close(result[0]);
    return text.value_or("no answer");
}

// The fix carried out by a child that has become nobody; with an answer, the
// test agent is registered for the child before the child starts.
Applied applyAsNobody(const Fix& fix, PolkitServices& polkit, std::optional<AgentAnswer> answer) {
    // Filled in by the second callback, which runs in the parent. Anything the first one stored
    // would stay in the child's copy of memory and be lost.
    ChildProcess* agent = nullptr;
    std::string text = inAChild(
        [&] {
            // The user goes last: once root is given up, the groups can no longer be changed.
            // Setting the real, effective and saved IDs together leaves no way back to root. When
            // a step fails, as it does without root, the fix is not tried.
            bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                           ::setresuid(65534, 65534, 65534) == 0;
            return dropped ? printed(apply(fix)) : std::string("not started");
        },
        [&](pid_t child) {
            if (answer)
                agent = &polkit.agentFor(child, *answer);
        });
    // The child has ended by now, so the questions its fix led to have already been put.
    return {text, questionsPut(agent)};
}

// One case: the queue and jobs to begin with, what polkit decides, what the agent answers, and
// what must be reported and visible afterwards. The rows are filled in by position, so the order
// of the fields matters.
struct Row {
    const char* name;
    Fix fix;
    QueueFixture queue;
    int jobs = 0; // submitted by root, so not this account's own
    std::vector<std::string> jobOptions;
    PolkitRule rule;
    // With none, no agent is registered for the child.
    std::optional<AgentAnswer> answer;
    Outcome expected;
    // lpstat's arguments and a text its answer holds afterwards.
    std::vector<std::string> lpstatArguments;
    // When empty, the tool must print nothing at all; it does not mean that anything will do.
    std::string lpstatSays;
    int questions = 0;
    // Last and with a default, so a row names it only when another tool shows the result, as
    // lpoptions does for the paper.
    const char* reader = "lpstat"; // the tool run with lpstatArguments
};

// The bus address is cleared on both sides of each test, so one left in the environment can't
// point the next test at another bus. The class also hides the namespace of the same name inside
// these tests.
class Permission : public ::testing::Test {
  protected:
    void SetUp() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
};

TEST_F(Permission, ARefusedFixGoesThroughTheHelperAsPolkitDecides) {
    // Being stopped also keeps submitted jobs in the queue, where they can be cancelled or
    // released and then looked for.
    const QueueFixture paused{.name = "Office", .stopped = true};
    const QueueFixture rejecting{.name = "Office", .accepting = false};
    const QueueFixture paper{.name = "Office", .paper = "na_letter_8.5x11in"};
    // The description differs from the make and model, so the last row can tell whether putting
    // the driver back left it alone.
    const QueueFixture withDriver{.name = "Office",
                                  .info = "Office Laser",
                                  .makeAndModel = "Acme Laser 100 - IPP Everywhere"};
    // The kept driver, readable by the account and by the helper.
    const auto folder = harness::makeTemporaryFolder("tonerwise-kept-XXXXXX");
    // The fix runs as nobody, which needs the execute bit on the folder to reach the file inside
    // it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path kept = folder / "Office.ppd";
    // The unnamed stream closes at the end of the statement, so the file is complete before a row
    // uses it.
    std::ofstream(kept) << "*PPD-Adobe: \"4.3\"\n*NickName: \"Acme Laser 100, acme-driver 2.1\"\n"
                           "*cupsFilter: \"*/* 0 -\"\n";
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const std::string disabled = "printer Office disabled";
    // lpstat's own wording, including its two spaces; a changed space would break the match.
    const std::string enabled = "printer Office is idle.  enabled";
    const std::vector<Row> rows{
        {"allowed without a question",
         Fix::resumeQueue("Office"),
         paused,
         0,
         {},
         PolkitRule::allow,
         std::nullopt,
         Outcome::success("Printing has started again."),
         {"-p", "Office"},
         enabled,
         0},
        {"denied",
         Fix::resumeQueue("Office"),
         paused,
         0,
         {},
         PolkitRule::deny,
         std::nullopt,
         Outcome::notPermitted(),
         {"-p", "Office"},
         disabled,
         0},
        {"the password given",
         Fix::resumeQueue("Office"),
         paused,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("Printing has started again."),
         {"-p", "Office"},
         enabled,
         1},
        {"the password refused",
         Fix::resumeQueue("Office"),
         paused,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::no,
         Outcome::notPermitted(),
         {"-p", "Office"},
         disabled,
         1},
        {"the question dismissed",
         Fix::resumeQueue("Office"),
         paused,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::cancel,
         Outcome::cancelled(),
         {"-p", "Office"},
         disabled,
         1},
        {"taking printing again",
         Fix::acceptJobs("Office"),
         rejecting,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("It's taking printing again."),
         {"-a", "Office"},
         "Office accepting requests",
         1},
        {"throwing away someone else's pages, one question for both",
         Fix::cancelJobs("Office"),
         paused,
         2,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("The stuck pages have been thrown away."),
         {"-o", "Office"},
         "",
         1},
        {"throwing away pages, dismissed",
         Fix::cancelJobs("Office"),
         paused,
         2,
         {},
         PolkitRule::ask,
         AgentAnswer::cancel,
         Outcome::cancelled(),
         {"-o", "Office"},
         "Office-1",
         1},
        {"letting held pages go",
         Fix::releaseJobs("Office"),
         paused,
         1,
         {"-H", "hold"},
         PolkitRule::allow,
         std::nullopt,
         Outcome::success("It's printing now."),
         {"-l", "-o", "Office"},
         "Alerts: none",
         0},
        {"letting held pages go, dismissed: asked once for both",
         Fix::releaseJobs("Office"),
         paused,
         2,
         {"-H", "hold"},
         PolkitRule::ask,
         AgentAnswer::cancel,
         Outcome::cancelled(),
         {"-l", "-o", "Office"},
         "job-hold-until-specified",
         1},
        {"deleting a listing",
         Fix::deleteQueue("Office", "Office"),
         paused,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("The duplicate listing for Office is gone. Your printer is untouched."),
         {"-p", "Office"},
         "Invalid destination name",
         1},
        {"a new address",
         Fix::useAddress("Office", "ipp://192.0.2.7/ipp/print"),
         paused,
         0,
         {},
         PolkitRule::allow,
         std::nullopt,
         // The address it had is kept, to put back.
         Outcome::success("Found it. Try printing again.",
                          Fix::restoreAddress("Office", "file:///dev/null")),
         {"-v", "Office"},
         "ipp://192.0.2.7/ipp/print",
         0},
        {"another printer of the same kind",
         Fix{Fix::UseOtherPrinter{.queue = "Office",
                                  .displayName = "Office",
                                  .oldAddress = "192.0.2.99",
                                  .printerName = "Lobby printer",
                                  .uri = "ipp://192.0.2.7/ipp/print"}},
         paused,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("Your printing goes to Lobby printer now. I've kept the old address, "
                          "192.0.2.99, in case you want it back.",
                          Fix::restoreAddress("Office", "file:///dev/null")),
         {"-v", "Office"},
         "ipp://192.0.2.7/ipp/print",
         1},
        {"the old address put back",
         Fix::restoreAddress("Office", "ipp://192.0.2.99/ipp/print"),
         paused,
         0,
         {},
         PolkitRule::allow,
         std::nullopt,
         Outcome::success("It's back at its old address."),
         {"-v", "Office"},
         "ipp://192.0.2.99/ipp/print",
         0},
        {"the paper",
         Fix::usePaper("Office", "iso_a4_210x297mm"),
         paper,
         0,
         {},
         PolkitRule::ask,
         AgentAnswer::yes,
         Outcome::success("Your printer is set up for A4 paper now."),
         {"-p", "Office"},
         "media=iso_a4_210x297mm",
         1,
         "lpoptions"},
        // Only the driver changes: the description stays.
        {"the old printer software put back",
         Fix::restoreDriver("Office", kept.string()),
         withDriver,
         0,
         {},
         PolkitRule::allow,
         std::nullopt,
         Outcome::success("The old printer software is back."),
         {"-l", "-p", "Office"},
         "Description: Office Laser",
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new server for each row, so a queue deleted or changed by one fix is back for the
        // next.
        CupsServer cups({row.queue});
        // Submitted before any child drops its rights, so the jobs belong to another account than
        // the one that runs the fix.
        for (int i = 0; i < row.jobs; ++i)
            cups.submitJob("Office", row.jobOptions);
        PolkitServices polkit(cups, row.rule);
        // The tools need the server's settings and the helper needs the bus's, so both go into one
        // set. It is applied before the fork because the child inherits it.
        auto environment = cups.environment();
        for (auto& entry : polkit.environment().set)
            environment.set.push_back(entry);
        environment.apply();

        auto applied = applyAsNobody(row.fix, polkit, row.answer);
        EXPECT_EQ(applied.outcome, printed(row.expected));
        EXPECT_EQ(applied.questions, row.questions);
        // Read by the parent, which has kept its rights, so the answer shows the service's state
        // and not what nobody may see.
        std::string shown = lpstat(cups, row.lpstatArguments, row.reader);
        // Searching for an empty text succeeds in any output, so "nothing left" needs a comparison
        // of its own.
        if (row.lpstatSays.empty())
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find(row.lpstatSays), std::string::npos) << shown;
    }
    // Left until after the loop, since the last row's fix reads the kept driver from this folder.
    fs::remove_all(folder);
}

// Never ask before trying: the tool goes first, and polkit never hears of a
// fix the print service itself lets this account make.
TEST_F(Permission, AnAccountThePrintServiceAllowsIsNeverAsked) {
    CupsServer cups({{.name = "Office", .stopped = true}});
    // Denying everything makes the success below telling: had the fix gone through the helper, it
    // would have been refused.
    PolkitServices polkit(cups, PolkitRule::deny);
    auto environment = cups.environment();
    for (auto& entry : polkit.environment().set)
        environment.set.push_back(entry);
    environment.apply();
    // libcups keeps what it first saw per thread: a fresh one for the fix.
    auto outcome =
        std::async(std::launch::async, [] { return apply(Fix::resumeQueue("Office")); }).get();
    EXPECT_EQ(outcome, Outcome::success("Printing has started again."));
    EXPECT_NE(lpstat(cups, {"-p", "Office"}).find("enabled"), std::string::npos);
    // No question put to polkit is not enough by itself; the helper must not have been started
    // either.
    EXPECT_EQ(polkit.actionsAsked(), std::vector<std::string>{});
    EXPECT_FALSE(polkit.helperStarted());
}

// A refused tool with no equivalent in the helper keeps its refusal, and says
// that no password would help only where the helper could have asked for one.
TEST_F(Permission, WhatOnlyAToolCanDoSaysSoWhereTheHelperIsThere) {
    // The page need not exist, as the replaced run below never looks at its arguments.
    const std::vector<std::string> testPage{"-d", "Office", "/tmp/page.txt"};
    const std::vector<std::string> resume{"Office"};
    // The same refused tool is tried with and without the helper, so the expected outcome turns on
    // whether the helper is installed. cupsenable does have an equivalent there, as the resume
    // rows above show, but with the helper missing the refusal stands.
    struct Case {
        const char* name;
        Helper helper;
        const char* tool;
        std::vector<std::string> arguments;
        Outcome expected;
    } cases[] = {
        {"the test page, with the helper", Helper::installed, "/usr/bin/lp", testPage,
         Outcome::onlyByTool()},
        {"the test page, without", Helper::missing, "/usr/bin/lp", testPage,
         Outcome::notPermitted()},
        {"starting the queue, without the helper", Helper::missing, "/usr/sbin/cupsenable", resume,
         Outcome::notPermitted()},
        // The firewall's own service decides on it, with a refusal of its own.
        {"the firewall, with the helper",
         Helper::installed,
         "/usr/bin/firewall-cmd",
         {"--zone=public", "--add-service=mdns"},
         Outcome::notPermitted()},
    };
    // Refuses every tool without starting one, so any difference between the outcomes comes from
    // the wrapper around it.
    auto refusing = [](const std::string&, const std::vector<std::string>&, const std::string&) {
        return Outcome::notPermitted();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CupsServer cups({{.name = "Office", .stopped = true}});
        PolkitServices polkit(cups, PolkitRule::allow, c.helper);
        polkit.environment().apply();
        // Only run is replaced; the rest of the context stays as in real use.
        Context refusingTools = live();
        refusingTools.run = refusing;
        // Written from the global namespace, because Permission alone would name the fixture class
        // here.
        auto context = ::tonerwise::Permission::orAsk(refusingTools, Tools::timeLimit);
        // Run in a child because the wrapper may look for the helper on the bus, and each case has
        // a bus of its own.
        EXPECT_EQ(inAChild([&] { return printed(context.run(c.tool, c.arguments, "done")); }),
                  printed(c.expected));
        // Holds for the rows with the helper installed too: finding out that it is there must not
        // launch it.
        EXPECT_FALSE(polkit.helperStarted());
    }
}

} // namespace
} // namespace tonerwise::Fixes
