// What the program calls in the live modes' library, by name.
#include "CommandLineMode.h"
#include "LiveModes.h"

extern "C" __attribute__((visibility("default"))) void
tonerwise_live_mode(tonerwise::CommandLineMode::LiveMode mode) {
    using tonerwise::CommandLineMode::LiveMode;
    switch (mode) {
    case LiveMode::check:
        tonerwise::LiveModes::check();
        return;
    case LiveMode::dump:
        tonerwise::LiveModes::dump(false);
        return;
    case LiveMode::offlineDump:
        tonerwise::LiveModes::dump(true);
        return;
    }
}
