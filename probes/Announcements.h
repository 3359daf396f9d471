// The IPP printers announced on the network, from their resolved services.
#pragma once

#include "ServiceBrowser.h"
#include "rules/World.h"

#include <set>
#include <string>
#include <vector>

namespace tonerwise::Announcements {

// The service types whose printers are listed.
inline const std::set<std::string> ippTypes{"_ipp._tcp", "_ipps._tcp"};

// One entry per service name, in name order: its TXT "ty" and "UUID", the
// dnssd:// URI the print service itself uses (the _ipp._tcp service's when
// the name announces both), and whether it prints without a driver (TXT
// "pdl" names image/urf or image/pwg-raster, or "URF" is present), whether
// any of its services was found at a loopback address, and the address it
// resolved to (an IPv4 one first).
std::vector<Announced> printers(const std::vector<ServiceBrowser::Resolved>& services);

// dnssd://NAME.TYPE.DOMAIN/ with "?uuid=UUID" when one is known, the name
// percent-escaped.
std::string dnssdURI(const std::string& name, const std::string& type, const std::string& domain,
                     const std::string& uuid);

} // namespace tonerwise::Announcements
