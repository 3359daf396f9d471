/*
 * Takes device URIs apart by plain text search, without decoding escapes or asking the network.
 * endpoint() does the main work: it cuts out scheme, authority, host and port in turn and gives up
 * at the first part it can't use. localHostName() and isCheckable() build on its answer, so a
 * change in what it accepts changes theirs too. Schemes are compared exactly, in lower case, while
 * the tests for localhost and ".local" ignore case.
 */
#include "DeviceURI.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace tonerwise::DeviceURI {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 6> defaultPorts{{
    {"socket", 9100},
    {"ipp", 631},
    {"ipps", 631},
    {"lpd", 515},
    {"http", 80},
    {"https", 443},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A service-instance name (the print service sometimes writes one as the
// host), escaped or not, is found by DNS-SD, not at an address.
bool isServiceName(std::string_view host) {
    return host.find('%') != std::string_view::npos ||
           host.find("._tcp") != std::string_view::npos ||
           host.find("._udp") != std::string_view::npos;
}

// The whole text must be a number from 1 to 65535: "631x" is not read to its end and "65536" is
// too large, so both give none.
std::optional<std::uint16_t> portNumber(std::string_view digits) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::string Endpoint::text() const {
    // A colon in the host marks an IPv6 address: "::1" with port 631 gives "[::1]:631".
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool isUsb(std::string_view uri) {
    return uri.starts_with("usb://");
}

bool reachesIppPrinter(std::string_view uri) {
    if (uri.starts_with("ipp://") || uri.starts_with("ipps://"))
        return true;
    return uri.starts_with("dnssd://") && (uri.find("._ipp._tcp") != std::string_view::npos ||
                                           uri.find("._ipps._tcp") != std::string_view::npos);
}

std::optional<Endpoint> endpoint(std::string_view uri) {
    auto separator = uri.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    auto scheme = uri.substr(0, separator);
    auto known = std::find_if(defaultPorts.begin(), defaultPorts.end(),
                              [&](const auto& entry) { return entry.first == scheme; });
    if (known == defaultPorts.end())
        return std::nullopt;
    auto authority = uri.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);

    std::string_view host;
    std::string_view rest;
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
    } else {
        // An IPv6 address without brackets is split at its first colon and then refused, for an
        // empty host or for a port that is not a number.
        auto colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? "" : authority.substr(colon);
    }
    if (host.empty() || isServiceName(host) || equalsIgnoringCase(host, "localhost"))
        return std::nullopt;

    Endpoint found{std::string(host), known->second};
    if (!rest.empty()) {
        // A colon with no digits after it, or other text behind the bracket, refuses the URI
        // instead of falling back to the scheme's port.
        auto port = rest.starts_with(':') ? portNumber(rest.substr(1)) : std::nullopt;
        if (!port)
            return std::nullopt;
        found.port = *port;
    }
    return found;
}

std::optional<std::string> localHostName(std::string_view uri) {
    auto at = endpoint(uri);
    if (!at)
        return std::nullopt;
    std::string_view host = at->host;
    if (host.ends_with('.'))
        host.remove_suffix(1);
    constexpr std::string_view suffix = ".local";
    // ".local" alone has no name before the suffix and is refused; the size test also keeps the
    // subtraction from wrapping around.
    if (host.size() <= suffix.size() ||
        !equalsIgnoringCase(host.substr(host.size() - suffix.size()), suffix))
        return std::nullopt;
    return at->host;
}

bool isCheckable(std::string_view uri) {
    return isUsb(uri) || endpoint(uri).has_value();
}

std::optional<std::string> parameter(std::string_view uri, std::string_view key) {
    auto question = uri.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    auto query = uri.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair = query.substr(0, amp);
        auto eq = pair.find('=');
        // The first parameter with this key wins, and one without "=" gives an empty string, not
        // none. For "?uuid=1&serial=7", the key "serial" is found in the second round and gives
        // "7".
        if (pair.substr(0, eq) == key)
            return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return std::nullopt;
}

} // namespace tonerwise::DeviceURI
