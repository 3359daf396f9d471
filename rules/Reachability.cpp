/*
 * Decides why the default printer cannot be reached, taking the strongest evidence first and
 * stopping at the first stage that applies. A failed name lookup comes first, then the USB route,
 * then a probe of the address in the device URI, and last the result of network discovery. The
 * queue's own reasons, gathered in one flag, count only for a cable printer or when discovery did
 * not run. An empty result means this family has nothing to say.
 */
#include "Reachability.h"

#include "AutomaticSetUp.h"
#include "Firewall.h"
#include "NameLookup.h"
#include "Overloaded.h"
#include "Whereabouts.h"
#include "catalogue/Catalogue.h"

#include <string>

namespace tonerwise::Rules::families {

namespace {

// Joins the raw reasons with commas and no spaces, so two raws "a" and "b" give "a,b"; a queue
// without reasons gives an empty string.
std::string reasonList(const Queue& q) {
    std::string raws;
    for (const StateReason& reason : q.reasons)
        raws += (raws.empty() ? "" : ",") + reason.raw;
    return raws;
}

// The second evidence line says why the queue's own word is all there is.
Finding notAnswering(const Queue& q, std::optional<std::string> why) {
    std::vector<std::string> evidence{q.name + ": reasons " + reasonList(q)};
    // Without a reason the evidence is just the queue's own line.
    if (why)
        evidence.push_back(std::move(*why));
    return {.id = "not-answering",
            .severity = Severity::blocking,
            .confidence = Confidence::likely,
            .glyph = Glyph::network,
            .headline = Catalogue::tr("Your printer isn't answering"),
            .detail = Catalogue::tr(
                "That's usually because it's asleep or switched off. Press the power button on the "
                "front and give it thirty seconds \u2014 then I'll look again."),
            .evidence = std::move(evidence),
            .fix = Fix::lookAgain()};
}

// No browse could run at all (no discovery daemon, no bus): what the network
// holds is unknown, so nothing is said about it.
Finding discoveryUnavailable(const NotChecked& skipped) {
    return {
        .id = "discovery-unavailable",
        .severity = Severity::degrading,
        .confidence = Confidence::certain,
        .glyph = Glyph::network,
        .headline = Catalogue::tr("I couldn't look at your network"),
        .detail = Catalogue::tr(
            "The part of this computer that finds printers on the network isn't running, so I "
            "can't tell whether your printer is there. Restarting the computer usually starts it "
            "again."),
        .evidence = {skipped.reason},
        .fix = Fix::lookAgain()};
}

// An Ethernet link gets its own wording, since cable and Wi-Fi may not see each other; every other
// kind of link gets the text about a different Wi-Fi.
Finding offNetwork(const SawOthersNotPrinter& saw, const Link& link) {
    std::string detail =
        link.kind == LinkKind::ethernet
            ? Catalogue::tr("I can see other things on your Wi-Fi, so this computer is fine. This "
                            "computer is plugged in with a cable and your printer is probably on "
                            "Wi-Fi. They can end up unable to see each other.")
            : Catalogue::tr("I can see other things on your Wi-Fi, so this computer is fine. If it "
                            "looks switched on, it's most likely joined to a different Wi-Fi than "
                            "this computer \u2014 that happens after a router change.");
    return {.id = "printer-off-network",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::network,
            .headline = Catalogue::tr("Your printer isn't on the network"),
            .detail = std::move(detail),
            .evidence = {"discovery: " + std::to_string(saw.othersFound) +
                             " other services found, printer not among them",
                         "link: " + std::string(rawValue(link.kind))},
            .fix = Fix::lookAgain()};
}

// Both evidence lines are fixed text, so they are true only where the caller has established them:
// discovery saw nothing and the VPN is active.
Finding vpnBlocking() {
    return {
        .id = "vpn-blocking",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::network,
        .headline = Catalogue::tr("Your work network is hiding the printer"),
        .detail = Catalogue::tr(
            "This computer is connected to a work network (a VPN). Those normally block printers "
            "at home. Disconnecting from it should bring your printer back."),
        .evidence = {"discovery: no services found at all", "primary interface is a tunnel"},
        .fix = Fix::lookAgain()};
}

// The network is not on a cable printer's way, so nothing is said about it.
std::vector<Finding> onCable(const Queue& q, bool unreachable, const Discovery& discovery) {
    // Only a definite false counts as unplugged. An unset deviceFound falls through to what the
    // queue says about itself.
    if (q.deviceFound == false)
        return {whereabouts::notConnected(q)};
    if (!unreachable)
        return {};
    // Discovery cannot change the verdict for a cable printer. It only adds an evidence line when
    // it was not run.
    const auto* skipped = std::get_if<NotChecked>(&discovery);
    return {notAnswering(q, skipped ? std::optional("discovery not run: " + skipped->reason)
                                    : std::nullopt)};
}

// Whether something answers at the address outweighs what discovery saw.
std::vector<Finding> atAddress(const PrinterWorld& world, const Queue& q, bool answered,
                               const DeviceURI::Endpoint& at) {
    // An answer ends the matter, even if the queue still carries a reason such as "offline".
    if (answered)
        return {};
    // Before calling the printer silent, look for it elsewhere. A matching UUID lets the finding
    // say it is the same printer at a new place; without one it is only offered as a printer of
    // the same kind.
    if (auto moved = whereabouts::movedTo(world, q); moved.printer)
        return {moved.sameUUID ? whereabouts::printerMoved(q, at, *moved.printer)
                               : whereabouts::sameKindPrinter(q, at, *moved.printer)};
    return {notAnswering(q, whereabouts::nothingAnswers(q, at))};
}

} // namespace

std::vector<Finding> reachability(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    // A name this computer cannot look up is why nothing answers at it, and
    // why the print service says it cannot locate the printer.
    if (auto unnamed = nameLookup::namesNotFound(world, *q))
        return {std::move(*unnamed)};
    // Worked out before the branches because both the cable path and the NotChecked handler use
    // it; the other paths ignore it.
    bool unreachable = q->has("offline") || q->has("connecting-to-device") || q->has("timed-out");
    // This branch returns in every case, so a USB queue never gets a finding about the network,
    // the VPN or the firewall.
    if (DeviceURI::isUsb(q->deviceURI)) {
        // A printer ipp-usb offers is attached; only its old set-up cannot reach it.
        if (usbRoute(world))
            return {};
        return onCable(*q, unreachable, world.discovery);
    }
    // Needs both an endpoint in the URI and a probe result. The second test asks whether
    // deviceFound is set, not whether it is true: a set false goes to atAddress, while an unset
    // one falls through to discovery.
    if (auto at = DeviceURI::endpoint(q->deviceURI); at && q->deviceFound)
        return atAddress(world, *q, *q->deviceFound, *at);
    // Each handler names its own result type and there is no catch-all, so a new Discovery
    // alternative will not compile until it is handled here. The return types are spelled out
    // because std::visit needs them all to be the same.
    return std::visit(
        Overloaded{
            // The queue's own word needs no browse.
            [&](const NotChecked& skipped) -> std::vector<Finding> {
                std::vector<Finding> found;
                if (unreachable)
                    found.push_back(notAnswering(*q, "discovery not run: " + skipped.reason));
                // A skip for offlineReason adds nothing about discovery, so a queue with no
                // unreachable reason then gives an empty list. With any other reason an
                // unreachable queue gives two findings, "not-answering" first.
                if (skipped.reason != offlineReason)
                    found.push_back(discoveryUnavailable(skipped));
                return found;
            },
            // What discovery saw outweighs what the queue says about itself.
            [&](const SawOthersNotPrinter& saw) -> std::vector<Finding> {
                return {offNetwork(saw, world.link)};
            },
            [](const SawPrinter&) -> std::vector<Finding> { return {}; },
            [&](const SawNothing&) -> std::vector<Finding> {
                // With nothing seen at all, an active VPN is taken as the cause before the
                // firewall is considered.
                return {world.link.vpnActive ? vpnBlocking()
                                             : firewall::nothingAnswers(world.firewall)};
            },
        },
        world.discovery);
}

} // namespace tonerwise::Rules::families
