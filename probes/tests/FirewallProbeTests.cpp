/*
 * Tests that ufw's state and its stance on multicast DNS are read from its configuration files
 * alone. Each row rewrites the same four files in a temporary folder and compares the verdict. The
 * base rules come from the machine's own /etc/ufw/before.rules, so ufw has to be installed for the
 * test to pass.
 */
#include "probes/FirewallProbe.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

// ufw's files as a case writes them, beside the installed package's own
// before.rules, whose multicast DNS line is what lets announcements in.
TEST(FirewallProbe, ReadsUfwFromItsFiles) {
    auto folder = harness::makeTemporaryFolder("tonerwise-ufw-XXXXXX");
    FirewallProbe::UfwFiles files{
        folder / "ufw.conf", folder / "ufw", {folder / "before.rules", folder / "user.rules"}};
    std::string installed;
    {
        std::ifstream in("/etc/ufw/before.rules");
        installed.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(installed.find("--dport 5353 -j ACCEPT"), std::string::npos);
    std::string withoutMdns = installed;
    // Replacing zero characters inserts "# " in front of the rule, which turns it into a comment
    // and leaves the rest of the file as installed.
    withoutMdns.replace(withoutMdns.find("-A ufw-before-input -p udp -d 224.0.0.251"), 0, "# ");

    struct Case {
        const char* conf;
        const char* defaults;
        std::string before;
        const char* user;
        std::optional<Firewall> expected;
    };
    const Firewall blocks{FirewallKind::ufw, false, ""};
    const Firewall allows{FirewallKind::ufw, true, ""};
    // A firewall that is not enabled gives no verdict, whatever the rules say. Once enabled, a
    // DROP policy blocks unless an input rule accepts port 5353; a DROP rule or one in the output
    // chain does not count. An ACCEPT policy needs no rule.
    for (const auto& c : std::vector<Case>{
             {"ENABLED=no\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", withoutMdns, "", std::nullopt},
             {"", "", withoutMdns, "", std::nullopt},
             {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", installed, "", allows},
             {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", withoutMdns, "", blocks},
             {"# ENABLED=no\nENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", withoutMdns,
              "-A ufw-user-input -p udp --dport 5353 -j ACCEPT\n", allows},
             {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", withoutMdns,
              "-A ufw-user-input -p udp --dport 5353 -j DROP\n", blocks},
             {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", withoutMdns,
              "-A ufw-user-output -p udp --dport 5353 -j ACCEPT\n", blocks},
             {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"ACCEPT\"\n", withoutMdns, "", allows},
         }) {
        // Opening a stream this way empties the file first, so nothing of the previous row
        // remains.
        std::ofstream(files.conf) << c.conf;
        std::ofstream(files.defaults) << c.defaults;
        std::ofstream(files.rules[0]) << c.before;
        std::ofstream(files.rules[1]) << c.user;
        EXPECT_EQ(FirewallProbe::ufw(files), c.expected) << c.conf << c.defaults << c.user;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tonerwise
