#include "LiveModes.h"

#include "StandardStreams.h"
#include "rules/Recording.h"

#include <future>
#include <string_view>

namespace tonerwise {

std::optional<PrinterWorld> LiveModes::collect(const Probe::DiscoveryPolicy& policy) {
    auto collecting = std::async(std::launch::async, [policy] { return Probe::world(policy); });
    try {
        return collecting.get();
    } catch (...) {
        // Collection never fails by design; anything that escapes it (memory,
        // threads) means there is no world to show.
        return std::nullopt;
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
