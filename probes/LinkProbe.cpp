/*
 * Finds the interface that carries internet traffic and describes it as a Link. The two read
 * overloads differ only in how they get the name; both end in describe, which works out kind and
 * VPN independently, so a tunnel can have an unknown kind and still count as an active VPN.
 */
#include "LinkProbe.h"

#include "NetworkConfiguration.h"
#include "RouteLookup.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::LinkProbe {

namespace {

// Tunnel names on any system, then the names Linux VPN clients give theirs
// (WireGuard, Tailscale, NordVPN, Cisco AnyConnect, Proton VPN, generic ones).
constexpr std::array<std::string_view, 11> tunnelPrefixes{
    "utun",      "ppp",      "ipsec",   "tap",    "tun", "wg",
    "tailscale", "nordlynx", "cscotun", "proton", "vpn"};

LinkKind kind(const std::filesystem::path& root, const std::optional<std::string>& name) {
    if (!name)
        return LinkKind::unknown;
    // An interface that isn't found is treated like one of type other, and both end as unknown.
    switch (NetworkConfiguration::interfaceType(root, *name)
                .value_or(NetworkConfiguration::InterfaceType::other)) {
    case NetworkConfiguration::InterfaceType::ieee80211:
        return LinkKind::wifi;
    case NetworkConfiguration::InterfaceType::ethernet:
        return LinkKind::ethernet;
    case NetworkConfiguration::InterfaceType::other:
        break;
    }
    return LinkKind::unknown;
}

bool isTunnel(const std::filesystem::path& root, const std::optional<std::string>& name) {
    if (!name)
        return false;
    // The name is tried before the kernel's files, so "wg0" counts as a tunnel whatever they say.
    // Prefixes match only at the start, which is why "utun" needs an entry besides "tun".
    for (auto prefix : tunnelPrefixes)
        if (name->starts_with(prefix))
            return true;
    return NetworkConfiguration::isTunnel(root, *name);
}

Link describe(const std::filesystem::path& root, const std::optional<std::string>& name) {
    return {.kind = kind(root, name), .vpnActive = isTunnel(root, name)};
}

} // namespace

Link read() {
    auto name = RouteLookup::internetInterface();
    // The route lookup asks the running system, so it is paired with the real root; the route
    // table is read only when the lookup gives no name.
    return describe("/", name ? name : NetworkConfiguration::primaryInterface("/"));
}

Link read(const std::filesystem::path& root) {
    return describe(root, NetworkConfiguration::primaryInterface(root));
}

} // namespace tonerwise::LinkProbe
