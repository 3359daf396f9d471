// What a queue's device URI says about where its printer is: on a USB cable,
// at a network address, or somewhere only DNS-SD can find.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::DeviceURI {

// A host (an address or a plain host name) and a TCP port.
struct Endpoint {
    std::string host; // IPv6 addresses without their brackets
    std::uint16_t port = 0;

    // "host:port", an IPv6 address in brackets.
    std::string text() const;

    bool operator==(const Endpoint&) const = default;
};

bool isUsb(std::string_view uri);

// Whether the URI leads to an IPP printer (ipp, ipps, or dnssd naming an IPP
// service): the only kind that can print without a driver on this computer.
bool reachesIppPrinter(std::string_view uri);

// Where a socket, ipp, ipps, lpd, http or https URI sends its jobs, the
// scheme's own port when it names none; none for other schemes, for hosts
// that are DNS-SD names or localhost, and for a malformed authority.
std::optional<Endpoint> endpoint(std::string_view uri);

// The host of an address-bearing URI (as endpoint() reads it) when it is a
// multicast DNS name: ending in ".local", letter case ignored, a trailing dot
// allowed. Returned as written.
std::optional<std::string> localHostName(std::string_view uri);

// Whether the printer's presence can be checked for this URI (a USB printer,
// or one at an address).
bool isCheckable(std::string_view uri);

// The value of one query parameter ("serial", "uuid"), as written; none when
// the URI has no such parameter.
std::optional<std::string> parameter(std::string_view uri, std::string_view key);

} // namespace tonerwise::DeviceURI
