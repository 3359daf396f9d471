// The two headless modes that look at this computer, --check and --dump. They
// are built into a library of their own that the program loads only for them,
// so the other modes start without the print service's and the network's
// libraries.
#pragma once

#include "probes/Probe.h"
#include "rules/World.h"

#include <variant>

namespace tonerwise::LiveModes {

// Runs world collection on a thread of its own while the calling thread
// waits, so nothing collection waits for may need the calling thread.
std::variant<PrinterWorld, Probe::Uncollected> collect(const Probe::DiscoveryPolicy& policy);

// Writes the recording to standard output; false, with nothing written, when
// the world cannot be encoded (a job age that is not finite).
bool writeRecording(const PrinterWorld& world);

// The modes themselves; a failing one ends the process.
void check();
void dump(bool offline);

} // namespace tonerwise::LiveModes
