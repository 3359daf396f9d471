/*
 * Turns one timed DNS-SD browse into a verdict on whether the wanted printer can be seen. survey
 * browses two groups of service types at once and hands the names found to judge, which only
 * compares sets and does no browsing itself; look is survey with the resolved printers dropped.
 * serviceName extracts from a device URI the name that the others take as their optional argument.
 */
#include "DiscoveryProbe.h"

#include "Announcements.h"
#include "PercentEncoding.h"
#include "ServiceBrowser.h"

#include <algorithm>
#include <unicode/normlzr.h>
#include <unicode/unistr.h>

namespace tonerwise::DiscoveryProbe {

namespace {

// Also the order in which device-URI suffixes are tried.
const std::vector<std::string> printerTypes{"_ipp._tcp", "_ipps._tcp", "_pdl-datastream._tcp",
                                            "_printer._tcp"};

// Browsed only to tell a visible network from one where nothing can be seen.
const std::vector<std::string> otherTypes{"_airplay._tcp",        "_raop._tcp",
                                          "_companion-link._tcp", "_googlecast._tcp",
                                          "_homekit._tcp",        "_http._tcp"};

// Letter case ignored, and canonically equivalent spellings (a composed or
// a decomposed accent) are the same name.
bool sameName(const std::string& a, const std::string& b) {
    UErrorCode status = U_ZERO_ERROR;
    auto result =
        icu::Normalizer::compare(icu::UnicodeString::fromUTF8(a), icu::UnicodeString::fromUTF8(b),
                                 U_COMPARE_IGNORE_CASE, status);
    // An ICU error counts as a different name, so a failed comparison can't produce a match.
    return U_SUCCESS(status) && result == 0;
}

} // namespace

std::optional<std::string> serviceName(std::string_view deviceURI) {
    constexpr std::string_view scheme = "dnssd://";
    if (!deviceURI.starts_with(scheme))
        return std::nullopt;
    auto rest = deviceURI.substr(scheme.size());
    // The query goes first, so that a service type inside it can't be taken for the end of the
    // name.
    rest = rest.substr(0, rest.find('?'));
    for (const auto& type : printerTypes) {
        // In "Office%20Jet._ipp._tcp.local/" this finds the dot before "_ipp", which leaves
        // "Office%20Jet", decoded to "Office Jet".
        auto at = rest.find("." + type);
        if (at == std::string_view::npos)
            continue;
        auto name = rest.substr(0, at);
        return PercentEncoding::decoded(name).value_or(std::string(name));
    }
    return std::nullopt;
}

Discovery judge(const std::optional<std::string>& serviceName,
                const std::set<std::string>& printers, const std::set<std::string>& others) {
    std::int64_t seen = 0;
    // With a name to look for, printers that don't match count as others: 2 of them and 3 other
    // names give 5. Without a name any printer will do, so only the other names are left to count.
    if (serviceName) {
        if (std::any_of(printers.begin(), printers.end(),
                        [&](const auto& n) { return sameName(n, *serviceName); }))
            return SawPrinter{};
        seen = static_cast<std::int64_t>(printers.size() + others.size());
    } else {
        if (!printers.empty())
            return SawPrinter{};
        seen = static_cast<std::int64_t>(others.size());
    }
    if (seen > 0)
        return SawOthersNotPrinter{.othersFound = seen};
    return SawNothing{};
}

Discovery look(const std::optional<std::string>& serviceName, double timeout) {
    return survey(serviceName, timeout).discovery;
}

Survey survey(const std::optional<std::string>& serviceName, double timeout) {
    // The order of the two groups fixes the indexes used below: seen[0] holds printer names,
    // seen[1] the rest.
    auto browse =
        ServiceBrowser::browse({printerTypes, otherTypes}, timeout, Announcements::ippTypes);
    // Returns before judge, which would take empty sets for a network where nothing announces
    // itself.
    if (browse.unavailable)
        return {NotChecked{std::move(*browse.unavailable)}, {}};
    return {judge(serviceName, browse.seen[0], browse.seen[1]),
            Announcements::printers(browse.resolved)};
}

} // namespace tonerwise::DiscoveryProbe
