/*
 * Matches a queue to the printers announced on the network and words the findings for a printer
 * that can't be reached. movedTo yields at most one candidate and tells whether a UUID or only the
 * model led to it. printerMoved words the stronger case, with a fix that sets the new address;
 * sameKindPrinter words the weaker one, with less confidence and a different fix. The finding
 * builders check nothing themselves: they take it as given that the printer did not answer.
 */
#include "Whereabouts.h"

#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tonerwise::Rules::whereabouts {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast keeps bytes from 0x80 up from reaching std::tolower as negative values, for which
    // its behaviour is undefined.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The print service names a driverless queue's model after the printer's,
// with this added.
constexpr std::string_view driverlessSuffix = " - ipp everywhere";

bool sameModel(std::string_view queueModel, std::string_view announcedModel) {
    // A queue's model is empty when unknown, so without this check two unknown models would count
    // as the same.
    if (announcedModel.empty())
        return false;
    std::string ours = lowered(queueModel);
    // The suffix is written in lower case, so it can be compared only after lowering: "Model X -
    // IPP Everywhere" becomes "model x", which equals an announced "MODEL X".
    if (ours.ends_with(driverlessSuffix))
        ours.resize(ours.size() - driverlessSuffix.size());
    return ours == lowered(announcedModel);
}

// The pointers lead into world.announced, so they, and the one movedTo returns, last only as long
// as the world stays alive and unchanged.
std::vector<const Announced*> matching(const PrinterWorld& world, auto matches) {
    std::vector<const Announced*> found;
    for (const Announced& printer : world.announced)
        if (matches(printer))
            found.push_back(&printer);
    return found;
}

} // namespace

std::string announcedLine(const Announced& printer) {
    return "announced: " + printer.name + " (" + printer.makeAndModel + ")";
}

Match movedTo(const PrinterWorld& world, const Queue& queue) {
    std::vector<const Announced*> found;
    auto uuid = DeviceURI::parameter(queue.deviceURI, "uuid");
    // An empty uuid= counts as unknown. Compared as it is, it would equal the empty uuid of every
    // announced printer that gave none.
    bool knownUUID = uuid && !uuid->empty();
    if (knownUUID)
        found =
            matching(world, [&](const Announced& p) { return lowered(p.uuid) == lowered(*uuid); });
    else
        found = matching(world, [&](const Announced& p) {
            return sameModel(queue.makeAndModel, p.makeAndModel);
        });
    // Two announced printers of the queue's model give no ground for choosing between them, so
    // neither is offered.
    if (found.size() != 1)
        return {};
    return {.printer = found.front(), .sameUUID = knownUUID};
}

std::string nothingAnswers(const Queue& queue, const DeviceURI::Endpoint& at) {
    return queue.name + ": nothing answers at " + at.text();
}

Finding notConnected(const Queue& queue) {
    return {
        .id = "not-connected",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::printer,
        .headline = Catalogue::tr("Your printer isn't connected"),
        .detail = Catalogue::tr(
            "This computer can't find it on its cable. Check the cable is pushed in at both ends "
            "and the printer is switched on \u2014 then I'll look again."),
        .evidence = {queue.name + ": no USB printer matching " + queue.deviceURI + " is attached"},
        .fix = Fix::lookAgain()};
}

// The fix takes the queue's name, which print service commands use, and the announced URI, not the
// numeric address, which may be empty.
Finding printerMoved(const Queue& queue, const DeviceURI::Endpoint& at, const Announced& printer) {
    return {.id = "printer-moved",
            .severity = Severity::blocking,
            .confidence = Confidence::likely,
            .glyph = Glyph::network,
            .headline = Catalogue::tr("Your printer has moved to a new address"),
            .detail = Catalogue::tr(
                "It's on your network, but not where this computer was told to find it \u2014 that "
                "happens when the router is restarted. I can point this computer at it again."),
            .evidence = {nothingAnswers(queue, at), announcedLine(printer)},
            .fix = Fix::useAddress(queue.name, printer.uri)};
}

Finding sameKindPrinter(const Queue& queue, const DeviceURI::Endpoint& at,
                        const Announced& printer) {
    using Catalogue::fill;
    using Catalogue::tr;
    // Both choices are strings owned by the queue, so the reference copies nothing and stays valid
    // while the finding is built. Only the fix uses this name; the evidence keeps to queue.name.
    const std::string& name = queue.displayName.empty() ? queue.name : queue.displayName;
    return {.id = "same-kind-printer",
            .severity = Severity::blocking,
            .confidence = Confidence::possible,
            .glyph = Glyph::network,
            .headline = tr("Your printer isn't answering, but one of the same kind is"),
            // TRANSLATORS: {printer} is the name another printer announces on the network.
            .detail = fill(tr("Nothing answers where this computer was told to find your printer. "
                              "{printer} on your network is the same model — it may be yours at a "
                              "new address, or someone else's."),
                           {{"printer", printer.name}}),
            .evidence = {nothingAnswers(queue, at), announcedLine(printer),
                         queue.name + ": no UUID known for its printer, matched on make and model "
                                      "only"},
            .fix = Fix{Fix::UseOtherPrinter{.queue = queue.name,
                                            .displayName = name,
                                            .oldAddress = at.host,
                                            .printerName = printer.name,
                                            .printerAddress = printer.address,
                                            .uri = printer.uri}}};
}

} // namespace tonerwise::Rules::whereabouts
