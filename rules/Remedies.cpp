/*
 * Keeps one fixed, ordered list of things to try and answers two questions about it: which comes
 * next, and where a given one stands. Both answers are worked out from the list on each call. No
 * progress is stored here; the caller passes in the ids already tried.
 */
#include "Remedies.h"

#include "catalogue/Catalogue.h"

#include <algorithm>

namespace tonerwise::Remedies {

const std::vector<Remedy>& all() {
    // Built once, on the first call, and never changed, so references and pointers into it stay
    // valid while the program runs. The order is the order of offering, and the last text calls
    // itself last on the list, so new entries belong above it. Ids are matched against those
    // remembered as tried: renaming one would make it be offered again.
    static const std::vector<Remedy> remedies{
        {"power-cycle", Catalogue::mark("Switch the printer off, then on again"),
         Catalogue::mark(
             "Press the power button, wait until it's fully off, count to thirty, then switch it "
             "back "
             "on. This alone fixes most printer problems, and it costs you half a minute.")},
        {"read-the-printer", Catalogue::mark("Look at the printer itself"),
         Catalogue::mark(
             "Check its screen or its lights for a message \u2014 many printers say exactly what's "
             "wrong on the machine and nowhere else.")},
        {"paper", Catalogue::mark("Take the paper out and put it back"),
         Catalogue::mark("Lift the stack out, square the edges, and slide it back in until it "
                         "stops. Don't fill "
                         "the tray to the very top.")},
        {"cartridges", Catalogue::mark("Reseat the ink or toner"),
         Catalogue::mark("Open the front, take each cartridge out, and push it back in until it "
                         "clicks. One that "
                         "isn't quite seated stops everything without saying so.")},
        {"unplug", Catalogue::mark("Unplug the printer from the wall for a minute"),
         Catalogue::mark("Not just off at the button \u2014 out at the socket, for a full minute, "
                         "then back in. "
                         "This clears things that switching off doesn't.")},
        {"same-wifi", Catalogue::mark("Check the printer is on the same Wi-Fi as this computer"),
         Catalogue::mark(
             "On the printer's own menu, look at its network or Wi-Fi setting. After a new router, "
             "printers often stay joined to the old network.")},
        {"re-add", Catalogue::mark("Remove the printer from this computer and add it again"),
         Catalogue::mark("In Settings, under Printers, remove it and add it back. This rebuilds "
                         "everything your "
                         "computer knows about it.")},
        {"restart-mac", Catalogue::mark("Restart this computer"),
         Catalogue::mark("Last on the list because it's the most disruptive, not because it never "
                         "works \u2014 it "
                         "clears the part of your computer that talks to printers.")},
    };
    return remedies;
}

const Remedy* next(const std::set<std::string>& tried) {
    // Searches from the front each time, so a skipped entry comes up first: with "power-cycle" and
    // "paper" tried, the result is "read-the-printer". Ids in the set that match no entry have no
    // effect.
    auto untried = std::find_if(all().begin(), all().end(),
                                [&](const Remedy& r) { return !tried.contains(r.id); });
    // Points at the list's own element, so the caller must not delete it.
    return untried == all().end() ? nullptr : &*untried;
}

Position position(const Remedy& remedy) {
    // Compares id, title and detail together, so a copy with altered wording is not found even
    // when its id matches.
    auto found = std::find(all().begin(), all().end(), remedy);
    // The offset from the start counts from 0, hence the 1 added: "paper" is at offset 2 and
    // becomes step 3 of 8.
    int step = found == all().end() ? 1 : static_cast<int>(found - all().begin()) + 1;
    return {step, static_cast<int>(all().size())};
}

} // namespace tonerwise::Remedies
