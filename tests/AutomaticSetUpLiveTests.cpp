// Set-ups made by themselves, with the real programs that make them: a queue
// cups-browsed set up for an IPP Everywhere printer (ippeveprinter announced
// through a private Avahi), and a USB printer ipp-usb holds. Each --dump and
// --check runs in a process namespace of its own, so what runs elsewhere on
// this machine is not seen; everything it started dies with that namespace.
#include "desktop/Fixes.h"
#include "rules/Recording.h"
#include "rules/Rules.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/FreePort.h"
#include "tests/support/LiveRun.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using harness::AvahiNetwork;
using harness::ChildProcess;
using harness::CupsServer;
using harness::freeLoopbackPort;
using testing::combined;
using testing::describe;

// tonerwise with the arguments in a fresh process namespace inside the
// network's, so only the processes started with it are seen; `first` runs
// in the background before it (a shell command, or nothing).
testing::ProgramResult tonerwiseAlone(const AvahiNetwork& network,
                                      const std::vector<std::string>& arguments,
                                      const harness::Environment& environment,
                                      const std::string& first = "") {
    std::string command = first.empty() ? "" : first + " & sleep 1; ";
    command += "exec \"$0\"";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        command += " \"$" + std::to_string(i + 1) + "\"";
    auto argv = network.inside({"unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "sh",
                                "-c", command, testing::tonerwiseBinary()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::runProgram(
        argv[0] == "ip" ? "/usr/sbin/ip" : argv[0],
        {.arguments = {argv.begin() + 1, argv.end()}, .environment = environment, .timeout = 60s});
}

nlohmann::json queueNamed(const nlohmann::json& world, const std::string& name) {
    for (const auto& q : world["queues"])
        if (q["name"] == name)
            return q;
    return nullptr;
}

std::string lpstat(const CupsServer& cups, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "lpstat");
    return harness::runToEnd(arguments, cups.environment()).output;
}

bool eventually(const std::function<bool()>& holds, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// cups-browsed's own settings, with its cache and logs in the folder.
fs::path browsedConfiguration(const fs::path& folder) {
    fs::create_directories(folder / "cache");
    std::ofstream(folder / "cups-browsed.conf") << "BrowseRemoteProtocols dnssd\n"
                                                   "BrowseLocalProtocols none\n"
                                                   "CreateIPPPrinterQueues All\n"
                                                   "CacheDir "
                                                << (folder / "cache").string() << "\nLogDir "
                                                << folder.string() << "\nDebugLogging stderr\n";
    return folder / "cups-browsed.conf";
}

TEST(AutomaticSetUpLive, AQueueCupsBrowsedMadeBreaksWithoutItAndIsSetUpProperly) {
    AvahiNetwork network;
    auto folder = harness::makeTemporaryFolder("tonerwise-browsed-XXXXXX");
    // On this machine's loopback, where cupsd, cups-browsed and lpadmin reach
    // it; announced through the namespace's Avahi.
    const std::string port = std::to_string(freeLoopbackPort());
    fs::create_directories(folder / "spool");
    ChildProcess printer({"ippeveprinter", "-n", "localhost", "-p", port, "-M", "Acme", "-m",
                          "Laser 100", "-f", "image/jpeg,image/pwg-raster", "-d",
                          (folder / "spool").string(), "-k", "Office Printer"},
                         network.environment());
    CupsServer cups({}, "", CupsServer::Access::open, CupsServer::Backends::withDnssd);
    auto environment = combined({cups.environment(), network.environment()});
    auto browsed = std::make_unique<ChildProcess>(
        std::vector<std::string>{"cups-browsed", "-c", browsedConfiguration(folder).string(),
                                 "--autoshutdown=off"},
        environment);
    ASSERT_TRUE(eventually(
        [&] { return lpstat(cups, {"-v"}).find("implicitclass://") != std::string::npos; }, 60s))
        << browsed->output();
    const std::string queue = "Office_Printer";
    EXPECT_EQ(lpstat(cups, {"-v"}), "device for Office_Printer: implicitclass://Office_Printer/\n");
    ASSERT_EQ(harness::runToEnd({"lpadmin", "-d", queue}, cups.environment()).status, 0);

    // With cups-browsed beside it, the queue is not called broken.
    auto running =
        tonerwiseAlone(network, {"--dump"}, environment,
                       "cups-browsed -c " + browsedConfiguration(folder / "second").string() +
                           " --autoshutdown=off 2>/dev/null");
    ASSERT_TRUE(running.exited(0)) << describe(running);
    EXPECT_EQ(nlohmann::json::parse(running.out)["cupsBrowsedRuns"], true) << running.out;

    // Killed, it cannot take its queue away: the queue stays, and breaks.
    ASSERT_EQ(::kill(browsed->pid(), SIGKILL), 0);
    browsed->wait();
    browsed.reset();
    auto dump = tonerwiseAlone(network, {"--dump"}, environment);
    ASSERT_TRUE(dump.exited(0)) << describe(dump);
    auto world = nlohmann::json::parse(dump.out);
    EXPECT_EQ(world["cupsBrowsedRuns"], false) << dump.out;
    auto automatic = queueNamed(world, queue);
    EXPECT_EQ(automatic["deviceURI"], "implicitclass://Office_Printer/");
    EXPECT_TRUE(automatic["makeAndModel"].get<std::string>().starts_with(
        "Acme Laser 100, driverless, cups-filters"))
        << dump.out;
    ASSERT_TRUE(world.contains("announced")) << dump.out;
    EXPECT_EQ(world["announced"][0]["name"], "Office Printer");
    auto check = tonerwiseAlone(network, {"--check"}, environment);
    EXPECT_TRUE(check.out.starts_with("Your printer's automatic set-up stopped working\n"))
        << check.out;
    EXPECT_NE(check.out.find("[ Set up Office Printer ]"), std::string::npos) << check.out;

    // The fix sets the announced printer up as the default, without a driver.
    cups.useInThisProcess();
    network.environment().apply();
    std::string announced = world["announced"][0]["uri"];
    EXPECT_EQ(Fixes::apply(Fix::setUpPrinter("Office Printer", announced)),
              Fixes::Outcome::success("It's set up. Try printing again."));
    EXPECT_EQ(lpstat(cups, {"-d"}), "system default destination: Office_Printer_2\n");
    EXPECT_EQ(lpstat(cups, {"-v", "Office_Printer_2"}),
              "device for Office_Printer_2: " + announced + "\n");
    // Now the automatic queue is the duplicate of the one set up properly.
    check = tonerwiseAlone(network, {"--check"}, environment);
    EXPECT_EQ(check.out.find("automatic set-up"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("This printer is listed twice"), std::string::npos) << check.out;
    fs::remove_all(folder);
}

// ipp-usb runs for real, with its state and log kept in the test's folder.
// With no USB printer on this machine it offers none: the printer it would
// offer stands in as ippeveprinter, announced as ipp-usb announces one (its
// name with " (USB)", at the loopback address, and an _ipp-usb._tcp service).
TEST(AutomaticSetUpLive, AUsbPrinterIppUsbHoldsIsReachedThroughIt) {
    AvahiNetwork network;
    auto folder = harness::makeTemporaryFolder("tonerwise-ipp-usb-XXXXXX");
    fs::create_directories(folder / "state");
    fs::create_directories(folder / "log");
    fs::create_directories(folder / "spool");
    const std::string port = std::to_string(freeLoopbackPort());
    ChildProcess printer({"ippeveprinter", "-n", "localhost", "-p", port, "-M", "Acme", "-m",
                          "Laser 100", "-f", "image/jpeg,image/pwg-raster", "-d",
                          (folder / "spool").string(), "-k", "Acme Laser 100 (USB)"},
                         network.environment());
    network.publish({{"0102", "_ipp-usb._tcp", 0}});
    CupsServer cups({{.name = "Study",
                      .info = "Study Laser",
                      .deviceURI = "usb://Acme/Laser%20100?serial=X123",
                      .isDefault = true,
                      .makeAndModel = "Acme Laser 100, acme-driver 2.1"}},
                    "", CupsServer::Access::open, CupsServer::Backends::withDnssd);
    auto environment = combined({cups.environment(), network.environment()});
    const std::string ippUsb = "mkdir -p /var/ipp-usb /var/log/ipp-usb && mount --bind " +
                               (folder / "state").string() + " /var/ipp-usb && mount --bind " +
                               (folder / "log").string() +
                               " /var/log/ipp-usb && ipp-usb standalone >/dev/null 2>&1";

    nlohmann::json world;
    ASSERT_TRUE(eventually(
        [&] {
            auto dump = tonerwiseAlone(network, {"--dump"}, environment, ippUsb);
            world = dump.exited(0) ? nlohmann::json::parse(dump.out) : nlohmann::json();
            return world.contains("announced");
        },
        60s))
        << world.dump(2);
    EXPECT_EQ(world["ippUsbRuns"], true) << world.dump(2);
    ASSERT_EQ(world["announced"].size(), 1u) << world.dump(2);
    EXPECT_EQ(world["announced"][0]["name"], "Acme Laser 100 (USB)");
    EXPECT_EQ(world["announced"][0]["onThisComputer"], true);
    auto check = tonerwiseAlone(network, {"--check"}, environment, ippUsb);
    EXPECT_TRUE(check.out.starts_with("Your printer is connected another way now\n")) << check.out;
    EXPECT_NE(check.out.find("[ Find it at its new address ]"), std::string::npos) << check.out;

    // Without ipp-usb the same announcement says nothing about the cable.
    auto without = tonerwiseAlone(network, {"--dump"}, environment);
    ASSERT_TRUE(without.exited(0)) << describe(without);
    EXPECT_EQ(nlohmann::json::parse(without.out)["ippUsbRuns"], false) << without.out;
    check = tonerwiseAlone(network, {"--check"}, environment);
    EXPECT_EQ(check.out.find("connected another way"), std::string::npos) << check.out;

    // The finding's own fix asks first (whatever ipp-usb holds is not proven
    // to be the queue's printer), then points the queue at its announcement.
    const auto diagnosis = Rules::diagnose(Recording::decode(world.dump()));
    ASSERT_TRUE(diagnosis.blocking() && diagnosis.blocking()->fix);
    const Fix fix = *diagnosis.blocking()->fix;
    std::string route = world["announced"][0]["uri"];
    EXPECT_EQ(fix, Fix::useRouteOnThisComputer("Study", route));
    EXPECT_TRUE(fix.asksFirst());
    cups.useInThisProcess();
    const std::string cable = lpstat(cups, {"-v", "Study"});
    auto moved = Fixes::apply(fix);
    ASSERT_TRUE(moved.is<Fixes::Outcome::Success>()) << ::testing::PrintToString(moved);
    EXPECT_EQ(moved.as<Fixes::Outcome::Success>()->message, "Found it. Try printing again.");
    EXPECT_EQ(lpstat(cups, {"-v", "Study"}), "device for Study: " + route + "\n");
    // The cable's address is kept, and put back as it was.
    const auto& putBack = moved.as<Fixes::Outcome::Success>()->putBack;
    ASSERT_TRUE(putBack);
    const auto* back = putBack->as<Fix::RestoreAddress>();
    ASSERT_TRUE(back);
    EXPECT_EQ("device for Study: " + back->uri + "\n", cable);
    EXPECT_EQ(Fixes::apply(*putBack), Fixes::Outcome::success("It's back at its old address."));
    EXPECT_EQ(lpstat(cups, {"-v", "Study"}), cable);
    fs::remove_all(folder);
}

} // namespace
} // namespace tonerwise
