#include "Fix.h"

#include "Overloaded.h"
#include "Paper.h"
#include "catalogue/Catalogue.h"

namespace tonerwise {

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
                return Catalogue::tr("Find it at its new address");
            },
            [](const SetUpPrinter& f) -> std::string {
                // TRANSLATORS: a button; {name} is the name a printer on the
                // network gives itself.
                return Catalogue::fill(Catalogue::tr("Set up {name}"), {{"name", f.name}});
            },
            [](const UsePaper& f) -> std::string {
                return Rules::paperSize(f.media) == Rules::PaperSize::letter
                           ? Catalogue::tr("Use Letter paper")
                           : Catalogue::tr("Use A4 paper");
            },
            [](const AllowDiscovery&) -> std::string {
                return Catalogue::tr("Let printers be seen");
            },
        },
        action);
}

bool Fix::isDestructive() const {
    return is<CancelJobs>() || is<DeleteQueue>();
}

bool Fix::asksFirst() const {
    return isDestructive() || is<AllowDiscovery>();
}

std::optional<std::string> Fix::reassurance() const {
    if (is<CancelJobs>())
        return Catalogue::tr(
            "This throws away what was waiting to print. You can print it again afterwards.");
    if (is<DeleteQueue>())
        return Catalogue::tr("Nothing happens to your printer \u2014 this only removes the "
                             "duplicate entry on this computer.");
    if (is<AllowDiscovery>())
        return Catalogue::tr("Your firewall will let through the messages printers send to say "
                             "they're there, from now on. Nothing else about it changes.");
    return std::nullopt;
}

} // namespace tonerwise
