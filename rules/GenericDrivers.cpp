/*
 * Reports a default queue that runs on a general-purpose driver. The queue's make and model string
 * drives everything: it is first matched against a few telltale phrases, then searched for a
 * maker, whose name shapes the explanation and the search words. Each finding offers the system's
 * software update first and the maker's driver as the second fix.
 */
#include "GenericDrivers.h"

#include "Maker.h"
#include "Text.h"
#include "catalogue/Catalogue.h"

namespace tonerwise {

namespace Rules {

// The text is lowercased first, so the phrases here must be written in lower case. "Generic PCL 6"
// matches through "generic" found anywhere, while "local raw" counts only at the start. An empty
// string matches nothing and is not called generic.
bool isGenericDriver(std::string_view makeAndModel) {
    const std::string text = text::lowercased(makeAndModel);
    return text.find("generic") != std::string::npos || text.starts_with("local raw") ||
           text.find("raw queue") != std::string::npos;
}

std::string driverDetail(std::string_view makeAndModel) {
    if (auto maker = Maker::identify(makeAndModel))
        // TRANSLATORS: the wrong printer software's finding; {maker} is the
        // printer's maker, e.g. "HP".
        return Catalogue::fill(
            Catalogue::tr(
                "Your computer is using a general-purpose stand-in instead of the software made "
                "for this model, so pages come out wrong. Try Software Update first \u2014 your "
                "system supplies the software for most printers, and if it has yours it will "
                "install it for you. If that doesn't have it, {maker} have it on their own support "
                "site, and the button below opens it."),
            {{"maker", maker->name}});
    return Catalogue::tr(
        "Your computer is using a general-purpose stand-in instead of the software made for this "
        "model, so pages come out wrong. Try Software Update first \u2014 your system supplies "
        "the software for most printers, and if it has yours it will install it for you. If that "
        "doesn't have it, the firm that made the printer will have it on their support site.");
}

// "HP Generic" gives "HP printer driver Linux". With no maker recognised the prefix is empty and
// the query is just "printer driver Linux", without a leading space.
std::string driverQuery(std::string_view makeAndModel) {
    auto maker = Maker::identify(makeAndModel);
    return (maker ? maker->name + " " : "") + "printer driver Linux";
}

} // namespace Rules

namespace Rules::families {

// The default flag is what counts here, not the fallback to the first queue.
std::vector<Finding> genericDrivers(const PrinterWorld& world) {
    // Stays empty when no queue is flagged as default or the default one has a driver that isn't
    // generic.
    std::vector<Finding> found;
    for (const Queue& q : world.queues) {
        if (!q.isDefault || !isGenericDriver(q.makeAndModel))
            continue;
        // The queue's name is part of the id, so a queue called "office" gives
        // "generic-driver-office" and findings for different queues stay distinct.
        found.push_back({.id = "generic-driver-" + q.name,
                         .severity = Severity::degrading,
                         .confidence = Confidence::certain,
                         .glyph = Glyph::software,
                         .headline = Catalogue::tr("The wrong printer software is installed"),
                         .detail = driverDetail(q.makeAndModel),
                         .evidence = {q.name + ": printer-make-and-model = " + q.makeAndModel},
                         .fix = Fix::openSoftwareUpdate(),
                         .alsoFix = Fix::findDriver(Maker::identify(q.makeAndModel),
                                                    driverQuery(q.makeAndModel))});
    }
    return found;
}

} // namespace Rules::families
} // namespace tonerwise
