#include "probes/Abandonable.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;

auto soon() {
    return std::chrono::steady_clock::now() + 10s;
}

// What the work throws before it delivers reaches the caller; what it throws
// afterwards (releasing what it held) does not take the result away.
TEST(Abandonable, AFailureBeforeDeliveringReachesTheCaller) {
    EXPECT_THROW(Abandonable::run([]() -> int { throw std::runtime_error("no memory"); }, soon()),
                 std::runtime_error);
    auto delivered = Abandonable::runDelivering<int>(
        [](const auto& deliver) {
            deliver(7);
            throw std::runtime_error("while freeing");
        },
        soon());
    EXPECT_EQ(delivered, 7);
}

} // namespace
} // namespace tonerwise
