// Large, varied worlds for measuring: every rule family has something to
// look at, so the engine does real work at every size.
#pragma once

#include "rules/World.h"

#include <cstddef>
#include <string>

namespace tonerwise::bench {

// Deterministic: the same count always gives the same world. The default
// queue sits in the middle, and about one queue in eight shares its device
// address with another.
PrinterWorld generatedWorld(std::size_t queues);

// Its recording, as --dump writes it.
std::string generatedRecording(std::size_t queues);

} // namespace tonerwise::bench
