#include "LiveModes.h"

#include "StandardStreams.h"
#include "rules/Recording.h"

#include <future>
#include <string_view>

namespace tonerwise {

std::variant<PrinterWorld, LiveModes::Uncollected>
LiveModes::collect(const Probe::DiscoveryPolicy& policy) {
    // Collection never fails by design; anything that escapes it (memory,
    // threads that cannot start, here or inside) means there is no world.
    try {
        return std::async(std::launch::async, [policy] { return Probe::world(policy); }).get();
    } catch (const std::exception& error) {
        return Uncollected{error.what()};
    } catch (...) {
        return Uncollected{"unknown failure"};
    }
}

bool LiveModes::writeRecording(const PrinterWorld& world) {
    auto recording = Recording::encode(world);
    if (!recording)
        return false;
    // The recording ends with its own line feed, which printLine adds back.
    std::string_view text = *recording;
    text.remove_suffix(1);
    StandardStreams::printLine(text);
    return true;
}

} // namespace tonerwise
