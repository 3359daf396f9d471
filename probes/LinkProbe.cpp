#include "LinkProbe.h"

#include "NetworkConfiguration.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::LinkProbe {

namespace {

constexpr std::array<std::string_view, 5> tunnelPrefixes{"utun", "ppp", "ipsec", "tap", "tun"};

LinkKind kind(const std::filesystem::path& root, const std::optional<std::string>& name) {
    if (!name)
        return LinkKind::unknown;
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

bool isTunnel(const std::optional<std::string>& name) {
    if (!name)
        return false;
    for (auto prefix : tunnelPrefixes)
        if (name->starts_with(prefix))
            return true;
    return false;
}

} // namespace

Link read(const std::filesystem::path& root) {
    auto name = NetworkConfiguration::primaryInterface(root);
    return {.kind = kind(root, name), .vpnActive = isTunnel(name)};
}

} // namespace tonerwise::LinkProbe
