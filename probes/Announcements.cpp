/*
 * Turns resolved DNS-SD services into one printer entry per service name. printers() keeps the IPP
 * types, picks one service for each name, and fills the entry from that service's TXT items and
 * domain. The address and the loopback flag are the exceptions: they are gathered from the whole
 * list, since a name can appear in it several times.
 */
#include "Announcements.h"

#include "PercentEncoding.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace tonerwise::Announcements {

namespace {

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// TXT keys are matched without regard to letter case.
std::optional<std::string> value(const std::vector<std::string>& txt, std::string_view key) {
    for (const auto& item : txt) {
        auto eq = item.find('=');
        // An item without "=" is all key, because substr up to npos takes the whole text. It gives
        // an empty value rather than none, so a bare "URF" still counts as present. The first
        // matching item wins.
        if (lowered(item.substr(0, eq)) == lowered(std::string(key)))
            return eq == std::string::npos ? "" : item.substr(eq + 1);
    }
    return std::nullopt;
}

bool printsWithoutDriver(const std::vector<std::string>& txt) {
    if (value(txt, "URF"))
        return true;
    std::string formats = lowered(value(txt, "pdl").value_or(""));
    std::size_t start = 0;
    while (start <= formats.size()) {
        auto comma = formats.find(',', start);
        // For "image/urf,application/pdf" the comma is at 9, so the first piece is "image/urf".
        // Pieces are compared whole, and an empty list gives one empty piece that matches nothing.
        auto one = formats.substr(start, comma == std::string::npos ? comma : comma - start);
        if (one == "image/urf" || one == "image/pwg-raster")
            return true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return false;
}

// Trailing dots of a fully qualified domain are not part of the URI.
std::string domainOf(const std::string& domain) {
    // "local." gives 4 and so "local"; an empty domain or one of dots alone finds nothing and
    // becomes "local" as well.
    auto end = domain.find_last_not_of('.');
    return end == std::string::npos ? "local" : domain.substr(0, end + 1);
}

// A name is resolved once per interface and protocol it is found on: the
// IPv4 address reads best, else the first one.
std::string addressOf(const std::vector<ServiceBrowser::Resolved>& services,
                      const ServiceBrowser::Resolved& chosen) {
    std::string first;
    for (const auto& one : services) {
        if (one.name != chosen.name || one.type != chosen.type || one.address.empty())
            continue;
        // Only an IPv6 address has a colon in it.
        if (one.address.find(':') == std::string::npos)
            return one.address;
        if (first.empty())
            first = one.address;
    }
    return first;
}

} // namespace

std::string dnssdURI(const std::string& name, const std::string& type, const std::string& domain,
                     const std::string& uuid) {
    return "dnssd://" + PercentEncoding::encoded(name) + "." + type + "." + domainOf(domain) + "/" +
           (uuid.empty() ? "" : "?uuid=" + PercentEncoding::encoded(uuid));
}

std::vector<Announced> printers(const std::vector<ServiceBrowser::Resolved>& services) {
    // The plain IPP service is the one the print service picks when a name has both.
    std::map<std::string, const ServiceBrowser::Resolved*> chosen;
    std::set<std::string> onThisComputer;
    for (const auto& service : services) {
        if (!ippTypes.contains(service.type))
            continue;
        // Noted before a service is chosen, so the name counts as local even when the chosen
        // service was found elsewhere.
        if (service.loopback)
            onThisComputer.insert(service.name);
        auto& slot = chosen[service.name];
        // The first service seen holds the slot until an _ipp._tcp one replaces another type; a
        // second _ipp._tcp changes nothing. The slot points into the caller's vector, which must
        // stay unchanged until the entries are built.
        if (!slot || (slot->type != "_ipp._tcp" && service.type == "_ipp._tcp"))
            slot = &service;
    }
    std::vector<Announced> out;
    for (const auto& [name, service] : chosen) {
        std::string uuid = value(service->txt, "UUID").value_or("");
        out.push_back({.name = name,
                       .makeAndModel = value(service->txt, "ty").value_or(""),
                       .uuid = uuid,
                       .uri = dnssdURI(name, service->type, service->domain, uuid),
                       .driverless = printsWithoutDriver(service->txt),
                       .onThisComputer = onThisComputer.contains(name),
                       .address = addressOf(services, *service)});
    }
    return out;
}

} // namespace tonerwise::Announcements
