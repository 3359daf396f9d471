/*
 * Checks what a Diagnosis makes of the status and findings handed to it, and what each kind of Fix
 * says about itself: its label, whether it is destructive and the question it asks first. No rules
 * run here; findings and fixes are built by hand. The table of fixes doubles as a completeness
 * check, because it collects the variant index of each action and compares the number with the
 * size of Fix::Action. A new kind of fix therefore needs a row here before the test passes.
 */
#include "rules/Diagnosis.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>
#include <set>

namespace tonerwise {
namespace {

// Just the id and severity vary, since the tests tell findings apart by id. Detail, evidence and
// fixes stay empty, which the check on spoken() below relies on.
Finding finding(std::string id, Severity severity) {
    return {std::move(id), severity, Confidence::certain, Glyph::queue, "Headline",
            std::nullopt,  {},       std::nullopt,        std::nullopt};
}

// The status handed in claims that printing works, and the blocking finding must override it:
// canPrint turns false, the headline is replaced and the detail emptied. The printer's name and
// queue stay.
TEST(Diagnosis, BlockingFindingForcesCannotPrint) {
    Diagnosis diagnosis(Status{"Office Laser", "Office", true, "Your printer is working.", "Fine."},
                        finding("paused", Severity::blocking),
                        {finding("b", Severity::degrading), finding("a", Severity::degrading)});
    EXPECT_EQ(diagnosis.status(), (Status{"Office Laser", "Office", false,
                                          "Something is stopping your printing.", ""}));
    // The blocking finding goes first and the others follow in the order given. "b" stands before
    // "a" on purpose, to show that nothing is sorted here; ranking has to be done before a
    // Diagnosis is built.
    EXPECT_EQ(ids(diagnosis.all()), (std::vector<std::string>{"paused", "b", "a"}));
    EXPECT_FALSE(diagnosis.isEmpty());
    // With no detail, the result is the headline and the space that would separate the two.
    EXPECT_EQ(finding("x", Severity::blocking).spoken(), "Headline ");
}

TEST(Fix, Labels) {
    EXPECT_EQ(Fix::findDriver(std::nullopt, "q").label(), "Find the right software");
    // A known maker is named in the label; without one the general wording above is used.
    EXPECT_EQ(Fix::findDriver(Maker{.name = "Acme"}, "q").label(),
              "Get the right software from Acme");
    EXPECT_EQ(Fix::acceptJobs("q").label(), "Accept printing again");
    EXPECT_EQ(Fix::setUpDriverless("q").label(), "Set it up again without extra software");
    EXPECT_EQ(Fix::releaseJobs("q").label(), "Let it print");
    EXPECT_EQ(Fix::restoreAddress("q", "ipp://192.0.2.99/").label(), "Put the old address back");
    EXPECT_EQ(Fix::restoreDriver("q", "/k/q.ppd").label(), "Put the old software back");
}

// Every fix that changes the set-up beyond what looking again undoes asks
// first, naming what changes; no other fix does.
TEST(Fix, WhatAsksFirstAndWhatItSays) {
    // One optional text covers two checks: asksFirst must be true exactly when there is a text,
    // and reassurance must return that very text.
    struct Case {
        Fix fix;
        bool destructive;
        std::optional<std::string> asked; // absent: no question
    };
    // Built directly as the action's struct, as it has six fields. Both the old and the new
    // address appear in the question, so the user can tell the printers apart.
    const Fix::UseOtherPrinter lobby{.queue = "Office",
                                     .displayName = "Office",
                                     .oldAddress = "192.0.2.99",
                                     .printerName = "Lobby printer",
                                     .printerAddress = "10.0.0.7",
                                     .uri = "dnssd://Lobby%20printer._ipp._tcp.local/"};
    Fix::UseOtherPrinter unresolved = lobby;
    // With no address known for the new printer, its "(at ...)" must vanish from the question,
    // leaving no empty brackets, while the old printer keeps its own.
    unresolved.printerAddress = "";
    // Destructive and asking first are separate matters: cancelJobs and deleteQueue are the two
    // destructive rows, while makeDefault, for one, asks without being destructive. The
    // AllowDiscovery row takes its expected question from the fix itself; the wording is checked
    // in FirewallTests.cpp.
    const std::vector<Case> cases{
        {Fix::resumeQueue("q"), false, std::nullopt},
        {Fix::cancelJobs("q"), true,
         "This throws away what was waiting to print. You can print it again afterwards."},
        {Fix::makeDefault("q", "Hall Printer"), false,
         "From now on your printing goes to Hall Printer. The other listing stays as it is."},
        {Fix::deleteQueue("q", "Q"), true,
         "Nothing happens to your printer \u2014 this only removes the duplicate entry on this "
         "computer."},
        {Fix::findCartridges({}, "q"), false, std::nullopt},
        {Fix::findDriver(std::nullopt, "q"), false, std::nullopt},
        {Fix::printTestPage("q"), false, std::nullopt},
        {Fix::guidance("add-printer"), false, std::nullopt},
        {Fix::lookAgain(), false, std::nullopt},
        {Fix::openSoftwareUpdate(), false, std::nullopt},
        {Fix::allowLocalNetwork(), false, std::nullopt},
        {Fix::acceptJobs("q"), false, std::nullopt},
        {Fix::setUpDriverless("q"), false,
         "This replaces the printer software on this computer with the one built in. Paper size "
         "and two-sided printing start from the printer's own settings."},
        {Fix::releaseJobs("q"), false, std::nullopt},
        // The queue's own printer, by its UUID.
        {Fix::useAddress("q", "dnssd://Office._ipp._tcp.local/?uuid=1"), false, std::nullopt},
        // Whatever device ipp-usb holds, offered on this computer: not proven.
        {Fix::useRouteOnThisComputer("q", "ipp://localhost:60000/ipp/print"), false,
         "Your printing will go through the new route on this computer instead of the old cable "
         "set-up. I'll keep the old set-up, so you can put it back."},
        {Fix::setUpPrinter("Lobby printer", "dnssd://Lobby%20printer._ipp._tcp.local/"), false,
         "This sets up Lobby printer on this computer and sends your printing to it. If it isn't "
         "your printer, your pages would go to someone else's."},
        {Fix{lobby}, false,
         "Print to Lobby printer (at 10.0.0.7) instead of Office (at 192.0.2.99)? If it isn't "
         "your printer, your pages would go to someone else's."},
        {Fix{unresolved}, false,
         "Print to Lobby printer instead of Office (at 192.0.2.99)? If it isn't your printer, "
         "your pages would go to someone else's."},
        // The paper a print dialog offers first; any print dialog changes it.
        {Fix::usePaper("q", "iso_a4_210x297mm"), false, std::nullopt},
        // The firewall, changed for good.
        {Fix{Fix::AllowDiscovery{"public"}}, false,
         Fix{Fix::AllowDiscovery{"public"}}.reassurance()},
        // Software installed on this computer; with no package known, a page.
        {Fix::addNameLookup("libnss-mdns"), false,
         "This adds one small piece of this computer's own software, the one that finds printers "
         "by name. Nothing else changes, and your printer's set-up stays as it is."},
        {Fix::addNameLookup(""), false, std::nullopt},
        // The answer to an earlier question: putting back what it replaced.
        {Fix::restoreAddress("q", "ipp://192.0.2.99/ipp/print"), false, std::nullopt},
        {Fix::restoreDriver("q", "/k/q.ppd"), false, std::nullopt},
    };
    // A set, because several rows can share one kind: lobby and unresolved are both
    // UseOtherPrinter and add a single index.
    std::set<std::size_t> kinds;
    for (const auto& [fix, destructive, asked] : cases) {
        kinds.insert(fix.action.index());
        EXPECT_EQ(fix.isDestructive(), destructive) << fix.label();
        EXPECT_EQ(fix.asksFirst(), asked.has_value()) << fix.label();
        EXPECT_EQ(fix.reassurance(), asked) << fix.label();
    }
    // Counts kinds, not rows. If Fix::Action gains an alternative, its size grows by one while the
    // set stays as it was, and this fails until the table has a row for it.
    EXPECT_EQ(kinds.size(), std::variant_size_v<Fix::Action>) << "a kind of fix is missing here";
    EXPECT_EQ(Fix{lobby}.label(), "Print to Lobby printer instead");
}

} // namespace
} // namespace tonerwise
