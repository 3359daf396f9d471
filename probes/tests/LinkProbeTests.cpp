/*
 * Checks how the link kind and the VPN flag follow from the route table and from what sysfs says
 * of the interface. FakeSystem writes both as plain files under a temporary root, which
 * LinkProbe::read takes in place of the real one, so the table of cases needs no special network.
 * The last test instead builds real network namespaces with ip commands and runs a small program
 * inside them, because policy rules and narrower routes show up in the kernel's own lookup and not
 * in the main table's default route.
 */
#include "probes/LinkProbe.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorldPrinting.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

// The defaults describe a usable default route, since destination and mask are all zeros, so
// {"wlan0"} is a complete row. Cases fill the fields by position or by designator, and both depend
// on the order of declaration.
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
    // The type alone does not settle the kind: in the cases below Wi-Fi, wired, veth, bridge and
    // tap interfaces share the value "1".
    std::string type = "1";
    bool physical = false;              // a "device" link to its bus
    std::vector<std::string> marks;     // wireless, phy80211, bridge, tun_flags...
    std::string uevent = "INTERFACE=x"; // DEVTYPE=wlan marks Wi-Fi too
};

// Owns a temporary tree with proc/net/route and sys/class/net, built whole in the constructor and
// removed in the destructor.
class FakeSystem {
  public:
    FakeSystem(const std::vector<Route>& routes, const std::vector<Interface>& interfaces)
        : root_(harness::makeTemporaryFolder("tonerwise-link-XXXXXX")) {
        fs::create_directories(root_ / "proc/net");
        std::ofstream table(root_ / "proc/net/route");
        // The title row is written as the kernel does, so a reader has to skip it and not take
        // "Iface" for an interface.
        table << "Iface\tDestination\tGateway "
                 "\tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        // The gateway column is the same in all rows. Cases can differ in interface, destination,
        // flags, metric and mask.
        for (const auto& r : routes)
            table << r.interface << '\t' << r.destination << "\t0102A8C0\t" << r.flags << "\t0\t0\t"
                  << r.metric << '\t' << r.mask << "\t0\t0\t0\n";
        // Routes and interfaces are written independently, so a route may name an interface that
        // has no folder here. "utun, not listed" relies on this: the name alone has to tell.
        for (const auto& i : interfaces) {
            auto folder = root_ / "sys/class/net" / i.name;
            fs::create_directories(folder);
            std::ofstream(folder / "type") << i.type << '\n';
            std::ofstream(folder / "uevent") << i.uevent << '\n';
            if (i.physical) {
                // The target is created before the link, so a check that follows "device" finds a
                // real folder.
                fs::create_directories(root_ / "sys/devices/pci0000:00" / i.name);
                fs::create_directory_symlink(root_ / "sys/devices/pci0000:00" / i.name,
                                             folder / "device");
            }
            // Marks are empty folders, even "tun_flags", which is a file in the real sysfs. What
            // counts is that the entry exists, not what it holds.
            for (const auto& mark : i.marks)
                fs::create_directories(folder / mark);
        }
    }
    // remove_all deletes symbolic links without following them, and the targets lie under the same
    // root, so nothing is left behind.
    ~FakeSystem() { fs::remove_all(root_); }

    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

// Differs from the wired card by its name and the "wireless" mark. Type and bus link are the same,
// so the mark has to be looked at before a physical interface is called ethernet.
const Interface wifiCard{"wlan0", "1", true, {"wireless"}};
const Interface wiredNIC{"eth0", "1", true};
const Interface usbEthernet{"en5", "1", true};

TEST(LinkProbe, KindAndVpnOfThePrimaryInterface) {
    using enum LinkKind;
    struct Case {
        std::string what;
        std::vector<Route> routes;
        // The interfaces present, which may include ones that carry no route. These must not
        // influence the result.
        std::vector<Interface> interfaces;
        Link expected;
    };
    // Two pairs show the rules. Type 65534 without a bus link is a VPN, but the same type with one
    // is a modem and is not. With metrics 600 and 100 the second row wins, while 100 against 100
    // leaves the first. A winning unreachable default ends the search: no interface is used, even
    // though eth0 has a default at metric 100.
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
             // What Linux VPN clients call their interfaces.
             {"WireGuard", {{"wg0"}}, {{"wg0", "65534"}}, {unknown, true}},
             {"Tailscale", {{"tailscale0"}}, {}, {unknown, true}},
             {"NordLynx", {{"nordlynx"}}, {}, {unknown, true}},
             {"Cisco AnyConnect", {{"cscotun0"}}, {}, {unknown, true}},
             {"Proton VPN", {{"proton0"}}, {}, {unknown, true}},
             {"vpn", {{"vpn0"}}, {}, {unknown, true}},
             // What the kernel says of an interface whose name says nothing.
             {"tun flags",
              {{"corp0"}},
              {{"corp0", "65534", false, {"tun_flags"}}},
              {unknown, true}},
             {"header-less virtual link", {{"office"}}, {{"office", "65534"}}, {unknown, true}},
             {"header-less modem", {{"wwan0"}}, {{"wwan0", "65534", true}}, {unknown, false}},
             {"PPP", {{"dsl0"}}, {{"dsl0", "512"}}, {unknown, true}},
             {"IP in IP", {{"ipip1"}}, {{"ipip1", "768"}}, {unknown, true}},
             {"IPv6 in IPv4", {{"6in4"}}, {{"6in4", "776"}}, {unknown, true}},
             {"GRE", {{"gre1"}}, {{"gre1", "778"}}, {unknown, true}},
             {"GRE over IPv6", {{"ip6gre1"}}, {{"ip6gre1", "823"}}, {unknown, true}},
             {"loopback", {{"lo"}}, {{"lo", "772"}}, {unknown, false}},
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
        // Built anew for each case and removed at the end of the iteration, so no interface
        // carries over into the next one.
        FakeSystem system(routes, interfaces);
        EXPECT_EQ(LinkProbe::read(system.root()), expected) << what;
    }
}

// Here the files themselves are missing, unlike "no routes" above, where the table exists with its
// title row. Both have to give the same quiet result.
TEST(LinkProbe, NothingToReadIsUnknownWithoutVpn) {
    auto empty = harness::makeTemporaryFolder("tonerwise-link-XXXXXX");
    EXPECT_EQ(LinkProbe::read(empty), (Link{LinkKind::unknown, false}));
    fs::remove_all(empty);
}

// Real namespaces, set up as VPN clients leave them. The probe runs inside
// and prints the route lookup's interface, the main table's default route's,
// the kind and the VPN.
TEST(LinkProbe, TheKernelsRouteToTheInternet) {
    using Commands = std::vector<std::vector<std::string>>;
    // A home network on a veth pair: 10.0.0.2, its router at 10.0.0.1.
    const Commands home{
        {"ip", "link", "add", "veth0", "type", "veth", "peer", "name", "veth1"},
        {"ip", "link", "set", "veth0", "up"},
        {"ip", "link", "set", "veth1", "up"},
        {"ip", "address", "add", "10.0.0.2/24", "dev", "veth0"},
        {"ip", "route", "add", "default", "via", "10.0.0.1", "dev", "veth0"},
    };
    // The interface has to exist and be up before routes can point at it, so this group comes
    // before the route commands in each case. The /32 address covers a single host, so other
    // traffic enters the tunnel just through routes added later.
    auto tunnel = [](const std::string& name) {
        return Commands{{"ip", "tuntap", "add", "dev", name, "mode", "tun"},
                        {"ip", "link", "set", name, "up"},
                        {"ip", "address", "add", "10.9.0.2/32", "dev", name}};
    };
    struct Case {
        std::string what;
        // Groups run in the order given, and so do the commands within each.
        std::vector<Commands> setUp;
        // The expected output: lookup interface, main table's default interface, kind, VPN. The
        // first two differ when a tunnel takes the traffic without replacing the default route.
        std::string seen;
    };
    for (const auto& [what, setUp, seen] : std::vector<Case>{
             // wg-quick: everything through a table of its own, chosen by a
             // policy rule; the main table's default still names the home link.
             {"WireGuard-style policy route",
              {home,
               tunnel("wg0"),
               {{"ip", "route", "add", "default", "dev", "wg0", "table", "51820"},
                {"ip", "rule", "add", "not", "fwmark", "51820", "table", "51820"},
                {"ip", "rule", "add", "table", "main", "suppress_prefixlength", "0"}}},
              "wg0 veth0 unknown vpn"},
             // OpenVPN's redirect-gateway: two half routes, more specific than
             // the default; a name that says nothing, so the kernel's tun
             // flags tell.
             {"OpenVPN half routes",
              {home,
               tunnel("corp0"),
               {{"ip", "route", "add", "0.0.0.0/1", "dev", "corp0"},
                {"ip", "route", "add", "128.0.0.0/1", "dev", "corp0"}}},
              "corp0 veth0 unknown vpn"},
             {"VPN for the office's addresses only",
              {home, tunnel("tun0"), {{"ip", "route", "add", "10.8.0.0/16", "dev", "tun0"}}},
              "veth0 veth0 unknown no-vpn"},
             {"plain default route", {home}, "veth0 veth0 unknown no-vpn"},
             {"no route at all", {}, "- - unknown no-vpn"},
         }) {
        SCOPED_TRACE(what);
        // A new namespace per case, so names such as veth0 can be used again and the machine's own
        // routes stay out of the result.
        harness::NetworkNamespace place;
        for (const auto& commands : setUp)
            for (const auto& command : commands)
                place.run(command);
        // The program has to be run inside the namespace, because the route lookup and /sys answer
        // for the process that asks.
        auto inside = harness::runToEnd(place.inside({TONERWISE_LINK_PROBE_INSIDE}));
        // The status is checked as well as the output, so a helper that prints its line and then
        // fails does not pass.
        EXPECT_EQ(inside.status, 0);
        EXPECT_EQ(inside.output, seen + "\n");
    }
}

} // namespace
} // namespace tonerwise
