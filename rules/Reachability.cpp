#include "Families.h"
#include "Overloaded.h"

#include <string>

namespace tonerwise::Rules::families {

namespace {

std::string reasonList(const Queue& q) {
    std::string raws;
    for (const StateReason& reason : q.reasons)
        raws += (raws.empty() ? "" : ",") + reason.raw;
    return raws;
}

Finding notAnswering(const Queue& q, const NotChecked& skipped) {
    return {"not-answering",
            Severity::blocking,
            Confidence::likely,
            Glyph::network,
            "Your printer isn't answering",
            "That's usually because it's asleep or switched off. Press the power button on the "
            "front and give it thirty seconds \u2014 then I'll look again.",
            {q.name + ": reasons " + reasonList(q), "discovery not run: " + skipped.reason},
            Fix::lookAgain(),
            std::nullopt};
}

Finding offNetwork(const SawOthersNotPrinter& saw, const Link& link) {
    std::string why =
        link.kind == LinkKind::ethernet
            ? "This computer is plugged in with a cable and your printer is probably on Wi-Fi. "
              "They can end up unable to see each other."
            : "If it looks switched on, it's most likely joined to a different Wi-Fi than this "
              "computer \u2014 that happens after a router change.";
    return {"printer-off-network",
            Severity::blocking,
            Confidence::certain,
            Glyph::network,
            "Your printer isn't on the network",
            "I can see other things on your Wi-Fi, so this computer is fine. " + why,
            {"discovery: " + std::to_string(saw.othersFound) +
                 " other services found, printer not among them",
             "link: " + std::string(rawValue(link.kind))},
            Fix::lookAgain(),
            std::nullopt};
}

Finding vpnBlocking() {
    return {"vpn-blocking",
            Severity::blocking,
            Confidence::certain,
            Glyph::network,
            "Your work network is hiding the printer",
            "This computer is connected to a work network (a VPN). Those normally block printers "
            "at home. Disconnecting from it should bring your printer back.",
            {"discovery: no services found at all", "primary interface is a tunnel"},
            Fix::lookAgain(),
            std::nullopt};
}

Finding cannotSeeNetwork() {
    return {"cannot-see-network",
            Severity::blocking,
            Confidence::likely,
            Glyph::network,
            "I can't see anything on your network",
            "That might be me rather than you \u2014 I may not have been given permission to look "
            "at what's on your Wi-Fi yet. Worth ruling out before we blame the printer.",
            {"discovery: no services found at all \u2014 cause is ambiguous",
             "a firewall closed to mDNS or a stopped avahi-daemon also hides every device"},
            Fix::allowLocalNetwork(),
            std::nullopt};
}

} // namespace

std::vector<Finding> reachability(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    bool unreachable = q->has("offline") || q->has("connecting-to-device") || q->has("timed-out");
    return std::visit(Overloaded{
                          [&](const NotChecked& skipped) -> std::vector<Finding> {
                              if (unreachable)
                                  return {notAnswering(*q, skipped)};
                              return {};
                          },
                          // What discovery saw outweighs what the queue says about itself.
                          [&](const SawOthersNotPrinter& saw) -> std::vector<Finding> {
                              return {offNetwork(saw, world.link)};
                          },
                          [](const SawPrinter&) -> std::vector<Finding> { return {}; },
                          [&](const SawNothing&) -> std::vector<Finding> {
                              return {world.link.vpnActive ? vpnBlocking() : cannotSeeNetwork()};
                          },
                      },
                      world.discovery);
}

} // namespace tonerwise::Rules::families
