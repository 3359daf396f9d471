#include "tests/support/CupsServer.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tonerwise::harness {
namespace {

Finished lpstat(const CupsServer& cups, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "lpstat");
    return runToEnd(arguments, cups.environment());
}

TEST(CupsServer, ServesTheLaidOutQueuesAndStopsByPid) {
    pid_t pid;
    std::filesystem::path folder;
    {
        CupsServer cups(
            {{.name = "Office", .info = "Office Laser", .stopped = true, .isDefault = true},
             {.name = "Kitchen", .deviceURI = "ipp://127.0.0.1:9/ipp/print"}});
        pid = cups.pid();
        folder = cups.folder();
        EXPECT_EQ(lpstat(cups, {"-d"}).output, "system default destination: Office\n");
        auto devices = lpstat(cups, {"-v"}).output;
        EXPECT_NE(devices.find("device for Kitchen: ipp://127.0.0.1:9/ipp/print"),
                  std::string::npos)
            << devices;

        EXPECT_EQ(cups.submitJob("Office"), 1);
        EXPECT_NE(lpstat(cups, {"-o", "Office"}).output.find("Office-1"), std::string::npos);
    }
    EXPECT_NE(kill(pid, 0), 0) << "cupsd still running";
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(CupsServer, JobsSurviveARestartOffAFakeClock) {
    CupsServer cups({{.name = "Office", .stopped = true}}, "-2d");
    cups.submitJob("Office");
    cups.restart();
    // Two days back, whatever the date format: the job's date is not today's.
    auto jobs = lpstat(cups, {"-o"}).output;
    auto today = runToEnd({"date", "+%a %b %e"}).output;
    today.pop_back();
    EXPECT_NE(jobs.find("Office-1"), std::string::npos) << jobs;
    EXPECT_EQ(jobs.find(today), std::string::npos) << jobs;
}

TEST(CupsServer, EnvironmentIsolatesTheClient) {
    CupsServer cups({});
    auto environment = cups.environment();
    EXPECT_EQ(environment.unset, (std::vector<std::string>{"PRINTER", "LPDEST", "CUPS_USER"}));
    auto home =
        runToEnd({"sh", "-c", "echo $HOME:$CUPS_SERVER:${PRINTER-unset}:${CUPS_USER-unset}"},
                 environment)
            .output;
    EXPECT_EQ(home,
              (cups.folder() / "home").string() + ":" + cups.socket().string() + ":unset:unset\n");
}

// Tests freeze cupsd with SIGSTOP. Left in the group the test was started in,
// it would be woken (SIGHUP, then SIGCONT) as soon as that group is orphaned,
// as it is when whatever started the run exits before the run ends.
TEST(CupsServer, LeadsAProcessGroupOfItsOwn) {
    CupsServer cups({});
    EXPECT_EQ(::getpgid(cups.pid()), cups.pid());
    EXPECT_NE(::getpgid(cups.pid()), ::getpgrp());
}

} // namespace
} // namespace tonerwise::harness
