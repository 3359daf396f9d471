// The parts of the service whose behaviour depends on time, with time given.
#include "RateLimit.h"

#include <gtest/gtest.h>

namespace helperservice {
namespace {

using namespace std::chrono_literals;

TEST(RateLimit, RefillsAtTheRateUpToTheBurst) {
    RateLimit limit(6, 2); // one every ten seconds
    RateLimit::Clock::time_point t{};
    EXPECT_TRUE(limit.admit("a", t));
    EXPECT_TRUE(limit.admit("a", t));
    EXPECT_FALSE(limit.admit("a", t));
    EXPECT_FALSE(limit.admit("a", t + 9s));
    EXPECT_TRUE(limit.admit("a", t + 10s));
    // A long pause fills the bucket only up to the burst.
    EXPECT_TRUE(limit.admit("a", t + 1h));
    EXPECT_TRUE(limit.admit("a", t + 1h));
    EXPECT_FALSE(limit.admit("a", t + 1h));
    EXPECT_TRUE(limit.admit("b", t + 1h)) << "each client has a bucket of its own";
}

TEST(RateLimit, ForgetsClientsWhoseBucketIsFullAgain) {
    RateLimit limit(60, 1);
    RateLimit::Clock::time_point t{};
    for (int i = 0; i < 5000; ++i)
        limit.admit("client " + std::to_string(i), t);
    EXPECT_GE(limit.clients(), 1024u);
    // A minute later every bucket is full; newcomers push the old ones out.
    for (int i = 0; i < 5000; ++i)
        limit.admit("newcomer " + std::to_string(i), t + 1min + std::chrono::milliseconds(i));
    EXPECT_LT(limit.clients(), 6000u);
    EXPECT_FALSE(limit.admit("newcomer 4999", t + 1min + 5s)) << "recent clients are remembered";
}

TEST(RateLimit, ARateOfNoneAdmitsEverything) {
    RateLimit limit(0, 1);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(limit.admit("a", {}));
    EXPECT_EQ(limit.clients(), 0u);
}

} // namespace
} // namespace helperservice
