// Whether a printer's host name can be found: by this computer's own resolver
// (getaddrinfo, which follows the hosts line of /etc/nsswitch.conf, so finds
// ".local" names only through nss-mdns) and by Avahi over multicast DNS.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tonerwise::NameProbe {

// The time each lookup gets.
constexpr std::chrono::milliseconds lookupTime{2000};

// Whether getaddrinfo gives an address for the host within `limit`: false
// when it says there is none, fails in any other way, or has not answered
// by then (it is left behind, and the caller never waits much longer).
bool systemResolves(const std::string& host, std::chrono::milliseconds limit = lookupTime);

// Whether Avahi resolves the host name to an address within `limit`; none
// when Avahi cannot be asked (no daemon, no bus, or no answer from them).
std::optional<bool> avahiResolves(const std::string& host,
                                  std::chrono::milliseconds limit = lookupTime);

} // namespace tonerwise::NameProbe
