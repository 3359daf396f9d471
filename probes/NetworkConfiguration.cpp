/*
 * Reads routes and interface properties from the kernel's text files under a given root.
 * primaryInterface yields a name from the route table, and interfaceType and isTunnel each look
 * that name up under sys/class/net without relying on each other. Files that are missing or can't
 * be read lead to none, other or false, because the file checks use the overloads that report
 * errors without throwing.
 */
#include "NetworkConfiguration.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <linux/if_arp.h>
#include <sstream>
#include <vector>

namespace tonerwise::NetworkConfiguration {

namespace {

constexpr std::uint32_t rejectFlag = 0x0200; // RTF_REJECT

// The whole text must be hexadecimal and fit in 32 bits. An empty text, a "0x" prefix or trailing
// characters give none.
std::optional<std::uint32_t> hex(const std::string& text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> decimal(const std::string& text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Gives an empty string when the file is missing, which decimal then turns into none.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool declaresWlan(const std::filesystem::path& uevent) {
    std::ifstream in(uevent);
    for (std::string line; std::getline(in, line);)
        if (line == "DEVTYPE=wlan")
            return true;
    return false;
}

} // namespace

std::optional<std::string> primaryInterface(const std::filesystem::path& root) {
    std::ifstream table(root / "proc/net/route");
    std::string line;
    std::getline(table, line); // column headings
    struct Route {
        std::string interface;
        std::uint32_t flags;
        std::uint32_t metric;
    };
    std::optional<Route> best;
    while (std::getline(table, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        std::istringstream fields(line);
        // A line such as "eth0 00000000 0101A8C0 0003 0 0 100 00000000" fills f[0] with the
        // interface, f[3] with the flags, f[6] with the metric and f[7] with the mask. On a
        // shorter line the remaining fields stay empty.
        std::vector<std::string> f(8);
        for (auto& field : f)
            fields >> field;
        auto destination = hex(f[1]), flags = hex(f[3]), mask = hex(f[7]);
        auto metric = decimal(f[6]);
        // A default route has both destination and mask zero. Fields that don't parse, empty ones
        // included, rule the line out.
        if (!destination || !flags || !mask || !metric || *destination != 0 || *mask != 0)
            continue;
        // Strictly less, so the first of several routes with the same metric stays.
        if (!best || *metric < best->metric)
            best = Route{f[0], *flags, *metric};
    }
    // The reject flag is tested on the winner and not while choosing. A reject route of metric 50
    // beside eth0 at 100 gives none, since the kernel would refuse the traffic and not go on to
    // eth0.
    if (!best || (best->flags & rejectFlag) || best->interface.empty() || best->interface == "*")
        return std::nullopt;
    return best->interface;
}

std::optional<InterfaceType> interfaceType(const std::filesystem::path& root,
                                           const std::string& name) {
    auto device = root / "sys/class/net" / name;
    std::error_code error;
    if (!std::filesystem::is_directory(device, error))
        return std::nullopt;
    // Wi-Fi comes before the Ethernet test because wireless interfaces commonly report link type 1
    // and have a device link too.
    if (std::filesystem::exists(device / "wireless", error) ||
        std::filesystem::exists(device / "phy80211", error) || declaresWlan(device / "uevent"))
        return InterfaceType::ieee80211;
    // A physical device has a "device" link to its bus; virtual ones do not.
    if (firstLine(device / "type") == "1" && std::filesystem::exists(device / "device", error))
        return InterfaceType::ethernet;
    return InterfaceType::other;
}

bool isTunnel(const std::filesystem::path& root, const std::string& name) {
    auto device = root / "sys/class/net" / name;
    std::error_code error;
    // A tap interface reports the Ethernet link type, so the switch below would miss it.
    if (std::filesystem::exists(device / "tun_flags", error))
        return true;
    // The type file holds a decimal number. When it can't be read, ARPHRD_VOID stands in, which
    // none of the cases lists, so the answer is false.
    switch (decimal(firstLine(device / "type")).value_or(ARPHRD_VOID)) {
    case ARPHRD_PPP:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
        return true;
    case ARPHRD_NONE:
        return !std::filesystem::exists(device / "device", error);
    default:
        return false;
    }
}

} // namespace tonerwise::NetworkConfiguration
