/*
 * Answers what the user interface needs to know about an offered fix: the words on its button,
 * whether to ask before running it, and what to say when asking. All of it is worked out from the
 * one variant the fix holds, and nothing here carries a fix out. The question of asking first is
 * built from the smaller tests for destruction, rerouting and installing. The text shown when
 * asking covers the same kinds as that question, so a kind added to one must be added to the
 * other.
 */
#include "Fix.h"

#include "Overloaded.h"
#include "Paper.h"
#include "catalogue/Catalogue.h"

namespace tonerwise {

// Each alternative of the variant has its own lambda and there is no catch-all, so a new kind of
// fix without a label here fails to compile. The return types are spelled out because std::visit
// needs the same one from every lambda.
std::string Fix::label() const {
    return std::visit(
        Overloaded{
            [](const ResumeQueue&) -> std::string { return Catalogue::tr("Start printing again"); },
            [](const CancelJobs&) -> std::string {
                return Catalogue::tr("Throw away the stuck page");
            },
            [](const MakeDefault&) -> std::string {
                return Catalogue::tr("Use the one that works");
            },
            [](const DeleteQueue&) -> std::string {
                return Catalogue::tr("Delete the duplicate listing");
            },
            [](const FindCartridges&) -> std::string {
                return Catalogue::tr("Look up the right cartridges");
            },
            [](const FindDriver& f) -> std::string {
                // TRANSLATORS: a button; {maker} is the printer's maker, e.g. "HP".
                return f.maker
                           ? Catalogue::fill(Catalogue::tr("Get the right software from {maker}"),
                                             {{"maker", f.maker->name}})
                           : Catalogue::tr("Find the right software");
            },
            [](const PrintTestPage&) -> std::string { return Catalogue::tr("Print a test page"); },
            [](const Guidance&) -> std::string { return Catalogue::tr("Show me what to check"); },
            [](const LookAgain&) -> std::string { return Catalogue::tr("Look again"); },
            [](const OpenSoftwareUpdate&) -> std::string {
                return Catalogue::tr("Check Software Update");
            },
            [](const AllowLocalNetwork&) -> std::string {
                return Catalogue::tr("Let me look at your network");
            },
            [](const AcceptJobs&) -> std::string { return Catalogue::tr("Accept printing again"); },
            [](const SetUpDriverless&) -> std::string {
                return Catalogue::tr("Set it up again without extra software");
            },
            [](const ReleaseJobs&) -> std::string { return Catalogue::tr("Let it print"); },
            [](const UseAddress&) -> std::string {
                // The words are the same whether or not throughThisComputer is set. The difference
                // shows only in asksFirst and reassurance, which treat the route on this computer
                // as something to confirm.
                return Catalogue::tr("Find it at its new address");
            },
            [](const SetUpPrinter& f) -> std::string {
                // TRANSLATORS: a button; {name} is the name a printer on the
                // network gives itself.
                return Catalogue::fill(Catalogue::tr("Set up {name}"), {{"name", f.name}});
            },
            [](const UseOtherPrinter& f) -> std::string {
                // TRANSLATORS: a button; {printer} is the name another printer announces.
                return Catalogue::fill(Catalogue::tr("Print to {printer} instead"),
                                       {{"printer", f.printerName}});
            },
            [](const RestoreAddress&) -> std::string {
                return Catalogue::tr("Put the old address back");
            },
            [](const RestoreDriver&) -> std::string {
                return Catalogue::tr("Put the old software back");
            },
            [](const UsePaper& f) -> std::string {
                // Only letter is tested for, and any other media takes the A4 wording. That relies
                // on the rule that media is one of the two.
                return Rules::paperSize(f.media) == Rules::PaperSize::letter
                           ? Catalogue::tr("Use Letter paper")
                           : Catalogue::tr("Use A4 paper");
            },
            [](const AllowDiscovery&) -> std::string {
                return Catalogue::tr("Let printers be seen");
            },
            [](const AddNameLookup& f) -> std::string {
                // An empty package means there is nothing to install, so the button promises
                // instructions instead. installsSoftware draws the same line, which keeps the
                // label and the question in step.
                return f.package.empty() ? Catalogue::tr("Show me how to add it")
                                         : Catalogue::tr("Add the missing piece");
            },
        },
        action);
}

// Both kinds remove something from this computer: waiting jobs or a queue entry. asksFirst
// includes this test, so a kind added here is asked about too, and then needs its own text in
// reassurance.
bool Fix::isDestructive() const {
    return is<CancelJobs>() || is<DeleteQueue>();
}

// Every kind that answers true here has a text in reassurance. UseAddress and AddNameLookup count
// only in some cases, so they go through their own tests instead of a plain check of the kind: a
// UseAddress made by useAddress runs unasked, while one made by useRouteOnThisComputer is asked
// about.
bool Fix::asksFirst() const {
    return isDestructive() || is<MakeDefault>() || is<SetUpDriverless>() || is<UseOtherPrinter>() ||
           is<SetUpPrinter>() || is<AllowDiscovery>() || throughThisComputer() ||
           installsSoftware();
}

bool Fix::throughThisComputer() const {
    // as gives null when the fix is of another kind, so the pointer is tested before the flag is
    // read, and every other kind answers false.
    const auto* address = as<UseAddress>();
    return address && address->throughThisComputer;
}

bool Fix::installsSoftware() const {
    // With package "libnss-mdns" this is true and the user is asked first. With an empty package
    // the fix only leads to a page, so it is false and no question is put.
    const auto* add = as<AddNameLookup>();
    return add && !add->package.empty();
}

// A fix holds one kind at a time and each test below looks for a different one, so at most one
// branch applies and their order doesn't change the answer.
std::optional<std::string> Fix::reassurance() const {
    using Catalogue::fill;
    using Catalogue::tr;
    // Only the rerouting form of UseAddress gets a text. One that follows the printer's own
    // announcement falls through to the end and gets none.
    if (throughThisComputer())
        return tr("Your printing will go through the new route on this computer instead of the "
                  "old cable set-up. I'll keep the old set-up, so you can put it back.");
    if (const auto* other = as<UseOtherPrinter>()) {
        // When the other printer's address is unknown, a sentence without that placeholder is
        // used. The full one would show an empty "(at )" to someone deciding whether the printer
        // is theirs.
        if (other->printerAddress.empty())
            // TRANSLATORS: asked before a queue is pointed at another printer of
            // the same model; {printer} is that printer's announced name, {queue}
            // the user's printer, {queueAddress} where it was.
            return fill(tr("Print to {printer} instead of {queue} (at {queueAddress})? If it isn't "
                           "your printer, your pages would go to someone else's."),
                        {{"printer", other->printerName},
                         {"queue", other->displayName},
                         {"queueAddress", other->oldAddress}});
        // TRANSLATORS: as above; {printerAddress} is where the other printer is.
        return fill(tr("Print to {printer} (at {printerAddress}) instead of {queue} (at "
                       "{queueAddress})? If it isn't your printer, your pages would go to someone "
                       "else's."),
                    {{"printer", other->printerName},
                     {"printerAddress", other->printerAddress},
                     {"queue", other->displayName},
                     {"queueAddress", other->oldAddress}});
    }
    // The text warns about paper size and two-sided printing because those settings start afresh
    // from the printer once the driver is replaced.
    if (is<SetUpDriverless>())
        return tr("This replaces the printer software on this computer with the one built in. "
                  "Paper size and two-sided printing start from the printer's own settings.");
    // The name comes from the network and proves nothing about who owns the printer, so the
    // question says whose printer it might be before any page is sent.
    if (const auto* set = as<SetUpPrinter>())
        // TRANSLATORS: asked before a printer found on the network is set up;
        // {printer} is the name it announces.
        return fill(tr("This sets up {printer} on this computer and sends your printing to it. If "
                       "it isn't your printer, your pages would go to someone else's."),
                    {{"printer", set->name}});
    // Uses the display name rather than the queue's own name, since this is read by the user.
    if (const auto* chosen = as<MakeDefault>())
        // TRANSLATORS: asked before another printer becomes the one printing
        // goes to; {printer} is its name.
        return fill(tr("From now on your printing goes to {printer}. The other listing stays as it "
                       "is."),
                    {{"printer", chosen->displayName}});
    if (is<CancelJobs>())
        return Catalogue::tr(
            "This throws away what was waiting to print. You can print it again afterwards.");
    if (is<DeleteQueue>())
        return Catalogue::tr("Nothing happens to your printer \u2014 this only removes the "
                             "duplicate entry on this computer.");
    if (is<AllowDiscovery>())
        return Catalogue::tr("Your firewall will let through the messages printers send to say "
                             "they're there, from now on. Nothing else about it changes.");
    // Last of the kinds that ask. An AddNameLookup without a package fails this test and goes on
    // to the empty answer.
    if (installsSoftware())
        return Catalogue::tr("This adds one small piece of this computer's own software, the one "
                             "that finds printers by name. Nothing else changes, and your "
                             "printer's set-up stays as it is.");
    // Reached by exactly the fixes for which asksFirst is false, such as LookAgain or
    // RestoreDriver.
    return std::nullopt;
}

} // namespace tonerwise
