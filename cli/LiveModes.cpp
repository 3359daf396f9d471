#include "LiveModes.h"

#include "CommandLineMode.h"
#include "StandardStreams.h"
#include "rules/Recording.h"
#include "rules/Rules.h"

#include <future>
#include <string_view>
#include <system_error>

namespace tonerwise::LiveModes {

std::variant<PrinterWorld, Probe::Uncollected> collect(const Probe::DiscoveryPolicy& policy) {
    try {
        return std::async(std::launch::async, [policy] { return Probe::collect(policy); }).get();
    } catch (const std::system_error& error) {
        // No thread to collect on.
        return Probe::Uncollected{error.what()};
    }
}

bool writeRecording(const PrinterWorld& world) {
    auto recording = Recording::encode(world);
    if (!recording)
        return false;
    // The recording ends with its own line feed, which printLine adds back.
    std::string_view text = *recording;
    text.remove_suffix(1);
    StandardStreams::printLine(text);
    return true;
}

namespace {

// Ends the process when no world came back: one line on standard error,
// nothing on standard output.
PrinterWorld collectedOrExit(const Probe::DiscoveryPolicy& policy) {
    auto collected = LiveModes::collect(policy);
    if (const auto* uncollected = std::get_if<Probe::Uncollected>(&collected))
        StandardStreams::exitWith(1, "couldn't look at this computer: " + uncollected->reason);
    return std::move(std::get<PrinterWorld>(collected));
}

} // namespace

void check() {
    StandardStreams::printLine(
        CommandLineMode::render(Rules::diagnose(collectedOrExit(Probe::Allowed{}))));
}

void dump(bool offline) {
    auto policy = offline ? Probe::DiscoveryPolicy{Probe::Skip{"--offline"}}
                          : Probe::DiscoveryPolicy{Probe::Allowed{}};
    if (!writeRecording(collectedOrExit(policy)))
        StandardStreams::exitWith(1);
}

} // namespace tonerwise::LiveModes
