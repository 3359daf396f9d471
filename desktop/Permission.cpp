/*
 * Wraps a context's tool runner so that a print tool refused for lack of rights is followed by the
 * same change through cups-pk-helper. The tool runs first; on a refusal, callsFor turns its
 * command line into method calls with their polkit actions, and Mechanism::carryOut sends them.
 * The translation accepts exact argument shapes and gives none for others, so a command it knows
 * only in part is never partly carried out.
 */
#include "Permission.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <string_view>

namespace tonerwise::Permission {

using Fixes::Outcome;
using Mechanism::Call;

namespace {

// The schemes cups-pk-helper counts as a printer on this computer; it asks
// for "printer-local-edit" on those and "printer-remote-edit" on the rest.
bool localURI(std::string uri) {
    // std::tolower is undefined for negative values, so each byte goes in as unsigned char.
    std::transform(uri.begin(), uri.end(), uri.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 8> local{
        "parallel:", "usb:", "hal:", "beh:", "scsi:", "serial:", "file:", "pipe:"};
    return uri.empty() || std::any_of(local.begin(), local.end(), [&](std::string_view scheme) {
               return uri.starts_with(scheme);
           });
}

// The actions cups-pk-helper checks before it changes a printer, in its
// order; `own` is the method's own action, checked before the editing one.
std::vector<std::string> printerActions(const Fixes::Context& context, const std::string& queue,
                                        const std::string& own = {},
                                        const std::string& newURI = {}) {
    auto setting = context.setting(queue);
    // Both the present and the new address must be local. Moving a queue from "usb:" to "ipp:"
    // therefore takes the remote action, and so does the way back. A queue with no known setting
    // counts as local.
    bool local = (!setting || localURI(setting->deviceURI)) && (newURI.empty() || localURI(newURI));
    std::vector<std::string> actions{"all-edit", "printeraddremove"};
    if (!own.empty())
        actions.push_back(own);
    // The editing action goes last because only the last action of a call may bring up the
    // password question.
    actions.push_back(local ? "printer-local-edit" : "printer-remote-edit");
    return actions;
}

// A job the tool could not change is someone else's to the print service.
const std::vector<std::string> jobActions{"all-edit", "job-not-owned-edit"};

std::optional<int> jobId(const std::string& text) {
    int id = 0;
    // The whole text must be a positive number that fits an int: "42" gives 42, while "", "42x",
    // "0", "-5" and "99999999999" give none.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0)
        return std::nullopt;
    return id;
}

std::string toolName(const std::string& path) {
    // With no slash, rfind gives npos, and npos + 1 wraps round to 0, so "lpadmin" comes back
    // whole, just as "/usr/sbin/lpadmin" gives "lpadmin".
    return path.substr(path.rfind('/') + 1);
}

using Arguments = std::vector<std::string>;

// This list is wider than what callsFor translates: lpoptions has no calls there, so its refusal
// can be reported as a change only the tool can make.
bool isPrintTool(const std::string& path) {
    constexpr std::array<std::string_view, 6> tools{"cupsenable", "cupsaccept", "cancel",
                                                    "lpadmin",    "lp",         "lpoptions"};
    const std::string tool = toolName(path);
    return std::find(tools.begin(), tools.end(), tool) != tools.end();
}

std::optional<std::vector<Call>> lpadminCalls(const Arguments& a, const Fixes::Context& context) {
    if (a.size() == 2 && a[0] == "-x")
        return std::vector<Call>{{"PrinterDelete", {a[1]}, printerActions(context, a[1])}};
    if (a.size() == 2 && a[0] == "-d")
        return std::vector<Call>{
            {"PrinterSetDefault", {a[1]}, printerActions(context, a[1], "printer-default")}};
    // From here on the shape is -p QUEUE OPTION VALUE. The seven arguments that setUpPrinter
    // passes to add a queue stop here and give none.
    if (a.size() != 4 || a[0] != "-p")
        return std::nullopt;
    const std::string& queue = a[1];
    if (a[2] == "-v")
        return std::vector<Call>{
            {"PrinterSetDevice", {queue, a[3]}, printerActions(context, queue, {}, a[3])}};
    // The helper sends a driver file with no address, description or
    // location, so only the driver changes.
    if (a[2] == "-P")
        return std::vector<Call>{{"PrinterAddWithPpdFile",
                                  {queue, std::string(), a[3], std::string(), std::string()},
                                  printerActions(context, queue)}};
    // -o NAME-default=VALUE: the helper adds "-default" to the name itself.
    constexpr std::string_view suffix = "-default";
    auto equals = a[3].find('=');
    // For "media-default=X", `equals` is 13 and the suffix has 8 characters, so the name sent is
    // the first 5, "media", and the value is "X". Requiring more than 8 rules out "-default=X",
    // which would leave an empty name.
    if (a[2] == "-o" && equals != std::string::npos &&
        std::string_view(a[3]).substr(0, equals).ends_with(suffix) && equals > suffix.size())
        return std::vector<Call>{{"PrinterAddOptionDefault",
                                  {queue, a[3].substr(0, equals - suffix.size()),
                                   std::vector<std::string>{a[3].substr(equals + 1)}},
                                  printerActions(context, queue)}};
    return std::nullopt;
}

std::optional<std::vector<Call>> lpCalls(const Arguments& a) {
    if (a.size() != 4 || a[0] != "-i" || a[2] != "-H")
        return std::nullopt;
    auto id = jobId(a[1]);
    if (!id)
        return std::nullopt;
    if (a[3] == "resume")
        return std::vector<Call>{{"JobSetHoldUntil", {*id, std::string("no-hold")}, jobActions}};
    if (a[3] == "restart")
        return std::vector<Call>{{"JobRestart", {*id}, jobActions}};
    return std::nullopt;
}

// cancel -a QUEUE: every job of the queue not yet completed, kept in the
// service's history as cancel leaves them.
std::optional<std::vector<Call>> cancelCalls(const Arguments& a, const Fixes::Context& context) {
    if (a.size() != 2 || a[0] != "-a")
        return std::nullopt;
    // A queue without jobs gives an empty list, not none: orAsk takes none to mean that the
    // command can't be translated, and would then report something else.
    std::vector<Call> calls;
    for (const auto& job : context.jobs(a[1]))
        calls.push_back({"JobCancelPurge", {job.id, false}, jobActions});
    return calls;
}

} // namespace

// The tool is recognised by the last part of its path, so its directory doesn't matter. An unknown
// tool or an unexpected number of arguments gives none.
std::optional<std::vector<Call>> callsFor(const std::string& path, const Arguments& arguments,
                                          const Fixes::Context& context) {
    const std::string tool = toolName(path);
    if (tool == "cupsenable" && arguments.size() == 1)
        return std::vector<Call>{{"PrinterSetEnabled",
                                  {arguments[0], true},
                                  printerActions(context, arguments[0], "printer-enable")}};
    if (tool == "cupsaccept" && arguments.size() == 1)
        return std::vector<Call>{{"PrinterSetAcceptJobs",
                                  {arguments[0], true, std::string()},
                                  printerActions(context, arguments[0])}};
    if (tool == "cancel")
        return cancelCalls(arguments, context);
    if (tool == "lpadmin")
        return lpadminCalls(arguments, context);
    if (tool == "lp")
        return lpCalls(arguments);
    return std::nullopt;
}

Fixes::Context orAsk(Fixes::Context context, std::chrono::milliseconds limit) {
    // The copy has to be made before the runner is moved out of `context` below. Copies of the new
    // runner share it through the pointer, so it lives as long as they do.
    auto lookups = std::make_shared<Fixes::Context>(context);
    context.run = [run = std::move(context.run), lookups, limit](const std::string& path,
                                                                 const Arguments& arguments,
                                                                 const std::string& success) {
        Outcome outcome = run(path, arguments, success);
        if (!outcome.is<Outcome::NotPermitted>())
            return outcome;
        // Another service's tool (the firewall's) keeps its own refusal:
        // the helper changes only the print service.
        if (!isPrintTool(path))
            return outcome;
        auto calls = callsFor(path, arguments, *lookups);
        // No calls means the helper can't make this change. If it is on the bus, the refusal is
        // marked as the tool's alone; otherwise the plain refusal stands.
        if (!calls)
            return Mechanism::available(limit) ? Outcome::onlyByTool() : outcome;
        // None from carryOut means the helper wasn't there and nothing was asked, so the tool's
        // own refusal is the answer.
        return Mechanism::carryOut(*calls, success, limit).value_or(outcome);
    };
    return context;
}

} // namespace tonerwise::Permission
