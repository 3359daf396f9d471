#include "Rules.h"

#include "AutomaticSetUp.h"
#include "DeviceURI.h"
#include "DuplicateListings.h"
#include "GenericDrivers.h"
#include "Paper.h"
#include "PausedOrStuck.h"
#include "PhysicalFaults.h"
#include "PrintService.h"
#include "QueueAndJobs.h"
#include "Reachability.h"
#include "Supplies.h"
#include "Whereabouts.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tonerwise::Rules {

namespace {

// A driverless printer on the network can be set up in one step: the first
// is offered, the second beside it.
Diagnosis noPrinters(const PrinterWorld& world) {
    Status status{Catalogue::tr("No printer"), "", false,
                  Catalogue::tr("There's no printer set up on this computer."),
                  Catalogue::tr("Nothing has been added yet.")};
    Finding finding{.id = "no-printers",
                    .severity = Severity::blocking,
                    .confidence = Confidence::certain,
                    .glyph = Glyph::printer,
                    .headline = Catalogue::tr("There's no printer set up yet"),
                    .detail = Catalogue::tr(
                        "Nothing has been added, so there's nowhere for your printing to go."),
                    .evidence = {"cupsGetDests returned 0 destinations"},
                    .fix = Fix::guidance("add-printer")};
    std::vector<Fix> setUps;
    for (const Announced& printer : world.announced) {
        finding.evidence.push_back(whereabouts::announcedLine(printer));
        if (printer.driverless && !printer.name.empty())
            setUps.push_back(Fix::setUpPrinter(printer.name, printer.uri));
    }
    if (!setUps.empty()) {
        // Say what was found rather than once more that nothing is set up.
        const auto& found = *setUps[0].as<Fix::SetUpPrinter>();
        // TRANSLATORS: the headline when no printer is set up; {name} is the
        // name a printer on the network announces itself by.
        finding.headline = Catalogue::fill(
            Catalogue::tr("I found a printer on your network that isn't set up yet: {name}"),
            {{"name", found.name}});
        finding.detail = Catalogue::tr("It needs no extra software, so I can set it up for you.");
        status.detail.clear();
        finding.fix = setUps[0];
    }
    if (setUps.size() > 1)
        finding.alsoFix = setUps[1];
    return Diagnosis(std::move(status), std::move(finding), {});
}

int confidenceWeight(Confidence confidence) {
    switch (confidence) {
    case Confidence::certain:
        return 2;
    case Confidence::likely:
        return 1;
    case Confidence::possible:
        return 0;
    }
    return 0;
}

// Any blocking finding outranks any degrading one, whatever the confidences.
int score(const Finding& finding) {
    // The weight is at most 2, so a step of 10 between severities cannot be bridged by confidence.
    // This relies on the numeric order of the Severity values: a more serious one must have the
    // larger number.
    return 10 * static_cast<int>(finding.severity) + confidenceWeight(finding.confidence);
}

// The sentence under a headline that says printing works.
std::string statusDetail(bool reached, const Queue* dq) {
    if (!dq)
        return reached ? Catalogue::tr("It's switched on and I can reach it.") : "";
    if (dq->pendingJobs == 0)
        return reached ? Catalogue::tr("It's switched on and I can reach it, nothing is waiting to "
                                       "print.")
                       : Catalogue::tr("Nothing is waiting to print.");
    auto count = static_cast<unsigned long>(dq->pendingJobs);
    // TRANSLATORS: under "Your printer is working."; {count} is how many
    // pages the print service is printing.
    const char* pattern =
        reached
            ? Catalogue::trn("It's switched on and I can reach it, {count} page is printing now.",
                             "It's switched on and I can reach it, {count} pages are printing "
                             "now.",
                             count)
            : Catalogue::trn("{count} page is printing now.", "{count} pages are printing now.",
                             count);
    return Catalogue::fill(pattern, {{"count", Catalogue::number(dq->pendingJobs)}});
}

Status status(const PrinterWorld& world, const Finding* blocking, std::int64_t otherCount) {
    const Queue* dq = world.defaultQueue();
    Status result;
    result.printerName = !dq                       ? Catalogue::tr("No printer")
                         : dq->displayName.empty() ? dq->name
                                                   : dq->displayName;
    result.queueName = dq ? dq->name : "";
    if (blocking) {
        result.canPrint = false;
        result.headline = stoppedHeadline();
        return result;
    }

    // A printer that was itself looked for speaks for itself: another one
    // announced on the network says nothing about it.
    bool reached = std::holds_alternative<SawPrinter>(world.discovery);
    if (dq && dq->deviceFound && DeviceURI::isCheckable(dq->deviceURI))
        reached = *dq->deviceFound;
    result.canPrint = true;
    result.headline = otherCount > 0 ? Catalogue::tr("Nothing is stopping you printing.")
                                     : Catalogue::tr("Your printer is working.");
    result.detail = statusDetail(reached, dq);
    return result;
}

} // namespace

Diagnosis diagnose(const PrinterWorld& world) {
    // Without an answer from the print service, no queues says nothing about
    // whether any printer is set up.
    if (world.queues.empty() && !world.printServiceUnanswered)
        return noPrinters(world);

    std::vector<Finding> findings;
    for (auto family : {families::printService, families::physicalFaults, families::queueAndJobs,
                        families::automaticSetUp, families::pausedOrStuck, families::reachability,
                        families::duplicateListings, families::genericDrivers, families::supplies,
                        families::paper}) {
        std::vector<Finding> found = family(world);
        findings.insert(findings.end(), std::make_move_iterator(found.begin()),
                        std::make_move_iterator(found.end()));
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return score(a) > score(b); });

    auto first = std::find_if(findings.begin(), findings.end(),
                              [](const Finding& f) { return f.severity == Severity::blocking; });
    std::optional<Finding> blocking;
    if (first != findings.end())
        blocking = *first;

    auto otherCount = static_cast<std::int64_t>(findings.size()) - (blocking ? 1 : 0);
    Status headline = status(world, blocking ? &*blocking : nullptr, otherCount);

    if (blocking)
        std::erase_if(findings, [&](const Finding& f) { return f.id == blocking->id; });
    return Diagnosis(std::move(headline), std::move(blocking), std::move(findings));
}

} // namespace tonerwise::Rules
