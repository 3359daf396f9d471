#include "CommandLineMode.h"
#include "StandardStreams.h"

namespace tonerwise::CommandLineMode {

// The live modes need the probes; until they exist no world can be collected.
void check() {
    StandardStreams::exitWith(1);
}

void dump(bool) {
    StandardStreams::exitWith(1);
}

} // namespace tonerwise::CommandLineMode
