/*
 * Publishes one service in a real AvahiNetwork, then checks from inside its namespace that
 * loopback is the only link and that browsing finds the service. Once the block ends, the
 * namespace must be gone.
 */
#include "tests/support/AvahiNetwork.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tonerwise::harness {
namespace {

TEST(AvahiNetwork, PublishesInsideItsOwnNamespaceAndCleansUp) {
    // Kept outside the block because the last check needs the name after the network is destroyed.
    std::string nsName;
    {
        AvahiNetwork network;
        nsName = network.networkNamespace().name();
        EXPECT_EQ(network.publish({{"Office Laser", "_ipp._tcp"}}),
                  std::vector<std::string>{"Office Laser"});
        // Only loopback exists in there.
        auto links = runToEnd(network.inside({"ip", "-o", "link"})).output;
        EXPECT_NE(links.find(": lo:"), std::string::npos) << links;
        // `ip -o` writes one line per link, so a first newline that is also the last character
        // means exactly one link.
        EXPECT_EQ(links.find('\n'), links.size() - 1) << links;
        auto seen = runToEnd(network.inside({"avahi-browse", "-t", "-p", "_ipp._tcp"}),
                             network.environment());
        EXPECT_NE(seen.output.find("Office"), std::string::npos) << seen.output;
    }
    EXPECT_FALSE(std::filesystem::exists("/run/netns/" + nsName));
}

} // namespace
} // namespace tonerwise::harness
