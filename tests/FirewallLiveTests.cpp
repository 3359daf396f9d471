// What firewalld lets in, read by the real binary from a real firewalld (in a
// network namespace of the test's own, on its private system bus), and the
// fix read back from firewalld, its rules and its permanent settings.
#include "desktop/Fixes.h"
#include "recordings/WholeFile.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/Firewalld.h"
#include "tests/support/LiveRun.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using harness::Firewalld;
using nlohmann::json;
using testing::describe;

// A printer set up by its announcement, which nobody announces here: nothing
// answers at all.
std::vector<harness::QueueFixture> office() {
    return {{.name = "Office",
             .info = "Office Laser",
             .deviceURI = "dnssd://Office%20Laser._ipp._tcp.local./?uuid=1",
             .isDefault = true,
             .makeAndModel = "Acme Laser 100"}};
}

json firewallIn(const testing::ProgramResult& dump) {
    auto world = json::parse(dump.out);
    return world.contains("firewall") ? world["firewall"] : json();
}

TEST(FirewallLive, TheZoneOfTheDefaultRoutesInterfaceDecides) {
    harness::CupsServer cups(office());
    harness::AvahiNetwork network;
    Firewalld firewall(network);
    auto environment = testing::combined({cups.environment(), network.environment()});
    const std::string onRoute = std::string("--change-interface=") + Firewalld::routeInterface;
    struct Case {
        std::vector<std::string> command; // firewall-cmd, before the dump
        json expected;
    };
    for (const auto& [command, expected] : std::initializer_list<Case>{
             {{}, {{"kind", "firewalld"}, {"allowsDiscovery", false}, {"zone", "public"}}},
             {{"--zone=home", onRoute},
              {{"kind", "firewalld"}, {"allowsDiscovery", true}, {"zone", "home"}}},
             {{"--zone=home", "--remove-service=mdns"},
              {{"kind", "firewalld"}, {"allowsDiscovery", false}, {"zone", "home"}}},
             {{"--zone=home", "--add-port=5353/udp"},
              {{"kind", "firewalld"}, {"allowsDiscovery", true}, {"zone", "home"}}},
             {{"--zone=drop", onRoute},
              {{"kind", "firewalld"}, {"allowsDiscovery", false}, {"zone", "drop"}}},
             {{"--zone=trusted", onRoute},
              {{"kind", "firewalld"}, {"allowsDiscovery", true}, {"zone", "trusted"}}},
         }) {
        if (!command.empty())
            ASSERT_EQ(firewall.command(command).status, 0) << command.back();
        auto dump = testing::tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        EXPECT_EQ(firewallIn(dump), expected) << (command.empty() ? "" : command.back());
    }
    // Stopped, it is not there to ask (and this machine's ufw is off).
    firewall.stop();
    auto dump = testing::tonerwiseInside(network.networkNamespace(), {"--dump"}, environment);
    ASSERT_TRUE(dump.exited(0)) << describe(dump);
    EXPECT_EQ(firewallIn(dump), json());
}

TEST(FirewallLive, LettingPrintersBeSeenOpensTheZoneNowAndAfterARestart) {
    // With a dnssd backend, so that the queue is not stopped for the want of one.
    harness::CupsServer cups(office(), {}, harness::CupsServer::Access::open,
                             harness::CupsServer::Backends::withDnssd);
    harness::AvahiNetwork network;
    Firewalld firewall(network);
    auto environment = testing::combined({cups.environment(), network.environment()});

    auto check = testing::tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    ASSERT_TRUE(check.exited(0)) << describe(check);
    EXPECT_EQ(check.out.find("This computer's firewall is hiding your printer\n"
                             "  It's set to ignore the messages printers send to say they're "
                             "there.\n"),
              0u)
        << check.out;
    EXPECT_NE(check.out.find("[ Let printers be seen ]"), std::string::npos) << check.out;

    network.environment().apply();
    EXPECT_EQ(Fixes::apply(Fix::allowDiscovery("public")),
              Fixes::Outcome::success("Your firewall lets printers be seen now."));
    EXPECT_EQ(firewall.command({"--zone=public", "--query-service=mdns"}).output, "yes\n");
    EXPECT_EQ(firewall.command({"--permanent", "--zone=public", "--query-service=mdns"}).output,
              "yes\n");
    EXPECT_NE(WholeFile::read(firewall.permanentZone("public"))
                  .value_or("")
                  .find("<service name=\"mdns\"/>"),
              std::string::npos);
    EXPECT_NE(firewall.ruleset().find("udp dport 5353"), std::string::npos);
    // What lasts: firewalld reads its permanent settings afresh.
    ASSERT_EQ(firewall.command({"--reload"}).status, 0);
    EXPECT_EQ(firewall.command({"--zone=public", "--query-service=mdns"}).output, "yes\n");

    check = testing::tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    EXPECT_EQ(check.out.find("firewall is hiding"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("I can't see anything on your network"), std::string::npos)
        << check.out;
}

} // namespace
} // namespace tonerwise
