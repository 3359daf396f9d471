#include "probes/Probe.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/WorldPrinting.h"

#include <chrono>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::QueueFixture;

// One print service per test and one local network where "OFFICE" announces
// itself as a printer and "Kitchen TV" as something else.
class WorldCollection : public ::testing::Test {
  protected:
    PrinterWorld collect(std::vector<QueueFixture> queues, const Probe::DiscoveryPolicy& policy) {
        cups_ = std::make_unique<harness::CupsServer>(std::move(queues));
        cups_->useInThisProcess();
        network_.environment().apply();
        network_.publish({{"OFFICE", "_ipp._tcp"}, {"Kitchen TV", "_airplay._tcp"}});
        auto start = std::chrono::steady_clock::now();
        auto world = Probe::world(policy);
        took_ = std::chrono::steady_clock::now() - start;
        return world;
    }

    std::chrono::steady_clock::duration took_{};

  private:
    harness::AvahiNetwork network_;
    std::unique_ptr<harness::CupsServer> cups_;
};

const std::vector<QueueFixture> office{
    {.name = "Office", .deviceURI = "dnssd://Office._ipp._tcp.local./?uuid=1", .isDefault = true},
    {.name = "Other", .deviceURI = "dnssd://Kitchen._ipp._tcp.local./"},
};

// Bounds in these tests leave room for a loaded machine: a browse lasts 4 s.
TEST_F(WorldCollection, SkippedDiscoveryIsNotCheckedAndReturnsAtOnce) {
    auto world = collect(office, Probe::Skip{"--offline"});
    EXPECT_LT(took_, 3s);
    EXPECT_EQ(world.discovery, Discovery{NotChecked{"--offline"}});
    ASSERT_EQ(world.queues.size(), 2);
    EXPECT_EQ(world.queues[0].name, "Office");
}

TEST_F(WorldCollection, TheDefaultQueuesServiceSeen) {
    auto world = collect(office, Probe::Allowed{});
    EXPECT_EQ(world.discovery, Discovery{SawPrinter{}});
    EXPECT_EQ(world.queues.size(), 2);
    EXPECT_GE(took_, 4s);
    EXPECT_LT(took_, 10s);
}

// The default queue is the target even when another sorts before it.
TEST_F(WorldCollection, TheDefaultQueueIsTheTargetWhereverItSorts) {
    auto world = collect({{.name = "Annex", .deviceURI = "dnssd://Annex._ipp._tcp.local./"},
                          {.name = "Office",
                           .deviceURI = "dnssd://Office._ipp._tcp.local./?uuid=1",
                           .isDefault = true}},
                         Probe::Allowed{});
    ASSERT_EQ(world.queues.size(), 2);
    ASSERT_EQ(world.queues[0].name, "Annex");
    EXPECT_EQ(world.discovery, Discovery{SawPrinter{}});
}

TEST_F(WorldCollection, TheDefaultQueuesServiceNotSeenCountsEverything) {
    auto world =
        collect({{.name = "Kitchen", .deviceURI = "dnssd://Kitchen%20Jet._ipps._tcp.local./"}},
                Probe::Allowed{});
    EXPECT_EQ(world.discovery, Discovery{SawOthersNotPrinter{2}});
}

// Without a service name (a printer on a cable, or none at all) any printer
// announced counts.
TEST_F(WorldCollection, NoServiceNameAndAPrinterAnnounced) {
    EXPECT_EQ(
        collect({{.name = "Desk", .deviceURI = "usb://Acme/Laser"}}, Probe::Allowed{}).discovery,
        Discovery{SawPrinter{}});
}

TEST_F(WorldCollection, NoQueuesAndAPrinterAnnounced) {
    auto world = collect({}, Probe::Allowed{});
    EXPECT_TRUE(world.queues.empty());
    EXPECT_EQ(world.discovery, Discovery{SawPrinter{}});
}

} // namespace
} // namespace tonerwise
