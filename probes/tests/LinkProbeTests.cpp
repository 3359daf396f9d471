#include "probes/LinkProbe.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorldPrinting.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

struct Route {
    std::string interface;
    std::string destination = "00000000";
    std::string flags = "0003"; // up, via a gateway
    int metric = 0;
    std::string mask = "00000000";
};

// What the kernel shows of one interface under /sys/class/net.
struct Interface {
    std::string name;
    std::string type = "1";
    bool physical = false;              // a "device" link to its bus
    std::vector<std::string> marks;     // wireless, phy80211, bridge, tun_flags...
    std::string uevent = "INTERFACE=x"; // DEVTYPE=wlan marks Wi-Fi too
};

class FakeSystem {
  public:
    FakeSystem(const std::vector<Route>& routes, const std::vector<Interface>& interfaces)
        : root_(harness::makeTemporaryFolder("tonerwise-link-XXXXXX")) {
        fs::create_directories(root_ / "proc/net");
        std::ofstream table(root_ / "proc/net/route");
        table << "Iface\tDestination\tGateway "
                 "\tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        for (const auto& r : routes)
            table << r.interface << '\t' << r.destination << "\t0102A8C0\t" << r.flags << "\t0\t0\t"
                  << r.metric << '\t' << r.mask << "\t0\t0\t0\n";
        for (const auto& i : interfaces) {
            auto folder = root_ / "sys/class/net" / i.name;
            fs::create_directories(folder);
            std::ofstream(folder / "type") << i.type << '\n';
            std::ofstream(folder / "uevent") << i.uevent << '\n';
            if (i.physical) {
                fs::create_directories(root_ / "sys/devices/pci0000:00" / i.name);
                fs::create_directory_symlink(root_ / "sys/devices/pci0000:00" / i.name,
                                             folder / "device");
            }
            for (const auto& mark : i.marks)
                fs::create_directories(folder / mark);
        }
    }
    ~FakeSystem() { fs::remove_all(root_); }

    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

const Interface wifiCard{"wlan0", "1", true, {"wireless"}};
const Interface wiredNIC{"eth0", "1", true};
const Interface usbEthernet{"en5", "1", true};

TEST(LinkProbe, KindAndVpnOfThePrimaryInterface) {
    using enum LinkKind;
    struct Case {
        std::string what;
        std::vector<Route> routes;
        std::vector<Interface> interfaces;
        Link expected;
    };
    for (const auto& [what, routes, interfaces, expected] : std::vector<Case>{
             {"Wi-Fi", {{"wlan0"}}, {wifiCard, wiredNIC}, {wifi, false}},
             {"Wi-Fi by phy80211",
              {{"wlp2s0"}},
              {{"wlp2s0", "1", true, {"phy80211"}}},
              {wifi, false}},
             {"Wi-Fi by DEVTYPE",
              {{"wlp3s0"}},
              {{"wlp3s0", "1", true, {}, "DEVTYPE=wlan"}},
              {wifi, false}},
             {"wired NIC", {{"eth0"}}, {wiredNIC, wifiCard}, {ethernet, false}},
             {"USB adapter", {{"en5"}}, {usbEthernet}, {ethernet, false}},
             {"veth", {{"veth0"}}, {{"veth0"}}, {unknown, false}},
             {"bridge", {{"br0"}}, {{"br0", "1", false, {"bridge"}}}, {unknown, false}},
             {"tun", {{"tun0"}}, {{"tun0", "65534", false, {"tun_flags"}}}, {unknown, true}},
             {"tap", {{"tap0"}}, {{"tap0", "1", false, {"tun_flags"}}}, {unknown, true}},
             {"utun, not listed", {{"utun3"}}, {wifiCard}, {unknown, true}},
             {"ppp", {{"ppp0"}}, {{"ppp0", "512"}}, {unknown, true}},
             {"ipsec", {{"ipsec0"}}, {{"ipsec0", "768"}}, {unknown, true}},
             {"prefix is case-sensitive", {{"TUN0"}}, {}, {unknown, false}},
             {"wg0 has no tunnel prefix", {{"wg0"}}, {{"wg0", "65534"}}, {unknown, false}},
             {"lowest metric wins",
              {{.interface = "wlan0", .metric = 600}, {.interface = "eth0", .metric = 100}},
              {wifiCard, wiredNIC},
              {ethernet, false}},
             {"first of equal metrics",
              {{.interface = "wlan0", .metric = 100}, {.interface = "eth0", .metric = 100}},
              {wifiCard, wiredNIC},
              {wifi, false}},
             {"unreachable default wins: none",
              {{.interface = "*", .flags = "0201", .metric = 0},
               {.interface = "eth0", .metric = 100}},
              {wiredNIC},
              {unknown, false}},
             {"unreachable default behind a real one",
              {{.interface = "eth0", .metric = 100},
               {.interface = "*", .flags = "0201", .metric = 200}},
              {wiredNIC},
              {ethernet, false}},
             {"no default route",
              {{.interface = "eth0", .destination = "0002A8C0", .mask = "00FFFFFF"}},
              {wiredNIC},
              {unknown, false}},
             {"default through a tunnel, net route on Wi-Fi",
              {{.interface = "wlan0", .destination = "0000000A", .mask = "000000FF"}, {"tun0"}},
              {wifiCard, {"tun0", "65534"}},
              {unknown, true}},
             {"no routes", {}, {wiredNIC}, {unknown, false}},
         }) {
        FakeSystem system(routes, interfaces);
        EXPECT_EQ(LinkProbe::read(system.root()), expected) << what;
    }
}

TEST(LinkProbe, NothingToReadIsUnknownWithoutVpn) {
    auto empty = harness::makeTemporaryFolder("tonerwise-link-XXXXXX");
    EXPECT_EQ(LinkProbe::read(empty), (Link{LinkKind::unknown, false}));
    fs::remove_all(empty);
}

} // namespace
} // namespace tonerwise
