#include "probes/Daemons.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

// This very process is among the kernel's own list, under its command name.
TEST(Daemons, FindsARunningProgramByItsCommandName) {
    std::ifstream self("/proc/self/comm");
    std::string name;
    ASSERT_TRUE(std::getline(self, name));
    EXPECT_TRUE(Daemons::running(name));
    EXPECT_FALSE(Daemons::running("tonerwise-none"));
}

TEST(Daemons, ReadsOnlyTheProcessesOfTheFolder) {
    auto folder = harness::makeTemporaryFolder("tonerwise-proc-XXXXXX");
    auto process = [&](const std::string& entry, const std::string& comm) {
        fs::create_directories(folder / entry);
        std::ofstream(folder / entry / "comm") << comm;
    };
    process("self", "ipp-usb\n");    // not a process number
    process("12", "cups-browsed\n"); // as the kernel writes it
    process("13", "ipp-usb-helper\n");
    fs::create_directories(folder / "14"); // ended while listed: no comm
    EXPECT_TRUE(Daemons::running("cups-browsed", folder));
    EXPECT_FALSE(Daemons::running("ipp-usb", folder));
    EXPECT_FALSE(Daemons::running("cups", folder));
    EXPECT_FALSE(Daemons::running("cups-browsed", folder / "none"));
    fs::remove_all(folder);
}

} // namespace
} // namespace tonerwise
