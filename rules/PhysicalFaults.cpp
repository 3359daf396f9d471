/*
 * Turns the state reasons of the default queue into findings about faults at the printer itself.
 * physicalFaults walks a constant table and looks each keyword up in the queue's reasons, so the
 * table decides both the order and the wording. Reasons without a row are passed over in silence,
 * and without a default queue the result is empty.
 */
#include "PhysicalFaults.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tonerwise::Rules::families {

namespace {

// One row of the table, filled by position. The views own nothing; they point at string literals,
// which last for the whole program. The array below states its length, so a new row needs a higher
// count, and a count set too high would add a row with an empty keyword.
struct Fault {
    std::string_view keyword; // a StateReason kind
    Glyph glyph;
    std::string_view headline;
    std::string_view detail;
};

// Shared by the door-open and interlock-open rows, which tell the user the same thing.
constexpr std::string_view closeTheDoor = "Close the door and it'll carry on.";
constexpr std::string_view needsCartridge =
    "It needs a new cartridge before it will print anything.";

// Findings come out in this order, whatever order the printer reports in.
constexpr std::array<Fault, 12> faults{{
    {"media-jam", Glyph::paper, "There's a paper jam.",
     "Open the front of the printer and take out the stuck paper. It'll carry on by itself."},
    {"media-empty", Glyph::paper, "The paper tray is empty.",
     "Put some paper in the tray and it'll carry on."},
    {"media-needed", Glyph::paper, "It's waiting for paper.",
     "Check the tray has paper in it, and that it's pushed all the way in."},
    {"cover-open", Glyph::printer, "A cover is open on the printer.",
     "Close the cover and it'll carry on."},
    {"door-open", Glyph::printer, "A door is open on the printer.", closeTheDoor},
    {"interlock-open", Glyph::printer, "A door is open on the printer.", closeTheDoor},
    {"input-tray-missing", Glyph::paper, "The paper tray isn't in properly.",
     "Take the tray out and push it back in until it stops."},
    {"output-area-full", Glyph::paper, "The tray it prints into is full.",
     "Take the printed pages out."},
    {"toner-empty", Glyph::ink, "It's out of toner.", needsCartridge},
    {"marker-supply-empty", Glyph::ink, "It's out of ink.", needsCartridge},
    {"fuser-over-temp", Glyph::printer, "The printer has got too hot.",
     "Switch it off, leave it twenty minutes, and switch it back on."},
    {"opc-life-over", Glyph::printer, "A part inside the printer is worn out.",
     "This one needs an engineer or a replacement part."},
}};

} // namespace

std::vector<Finding> physicalFaults(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    std::vector<Finding> found;
    // The outer loop runs over the table and not over the reasons. If the printer reports
    // cover-open and then media-jam, the jam still comes out first.
    for (const Fault& fault : faults) {
        // Stops at the first match, so a keyword reported twice gives one finding. The comparison
        // is exact, on the reason's kind.
        auto reason = std::find_if(q->reasons.begin(), q->reasons.end(),
                                   [&](const StateReason& r) { return r.kind == fault.keyword; });
        if (reason == q->reasons.end())
            continue;
        // The keyword doubles as the finding's id, while the evidence quotes the reason's raw
        // text.
        found.push_back({.id = std::string(fault.keyword),
                         .severity = Severity::blocking,
                         .confidence = Confidence::certain,
                         .glyph = fault.glyph,
                         .headline = std::string(fault.headline),
                         .detail = std::string(fault.detail),
                         .evidence = {q->name + ": printer-state-reasons contains " + reason->raw},
                         .fix = Fix::lookAgain()});
    }
    return found;
}

} // namespace tonerwise::Rules::families
