#include "DuplicateListings.h"

#include "GenericDrivers.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tonerwise::Rules::families {

namespace {

struct Listing {
    const Queue* queue;
    bool generic;
};

// The default with the maker's driver, else any with the maker's driver, else
// the default, else the first.
const Listing& goodListing(const std::vector<Listing>& group) {
    auto firstWhere = [&](auto wanted) { return std::find_if(group.begin(), group.end(), wanted); };
    for (auto found :
         {firstWhere([](const Listing& l) { return l.queue->isDefault && !l.generic; }),
          firstWhere([](const Listing& l) { return !l.generic; }),
          firstWhere([](const Listing& l) { return l.queue->isDefault; })})
        if (found != group.end())
            return *found;
    return group.front();
}

std::vector<std::string> evidence(std::string_view deviceURI, const std::vector<Listing>& group) {
    std::vector<std::string> lines{"both device-uri: " + std::string(deviceURI)};
    for (const Listing& listing : group)
        lines.push_back(listing.queue->name + ": " + listing.queue->makeAndModel +
                        (listing.queue->isDefault ? " [default]" : ""));
    return lines;
}

std::optional<Finding> duplicate(std::string_view deviceURI, const std::vector<Listing>& group) {
    const Queue& good = *goodListing(group).queue;
    auto other = std::find_if(group.begin(), group.end(),
                              [&](const Listing& l) { return l.queue->name != good.name; });
    if (other == group.end())
        return std::nullopt;
    const Queue& bad = *other->queue;

    Finding finding{.id = "duplicate-" + bad.name,
                    .severity = Severity::worthKnowing,
                    .confidence = Confidence::certain,
                    .glyph = Glyph::printer,
                    .headline = Catalogue::tr("This printer is listed twice"),
                    .evidence = evidence(deviceURI, group),
                    .fix = Fix::deleteQueue(bad.name, bad.displayName)};
    if (good.isDefault) {
        finding.severity = Severity::degrading;
        finding.detail = Catalogue::tr(
            "It's one printer, written down twice by mistake. The one you're printing to is "
            "correct; the duplicate is set up wrong and would print badly.");
    } else if (bad.isDefault) {
        finding.severity = Severity::blocking;
        finding.detail = Catalogue::tr(
            "It's one printer, written down twice by mistake. The one being used is the "
            "duplicate \u2014 that's why printing comes out wrong.");
        finding.fix = Fix::makeDefault(good.name, good.displayName);
    } else {
        finding.detail = Catalogue::tr(
            "It's one printer, written down twice by mistake. Neither is the printer you're "
            "currently printing to, so it isn't causing you trouble today.");
    }
    return finding;
}

} // namespace

std::vector<Finding> duplicateListings(const PrinterWorld& world) {
    // Grouped by hashing, so the cost stays linear in the number of queues;
    // only groups that hold a duplicate are put in device-URI order.
    std::unordered_map<std::string_view, std::vector<Listing>> byDevice;
    byDevice.reserve(world.queues.size());
    for (const Queue& q : world.queues) {
        // An unknown address says nothing about which printer a queue is.
        if (q.deviceURI.empty())
            continue;
        byDevice[q.deviceURI].push_back({&q, false});
    }
    std::vector<std::pair<std::string_view, std::vector<Listing>*>> groups;
    for (auto& [deviceURI, group] : byDevice)
        if (group.size() >= 2)
            groups.emplace_back(deviceURI, &group);
    // Byte order of the URIs; each group keeps world order.
    std::sort(groups.begin(), groups.end());

    std::vector<Finding> found;
    for (auto& [deviceURI, group] : groups) {
        for (Listing& listing : *group)
            listing.generic = isGenericDriver(listing.queue->makeAndModel);
        if (auto finding = duplicate(deviceURI, *group))
            found.push_back(std::move(*finding));
    }
    return found;
}

} // namespace tonerwise::Rules::families
