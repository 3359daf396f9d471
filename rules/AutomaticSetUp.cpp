/*
 * Decides whether the default queue rests on a set-up the computer made itself that no longer
 * works, and offers a finding with a fix. An automatic queue is tied to one announced printer by
 * name or model, and counts as broken by the state of cups-browsed or its own stop message; a USB
 * queue is tied to an announcement on this computer instead. Texts are normalised before they are
 * compared, and a match by name or model counts only when it is the single one. The printers
 * handed from step to step are pointers into the given world, which must outlive them.
 */
#include "AutomaticSetUp.h"

#include "DeviceURI.h"
#include "PausedOrStuck.h"
#include "Whereabouts.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tonerwise::Rules {

namespace {

constexpr std::string_view automaticScheme = "implicitclass://";

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// A queue name as cups-browsed makes one from a service name or a model:
// every run of characters but ASCII letters and digits becomes one "_".
// Compared in lower case, as the print service compares queue names.
std::string queueNameKey(std::string_view text) {
    // "Acme Jet (2)" becomes "acme_jet_2": the space and the " (" give one "_" each, and the one
    // left by ")" is trimmed at the end. Separators before the first letter or digit add nothing,
    // so text without any ASCII letter or digit gives an empty key.
    std::string key;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // The range test is needed because isalnum may accept bytes above ASCII in some locales.
        if (byte < 0x80 && std::isalnum(byte))
            key += lower(c);
        else if (!key.empty() && key.back() != '_')
            key += '_';
    }
    while (!key.empty() && key.back() == '_')
        key.pop_back();
    return key;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// %XX escapes undone; a malformed one is kept as written.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Both digits were tested above, so stoi can't throw: "%20" gives 32, a space.
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The model part of usb://MAKE/MODEL?…, lower-cased.
std::string usbModel(std::string_view uri) {
    auto rest = uri.substr(std::string_view("usb://").size());
    rest = rest.substr(0, rest.find('?'));
    auto slash = rest.find('/');
    return slash == std::string_view::npos ? "" : lowered(unescaped(rest.substr(slash + 1)));
}

template <class Matches>
std::vector<const Announced*> matching(const PrinterWorld& world, Matches matches) {
    std::vector<const Announced*> found;
    for (const Announced& printer : world.announced)
        if (matches(printer))
            found.push_back(&printer);
    return found;
}

// Several candidates count as none, since nothing here could tell which of them is the right
// printer.
const Announced* theOne(const std::vector<const Announced*>& found) {
    return found.size() == 1 ? found.front() : nullptr;
}

// Automatic queues are left out, so a broken queue can't count as its own twin.
bool hasTwin(const PrinterWorld& world, const Announced& printer) {
    return std::any_of(world.queues.begin(), world.queues.end(),
                       [&](const Queue& q) { return !isAutomatic(q) && printsTo(q, printer); });
}

std::vector<std::string> commonEvidence(const Queue& q) {
    std::vector<std::string> evidence{q.name + ": device-uri " + q.deviceURI};
    if (!q.stateMessage.empty())
        evidence.push_back(q.name + ": printer-state-message " + q.stateMessage);
    return evidence;
}

Finding automaticBroken(const PrinterWorld& world, const Queue& q, const Announced& printer) {
    std::vector<std::string> evidence = commonEvidence(q);
    if (world.cupsBrowsedRuns == false)
        evidence.emplace_back("cups-browsed is not running");
    evidence.push_back(whereabouts::announcedLine(printer));
    return {.id = "automatic-queue-broken",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::printer,
            .headline = Catalogue::tr("Your printer's automatic set-up stopped working"),
            .detail = Catalogue::tr("This computer set your printer up by itself, and that set-up "
                                    "has broken. I can set it up properly."),
            .evidence = std::move(evidence),
            .fix = Fix::setUpPrinter(printer.name, printer.uri)};
}

Finding usbTaken(const Queue& q, const Announced& route) {
    std::vector<std::string> evidence = commonEvidence(q);
    evidence.emplace_back("ipp-usb is running");
    evidence.push_back(whereabouts::announcedLine(route) + " on this computer");
    return {.id = "usb-printer-taken",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::printer,
            .headline = Catalogue::tr("Your printer is connected another way now"),
            .detail = Catalogue::tr("This computer now talks to your printer through a newer, "
                                    "simpler route, and the old set-up can't reach it."),
            .evidence = std::move(evidence),
            .fix = Fix::useRouteOnThisComputer(q.name, route.uri)};
}

} // namespace

bool isAutomatic(const Queue& q) {
    return q.deviceURI.starts_with(automaticScheme);
}

const Announced* standsFor(const PrinterWorld& world, const Queue& q) {
    if (!isAutomatic(q))
        return nullptr;
    const std::string name = queueNameKey(q.name);
    // When the name fits no printer, or several, the model below is tried against all
    // announcements, not just those that fitted. An empty key is refused because it would equal
    // the key of a printer that gives no model.
    if (auto* byName = theOne(matching(world, [&](const Announced& p) {
            return !name.empty() &&
                   (queueNameKey(p.name) == name || queueNameKey(p.makeAndModel) == name);
        })))
        return byName;
    // cups-browsed names the driver after the model: "MODEL, driverless, …".
    const std::string model = lowered(q.makeAndModel);
    return theOne(matching(world, [&](const Announced& p) {
        // The queue's model must end, or have a comma, right after the printer's: "acme jet,
        // driverless" fits "acme jet", but "acme jet 2, driverless" doesn't, as a space follows.
        // An empty model is refused because every text starts with it.
        std::string theirs = lowered(p.makeAndModel);
        return !theirs.empty() && model.starts_with(theirs) &&
               (model.size() == theirs.size() || model[theirs.size()] == ',');
    }));
}

bool printsTo(const Queue& q, const Announced& printer) {
    if (q.deviceURI == printer.uri)
        return true;
    // One printer can be written with different URIs, so the UUID decides next. Both sides must
    // have one that isn't empty, or two printers without a UUID would seem the same.
    auto uuid = DeviceURI::parameter(q.deviceURI, "uuid");
    return uuid && !uuid->empty() && !printer.uuid.empty() &&
           lowered(*uuid) == lowered(printer.uuid);
}

bool automaticQueueBroken(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q || !isAutomatic(*q))
        return false;
    // The backend's word when cups-browsed no longer tells it where to send.
    bool gone =
        world.cupsBrowsedRuns == false ||
        (stoppedAfterError(*q) && q->stateMessage.find("cups-browsed") != std::string::npos);
    // automaticSetUp dereferences the result of standsFor once this function has returned true, so
    // the test for a printer must stay part of the condition.
    const Announced* printer = standsFor(world, *q);
    return gone && printer && printer->driverless;
}

const Announced* usbRoute(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q || !DeviceURI::isUsb(q->deviceURI) || world.ippUsbRuns != true)
        return nullptr;
    auto here = matching(world, [](const Announced& p) { return p.onThisComputer; });
    // A lone announcement on this computer is taken without comparing models; only among several
    // does the model decide.
    if (here.size() == 1)
        return here.front();
    const std::string model = usbModel(q->deviceURI);
    // An empty model removes every candidate, because searching for an empty string would succeed
    // in each of them.
    std::erase_if(here, [&](const Announced* p) {
        return model.empty() || (lowered(p->name).find(model) == std::string::npos &&
                                 lowered(p->makeAndModel).find(model) == std::string::npos);
    });
    return theOne(here);
}

namespace families {

std::vector<Finding> automaticSetUp(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    // Set up properly already: the duplicate listing says which to use.
    if (automaticQueueBroken(world) && !hasTwin(world, *standsFor(world, *q)))
        return {automaticBroken(world, *q, *standsFor(world, *q))};
    if (const Announced* route = usbRoute(world))
        return {usbTaken(*q, *route)};
    return {};
}

} // namespace families

} // namespace tonerwise::Rules
