#include "DuplicateListings.h"

#include "AutomaticSetUp.h"
#include "GenericDrivers.h"
#include "Whereabouts.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tonerwise::Rules::families {

namespace {

struct Listing {
    const Queue* queue;
    // False until duplicateListings fills it in after grouping, which spares queues without a
    // duplicate the driver check. goodListing depends on it.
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

// A group is one device URI, or one announced printer that a queue set up by
// hand prints to and a queue cups-browsed made stands for.
struct Group {
    std::string_view deviceURI;
    const Announced* twins = nullptr;
    bool operator<(const Group& other) const { return deviceURI < other.deviceURI; }
    bool operator==(const Group& other) const { return deviceURI == other.deviceURI; }
};

struct GroupHash {
    std::size_t operator()(const Group& g) const {
        return std::hash<std::string_view>{}(g.deviceURI);
    }
};

// The queue's group: its announced printer when it has an automatic twin
// (their URIs differ), else its device URI.
Group groupOf(const PrinterWorld& world, const Queue& q) {
    const Announced* printer = standsFor(world, q);
    if (!printer)
        for (const Announced& p : world.announced)
            if (printsTo(q, p))
                printer = &p;
    if (printer) {
        bool automatic = false;
        bool byHand = false;
        for (const Queue& other : world.queues)
            if (isAutomatic(other) ? standsFor(world, other) == printer : printsTo(other, *printer))
                (isAutomatic(other) ? automatic : byHand) = true;
        if (automatic && byHand)
            return {printer->uri, printer};
    }
    return {q.deviceURI};
}

std::vector<std::string> evidence(const Group& key, const std::vector<Listing>& group) {
    std::vector<std::string> lines{key.twins
                                       ? "both print to " + whereabouts::announcedLine(*key.twins)
                                       : "both device-uri: " + std::string(key.deviceURI)};
    for (const Listing& listing : group)
        lines.push_back(listing.queue->name + ": " + listing.queue->makeAndModel +
                        (listing.queue->isDefault ? " [default]" : ""));
    return lines;
}

std::optional<Finding> duplicate(const Group& key, const std::vector<Listing>& group) {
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
                    .evidence = evidence(key, group),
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
    std::unordered_map<Group, std::vector<Listing>, GroupHash> byDevice;
    byDevice.reserve(world.queues.size());
    // Only automatic queues have twins: without one, a queue's group is its URI.
    bool anyAutomatic = std::any_of(world.queues.begin(), world.queues.end(), isAutomatic);
    for (const Queue& q : world.queues) {
        // An unknown address says nothing about which printer a queue is.
        if (q.deviceURI.empty())
            continue;
        byDevice[anyAutomatic ? groupOf(world, q) : Group{q.deviceURI}].push_back({&q, false});
    }
    std::vector<std::pair<Group, std::vector<Listing>*>> groups;
    for (auto& [key, group] : byDevice)
        if (group.size() >= 2)
            groups.emplace_back(key, &group);
    // Byte order of the URIs; each group keeps world order.
    std::sort(groups.begin(), groups.end());

    std::vector<Finding> found;
    for (auto& [key, group] : groups) {
        // A queue set up by hand is the good one before its automatic twin.
        for (Listing& listing : *group)
            listing.generic =
                isGenericDriver(listing.queue->makeAndModel) || isAutomatic(*listing.queue);
        if (auto finding = duplicate(key, *group))
            found.push_back(std::move(*finding));
    }
    return found;
}

} // namespace tonerwise::Rules::families
