// What the link probe needs from the system's network configuration, read from
// the kernel's files: the interface carrying the default IPv4 route of the
// main table, what kind of interface it is and whether it is a tunnel. Every path is taken relative
// to root, so a test can hand over a fake /proc and /sys.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tonerwise::NetworkConfiguration {

enum class InterfaceType { ieee80211, ethernet, other };

// The interface of the lowest-metric default route in proc/net/route (the
// first of equal ones); none without one, or when that route is a reject
// (unreachable) route.
std::optional<std::string> primaryInterface(const std::filesystem::path& root);

// The type of the interface sys/class/net/NAME, or none when there is no such
// interface. Wi-Fi: wireless/ or phy80211 present, or DEVTYPE=wlan in uevent.
// Ethernet: link type 1 on a physical device (veth, bridges and taps have none).
std::optional<InterfaceType> interfaceType(const std::filesystem::path& root,
                                           const std::string& name);

// Whether the kernel says sys/class/net/NAME is a tunnel: tun/tap flags, or a
// point-to-point, IP-in-IP, GRE or header-less (WireGuard) link type; the
// last only without hardware behind it, as a mobile-broadband modem has.
bool isTunnel(const std::filesystem::path& root, const std::string& name);

} // namespace tonerwise::NetworkConfiguration
