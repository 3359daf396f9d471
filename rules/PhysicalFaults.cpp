/*
 * Turns the state reasons of the default queue into findings a person can act on. The fixed table
 * pairs a reason keyword with a glyph and wording, and physicalFaults walks that table, searching
 * the queue's reasons for each row. Reasons with no row are ignored here, so covering another
 * fault means adding a row and raising the array's size.
 */
#include "PhysicalFaults.h"

#include "catalogue/Catalogue.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tonerwise::Rules::families {

namespace {

// One row of the table below. The texts stay untranslated here because the table is constexpr;
// physicalFaults passes them to Catalogue::tr when it builds a finding.
struct Fault {
    // Compared exactly with the kind, and also used as the finding's id, so it must stay unique in
    // the table.
    std::string_view keyword; // a StateReason kind
    Glyph glyph;
    const char* headline;
    const char* detail;
};

// Shared by "door-open" and "interlock-open", which read the same to the user but keep separate
// ids.
constexpr const char* closeTheDoor = Catalogue::mark("Close the door and it'll carry on.");
constexpr const char* needsCartridge =
    Catalogue::mark("It needs a new cartridge before it will print anything.");

// Findings come out in this order, whatever order the printer reports in.
constexpr std::array<Fault, 12> faults{{
    {"media-jam", Glyph::paper, Catalogue::mark("There's a paper jam."),
     Catalogue::mark(
         "Open the front of the printer and take out the stuck paper. It'll carry on by itself.")},
    {"media-empty", Glyph::paper, Catalogue::mark("The paper tray is empty."),
     Catalogue::mark("Put some paper in the tray and it'll carry on.")},
    {"media-needed", Glyph::paper, Catalogue::mark("It's waiting for paper."),
     Catalogue::mark("Check the tray has paper in it, and that it's pushed all the way in.")},
    {"cover-open", Glyph::printer, Catalogue::mark("A cover is open on the printer."),
     Catalogue::mark("Close the cover and it'll carry on.")},
    {"door-open", Glyph::printer, Catalogue::mark("A door is open on the printer."), closeTheDoor},
    {"interlock-open", Glyph::printer, Catalogue::mark("A door is open on the printer."),
     closeTheDoor},
    {"input-tray-missing", Glyph::paper, Catalogue::mark("The paper tray isn't in properly."),
     Catalogue::mark("Take the tray out and push it back in until it stops.")},
    {"output-area-full", Glyph::paper, Catalogue::mark("The tray it prints into is full."),
     Catalogue::mark("Take the printed pages out.")},
    {"toner-empty", Glyph::ink, Catalogue::mark("It's out of toner."), needsCartridge},
    {"marker-supply-empty", Glyph::ink, Catalogue::mark("It's out of ink."), needsCartridge},
    {"fuser-over-temp", Glyph::printer, Catalogue::mark("The printer has got too hot."),
     Catalogue::mark("Switch it off, leave it twenty minutes, and switch it back on.")},
    {"opc-life-over", Glyph::printer, Catalogue::mark("A part inside the printer is worn out."),
     Catalogue::mark("This one needs an engineer or a replacement part.")},
}};

} // namespace

std::vector<Finding> physicalFaults(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    std::vector<Finding> found;
    // The table is the outer loop, which fixes the order: a queue reporting "cover-open" and then
    // "media-jam" gives the jam first.
    for (const Fault& fault : faults) {
        // Stops at the first match, so a kind reported twice gives one finding, with the first
        // one's raw text as its evidence.
        auto reason = std::find_if(q->reasons.begin(), q->reasons.end(),
                                   [&](const StateReason& r) { return r.kind == fault.keyword; });
        if (reason == q->reasons.end())
            continue;
        found.push_back({.id = std::string(fault.keyword),
                         .severity = Severity::blocking,
                         .confidence = Confidence::certain,
                         .glyph = fault.glyph,
                         .headline = Catalogue::tr(fault.headline),
                         .detail = Catalogue::tr(fault.detail),
                         .evidence = {q->name + ": printer-state-reasons contains " + reason->raw},
                         .fix = Fix::lookAgain()});
    }
    return found;
}

} // namespace tonerwise::Rules::families
