// The sanitized build's tests are only worth their leak checks if those run:
// LeakSanitizer needs ptrace-like access to the process and detect_leaks on.
#include <cstdint>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace tonerwise {
namespace {

// Hidden from the leak checker's scan of memory, so the block counts as lost.
std::uintptr_t hidden = 0;
constexpr std::uintptr_t mask = 0x5a5a5a5a5a5a5a5a;

TEST(LeakChecking, FindsALostBlock) {
    hidden = reinterpret_cast<std::uintptr_t>(new int[64]) ^ mask;
    bool found = __lsan_do_recoverable_leak_check() != 0;
    delete[] reinterpret_cast<int*>(hidden ^ mask);
    EXPECT_TRUE(found) << "leak checking is off in this build's tests";
}

} // namespace
} // namespace tonerwise
