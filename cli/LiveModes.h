// The two live headless modes' pieces: collecting a world off the calling
// thread, and writing it as a recording.
#pragma once

#include "probes/Probe.h"
#include "rules/World.h"

#include <string>
#include <variant>

namespace tonerwise::LiveModes {

// Why collection gave no world.
struct Uncollected {
    std::string reason;
    bool operator==(const Uncollected&) const = default;
};

// Runs world collection on a thread of its own while the calling thread
// waits, so nothing collection waits for may need the calling thread.
std::variant<PrinterWorld, Uncollected> collect(const Probe::DiscoveryPolicy& policy);

// Writes the recording to standard output; false, with nothing written, when
// the world cannot be encoded (a job age that is not finite).
bool writeRecording(const PrinterWorld& world);

} // namespace tonerwise::LiveModes
