/*
 * Tries to install the package the fix names, and opens a help page instead when the package isn't
 * one of the two accepted names or the installer gives no outcome. Both routes end in an outcome,
 * and their success messages point to another check rather than claiming that the printer can be
 * found.
 */
#include "NameLookupFix.h"

#include "appinfo/AppInfo.h"
#include "catalogue/Catalogue.h"

namespace tonerwise::Fixes {

namespace {

// Only the names the rules choose reach the installer.
bool isKnownPackage(const std::string& package) {
    return package == "libnss-mdns" || package == "nss-mdns";
}

Outcome howTo(const Context& context) {
    auto address = AppInfo::string(AppInfo::nameLookupURLKey);
    // A missing key and an empty value end alike, in a failure that names the key, and nothing is
    // opened.
    if (!address || address->empty())
        return Outcome::failed(std::string(AppInfo::nameLookupURLKey) +
                               " in the information file names no page");
    auto opening = context.open(*address);
    if (const auto* unopened = std::get_if<Workspace::Unopened>(&opening))
        return Outcome::unopened(*address, unopened->reason);
    return Outcome::success(Catalogue::tr("The page that opened says how to add the piece that "
                                          "finds printers by name. Once it's added, press "
                                          "\"Check again\"."));
}

} // namespace

Outcome addNameLookup(const Context& context, const Fix::AddNameLookup& fix) {
    if (!isKnownPackage(fix.package))
        return howTo(context);
    // Whether the system resolver uses it now is for the next check to tell.
    auto installed = context.install(
        {fix.package}, Catalogue::tr("I've added the missing piece. Next I'll check whether this "
                                     "computer finds your printer by its name now."));
    // Only an empty optional leads to the page. An outcome the installer did give, a cancelled or
    // failed one included, goes back unchanged.
    if (!installed)
        return howTo(context);
    return *installed;
}

} // namespace tonerwise::Fixes
