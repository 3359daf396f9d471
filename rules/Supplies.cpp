#include "Supplies.h"

#include "List.h"
#include "Maker.h"
#include "Text.h"
#include "catalogue/Catalogue.h"

#include <string>

namespace tonerwise {

namespace {

// Below this per cent a supply is nearly empty.
constexpr std::int64_t lowLevel = 16;

// Negative levels are the print service's codes for "not known", never a level.
bool isKnown(const Marker& marker) {
    // Both a missing level and a negative one count as unknown, so neither can make a supply look
    // empty.
    return marker.level && *marker.level >= 0;
}

bool isLow(const Marker& marker) {
    // 15 is low and 16 is not; 0 is a known level and low.
    return isKnown(marker) && *marker.level < lowLevel;
}

// Copies the stretches between matches in one pass from the left. The piece must not be empty, or
// the search would never move forward.
void removeAll(std::string& text, std::string_view piece) {
    std::string kept;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(piece, from)) != std::string::npos;
         from = at + piece.size())
        kept.append(text, from, at - from);
    kept.append(text, from);
    text = std::move(kept);
}

// The queue's own markers, else those of the first queue that reports any
// (a duplicate listing of the same printer often does).
const std::vector<Marker>* markersToJudge(const PrinterWorld& world, const Queue& q) {
    // Only a completely empty list falls through to other queues; markers without known levels
    // still count as the queue's own.
    if (!q.markers.empty())
        return &q.markers;
    for (const Queue& other : world.queues)
        if (!other.markers.empty())
            return &other.markers;
    return nullptr;
}

} // namespace

namespace Rules {

std::string humanColour(std::string_view markerName) {
    std::string colour(markerName);
    // "Black Toner Cartridge" becomes "Black Toner" and then "Black". The match is case-sensitive
    // and not tied to the end of the name.
    removeAll(colour, "\\");
    removeAll(colour, " Cartridge");
    removeAll(colour, " Toner");
    return text::trimmedBlanks(colour);
}

std::string supplyDetail(std::string_view makeAndModel, const std::vector<std::string>& low) {
    // TRANSLATORS: the low ink finding; {colours} lists the nearly empty
    // colours as the printer names them ("Black and Magenta"), {hint} is a
    // sentence or two on the maker's cartridge numbers.
    const char* pattern =
        Catalogue::trn("Only {colours} needs changing \u2014 leave the others in, they still have "
                       "ink. {hint}",
                       "Only {colours} need changing \u2014 leave the others in, they still have "
                       "ink. {hint}",
                       low.size());
    auto maker = Maker::identify(makeAndModel);
    std::string hint = maker ? Catalogue::tr(maker->cartridgeHint.c_str())
                             : Catalogue::tr("Take the old cartridge out and buy one with the "
                                             "same number printed on it; that number is the only "
                                             "thing that has to match.");
    return Catalogue::fill(pattern, {{"colours", list(low)}, {"hint", hint}});
}

std::string cartridgeQuery(std::string_view makeAndModel) {
    // Drops a trailing " v1.2.3": the version of the driver, not of the printer.
    std::string_view text = makeAndModel;
    std::size_t digits = text.find_last_not_of("0123456789.");
    // In "Laser 200 v1.2.3" the last character that is neither digit nor dot is the "v" after a
    // blank, so the text is cut to "Laser 200". In plain "Laser 200" it is the blank, and the
    // model number stays. Requiring digits >= 1 keeps digits - 1 from wrapping around.
    if (digits != std::string_view::npos && digits + 1 < text.size() && digits >= 1 &&
        text.substr(digits - 1, 2) == " v")
        text = text.substr(0, digits - 1);
    std::string model = text::trimmedBlanks(text);
    return model.empty() ? "printer ink cartridge" : model + " ink cartridge";
}

} // namespace Rules

namespace Rules::families {

std::vector<Finding> supplies(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    const std::vector<Marker>* judged = markersToJudge(world, *q);
    if (!judged)
        return {};

    std::vector<Marker> low;
    std::vector<std::string> names;
    std::vector<std::string> evidence;
    for (const Marker& marker : *judged) {
        evidence.push_back(marker.name + ": " +
                           (isKnown(marker) ? std::to_string(*marker.level) : "unknown") + "%");
        if (isLow(marker)) {
            low.push_back(marker);
            names.push_back(humanColour(marker.name));
        }
    }
    if (low.empty())
        return {};

    return {{.id = "supplies-low",
             .severity = Severity::worthKnowing,
             .confidence = Confidence::certain,
             .glyph = Glyph::ink,
             // TRANSLATORS: the low ink finding's headline; {colours} lists the
             // nearly empty colours as the printer names them.
             .headline = Catalogue::fill(Catalogue::trn("{colours} is nearly empty",
                                                        "{colours} are nearly empty", low.size()),
                                         {{"colours", list(names)}}),
             .detail = supplyDetail(q->makeAndModel, names),
             .evidence = std::move(evidence),
             .fix = Fix::findCartridges(std::move(low), cartridgeQuery(q->makeAndModel))}};
}

} // namespace Rules::families
} // namespace tonerwise
