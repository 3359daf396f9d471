#include "WorldPrinting.h"
#include "probes/Probe.h"
#include "tests/harness/AvahiNetwork.h"
#include "tests/harness/CupsServer.h"

#include <chrono>
#include <cups/cups.h>
#include <future>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::CupsServer;

// One world collected on a thread of its own, against its own print service
// (libcups keeps the server per thread), all sharing one local network.
std::future<PrinterWorld> collect(const CupsServer& cups, Probe::DiscoveryPolicy policy) {
    return std::async(std::launch::async, [socket = cups.socket().string(), policy] {
        cupsSetServer(socket.c_str());
        return Probe::world(policy);
    });
}

TEST(Probe, WhatDiscoveryRecordsForTheDefaultQueue) {
    CupsServer announced({{.name = "Office",
                           .deviceURI = "dnssd://Office._ipp._tcp.local./?uuid=1",
                           .isDefault = true},
                          {.name = "Other", .deviceURI = "dnssd://Kitchen._ipp._tcp.local./"}});
    CupsServer unannounced(std::vector<harness::QueueFixture>{
        {.name = "Kitchen", .deviceURI = "dnssd://Kitchen%20Jet._ipps._tcp.local./"}});
    CupsServer cable(
        std::vector<harness::QueueFixture>{{.name = "Desk", .deviceURI = "usb://Acme/Laser"}});
    CupsServer none({});
    announced.useInThisProcess(); // HOME for every thread
    harness::AvahiNetwork network;
    network.publish({{"OFFICE", "_ipp._tcp"}, {"Kitchen TV", "_airplay._tcp"}});
    network.environment().apply();

    auto start = std::chrono::steady_clock::now();
    auto byName = collect(announced, Probe::Allowed{});
    auto notSeen = collect(unannounced, Probe::Allowed{});
    auto neighbour = collect(cable, Probe::Allowed{});
    auto noQueues = collect(none, Probe::Allowed{});
    auto offline = collect(announced, Probe::Skip{"--offline"});

    auto skipped = offline.get();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(skipped.discovery, Discovery{NotChecked{"--offline"}});
    ASSERT_EQ(skipped.queues.size(), 2);
    EXPECT_EQ(skipped.queues[0].name, "Office");

    auto world = byName.get();
    EXPECT_EQ(world.discovery, Discovery{SawPrinter{}});
    EXPECT_EQ(world.queues, skipped.queues);
    EXPECT_EQ(world.link, skipped.link);
    EXPECT_EQ(notSeen.get().discovery, Discovery{SawOthersNotPrinter{2}});
    EXPECT_EQ(neighbour.get().discovery,
              Discovery{SawPrinter{}}); // no service name: any printer counts
    auto empty = noQueues.get();
    EXPECT_TRUE(empty.queues.empty());
    EXPECT_EQ(empty.discovery, Discovery{SawPrinter{}});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 4s);
    EXPECT_LT(took, 5s);
}

} // namespace
} // namespace tonerwise
