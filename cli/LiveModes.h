// The two live headless modes' pieces: collecting a world off the calling
// thread, and writing it as a recording.
#pragma once

#include "probes/Probe.h"
#include "rules/World.h"

#include <optional>
#include <string>

namespace tonerwise::LiveModes {

struct Collected {
    std::optional<PrinterWorld> world;
    std::string problem; // why there is no world
};

// Runs world collection on a thread of its own while the calling thread
// waits, so nothing collection waits for may need the calling thread.
Collected collect(const Probe::DiscoveryPolicy& policy);

// Writes the recording to standard output; false, with nothing written, when
// the world cannot be encoded (a job age that is not finite).
bool writeRecording(const PrinterWorld& world);

} // namespace tonerwise::LiveModes
