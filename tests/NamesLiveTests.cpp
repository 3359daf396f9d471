// A printer's ".local" name as this computer's resolver and Avahi find it:
// a private Avahi (in a network namespace with only its loopback) announcing
// the name, ippeveprinter answering at its address, a private cupsd with a
// queue at the name, and /etc/nsswitch.conf and /run replaced by files of the
// test's own inside the program's own mount namespace, so the machine's are
// never touched and nss-mdns reaches only the private Avahi. The machine's
// name server is never reached: the namespace has no route out.
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/LiveRun.h"
#include "tests/support/RunProgram.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AvahiNetwork;
using harness::ChildProcess;
using harness::CupsServer;
using nlohmann::json;
using testing::describe;
using testing::ProgramResult;

constexpr const char* hostName = "tonerwise-printer.local";
constexpr const char* port = "8633";
// The hosts line a system without nss-mdns has, and the one libnss-mdns's
// package writes.
constexpr const char* withoutMdns = "hosts: files dns\n";
constexpr const char* withMdns = "hosts: files mdns4_minimal [NOTFOUND=return] dns\n";

// tonerwise inside the network's namespace, seeing `nsswitch` as
// /etc/nsswitch.conf and the private Avahi's /run as /run.
ProgramResult resolvingWith(const AvahiNetwork& network, const std::filesystem::path& nsswitch,
                            std::vector<std::string> arguments,
                            const harness::Environment& environment) {
    std::vector<std::string> argv = network.inside(
        {"/bin/sh", "-c",
         "mount --bind \"$1\" /run && mount --bind \"$2\" /etc/nsswitch.conf && shift 2 && "
         "exec \"$@\"",
         "sh", network.runFolder().string(), nsswitch.string(), testing::tonerwiseBinary()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::runProgram(
        "/usr/sbin/ip", {.arguments = {argv.begin() + 1, argv.end()}, .environment = environment});
}

// ippeveprinter in the namespace, once it takes connections on its port.
std::unique_ptr<ChildProcess> startPrinter(const AvahiNetwork& network,
                                           const std::filesystem::path& spool) {
    auto printer = std::make_unique<ChildProcess>(
        network.inside({"ippeveprinter", "-M", "Acme", "-m", "Laser 100", "-f",
                        "image/jpeg,image/pwg-raster", "-d", spool.string(), "-k", "-p", port,
                        "Office Laser"}),
        network.environment());
    for (int tries = 0; harness::runToEnd(network.inside(
                                              {"bash", "-c",
                                               std::string("exec 3<>/dev/tcp/127.0.0.1/") + port}))
                            .status != 0;
         ++tries) {
        if (tries == 100 || !printer->running())
            throw std::runtime_error("ippeveprinter did not start: " + printer->output());
        std::this_thread::sleep_for(100ms);
    }
    return printer;
}

json field(const json& object, const char* key) {
    return object.contains(key) ? object[key] : json();
}

class NamesLive : public ::testing::Test {
  protected:
    NamesLive() {
        std::filesystem::create_directories(cups.folder() / "spool-printer");
        network.publishAddress(hostName, "127.0.0.1");
        printer = startPrinter(network, cups.folder() / "spool-printer");
        std::ofstream(without) << withoutMdns;
        std::ofstream(with) << withMdns;
    }

    static std::string uri(const char* host) {
        return std::string("ipp://") + host + ":" + port + "/ipp/print";
    }

    CupsServer cups{{{.name = "Office",
                      .info = "Office Laser",
                      .deviceURI = uri(hostName),
                      .isDefault = true,
                      .makeAndModel = "Acme Laser 100"}}};
    AvahiNetwork network;
    harness::Environment environment =
        testing::combined({cups.environment(), network.environment()});
    std::unique_ptr<ChildProcess> printer;
    std::filesystem::path without = cups.folder() / "nsswitch-without-mdns.conf";
    std::filesystem::path with = cups.folder() / "nsswitch-with-mdns.conf";
};

// Without nss-mdns the name gives no address, so nothing answers at it;
// Avahi finds it all the same. With it, the same name resolves and the
// printer answers there.
TEST_F(NamesLive, TheResolverAndAvahiAreAskedTheSameName) {
    struct Case {
        const std::filesystem::path& nsswitch;
        json nameResolves;
        json deviceFound;
    };
    for (const auto& [nsswitch, nameResolves, deviceFound] : std::initializer_list<Case>{
             // The name server cannot be reached (no route out): a temporary
             // failure, after which nothing is known of the address.
             {without, false, nullptr},
             {with, true, true},
         }) {
        auto dump = resolvingWith(network, nsswitch, {"--dump"}, environment);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        auto world = json::parse(dump.out);
        const json& queue = world["queues"][0];
        EXPECT_EQ(queue["deviceURI"], uri(hostName));
        EXPECT_EQ(field(queue, "nameResolves"), nameResolves) << nsswitch;
        EXPECT_EQ(field(queue, "nameFoundByAvahi"), true) << nsswitch;
        EXPECT_EQ(field(queue, "deviceFound"), deviceFound) << nsswitch;
        // This machine's own os-release: Debian's.
        EXPECT_EQ(field(world, "distribution"), json::array({"debian"})) << nsswitch;
    }

    // Asked for no browse, nothing about the name is asked or written.
    auto offline = resolvingWith(network, without, {"--dump", "--offline"}, environment);
    ASSERT_TRUE(offline.exited(0)) << describe(offline);
    auto world = json::parse(offline.out);
    EXPECT_FALSE(world["queues"][0].contains("nameResolves")) << offline.out;
    EXPECT_FALSE(world["queues"][0].contains("nameFoundByAvahi")) << offline.out;
    EXPECT_FALSE(world.contains("distribution")) << offline.out;
}

TEST_F(NamesLive, TheCheckNamesTheMissingPieceOnlyWhereItIsMissing) {
    auto check = resolvingWith(network, without, {"--check"}, environment);
    ASSERT_TRUE(check.exited(0)) << describe(check);
    EXPECT_NE(check.out.find("This computer can't find your printer by its name\n"
                             "  Your printer is on the network, but this computer is missing a "
                             "small piece that finds printers by name.\n"
                             "  [ Add the missing piece ]\n"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("isn't answering"), std::string::npos) << check.out;

    check = resolvingWith(network, with, {"--check"}, environment);
    ASSERT_TRUE(check.exited(0)) << describe(check);
    EXPECT_EQ(check.out.find("by its name"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("isn't answering"), std::string::npos) << check.out;
}

// A name nobody announces is found neither way, and within the lookups'
// time: the printer is not answering, and no piece is said to be missing.
TEST_F(NamesLive, ANameNobodyAnnouncesIsFoundNeitherWay) {
    CupsServer elsewhere({{.name = "Office",
                           .info = "Office Laser",
                           .deviceURI = uri("nobody-here.local"),
                           .isDefault = true,
                           .makeAndModel = "Acme Laser 100"}});
    auto environmentElsewhere = testing::combined({elsewhere.environment(), network.environment()});
    for (const auto& nsswitch : {without, with}) {
        auto dump = resolvingWith(network, nsswitch, {"--dump"}, environmentElsewhere);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        const json queue = json::parse(dump.out)["queues"][0];
        EXPECT_EQ(field(queue, "nameResolves"), false) << nsswitch;
        EXPECT_EQ(field(queue, "nameFoundByAvahi"), false) << nsswitch;
    }
    auto check = resolvingWith(network, without, {"--check"}, environmentElsewhere);
    EXPECT_EQ(check.out.find("by its name"), std::string::npos) << check.out;
}

} // namespace
} // namespace tonerwise
