#include "Fix.h"

#include "Overloaded.h"
#include "Paper.h"
#include "catalogue/Catalogue.h"

namespace tonerwise {

std::string Fix::label() const {
    return std::visit(
        Overloaded{
            [](const ResumeQueue&) -> std::string { return "Start printing again"; },
            [](const CancelJobs&) -> std::string { return "Throw away the stuck page"; },
            [](const MakeDefault&) -> std::string { return "Use the one that works"; },
            [](const DeleteQueue&) -> std::string { return "Delete the duplicate listing"; },
            [](const FindCartridges&) -> std::string { return "Look up the right cartridges"; },
            [](const FindDriver& f) -> std::string {
                return f.maker ? "Get the right software from " + f.maker->name
                               : "Find the right software";
            },
            [](const PrintTestPage&) -> std::string { return "Print a test page"; },
            [](const Guidance&) -> std::string { return "Show me what to check"; },
            [](const LookAgain&) -> std::string { return "Look again"; },
            [](const OpenSoftwareUpdate&) -> std::string { return "Check Software Update"; },
            [](const AllowLocalNetwork&) -> std::string { return "Let me look at your network"; },
            [](const AcceptJobs&) -> std::string { return "Accept printing again"; },
            [](const SetUpDriverless&) -> std::string {
                return "Set it up again without extra software";
            },
            [](const ReleaseJobs&) -> std::string { return "Let it print"; },
            [](const UseAddress&) -> std::string { return "Find it at its new address"; },
            [](const SetUpPrinter& f) -> std::string { return "Set up " + f.name; },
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
        return "This throws away what was waiting to print. You can print it again afterwards.";
    if (is<DeleteQueue>())
        return "Nothing happens to your printer \u2014 this only removes the duplicate entry on "
               "this computer.";
    if (is<AllowDiscovery>())
        return Catalogue::tr("Your firewall will let through the messages printers send to say "
                             "they're there, from now on. Nothing else about it changes.");
    return std::nullopt;
}

} // namespace tonerwise
