/*
 * Runs a live mode through an entry found at run time, whose signature must match Mode since
 * nothing checks the cast.
 */
#include "LiveLibrary.h"

#include "SiblingLibrary.h"

namespace tonerwise::LiveLibrary {

void run(CommandLineMode::LiveMode mode) {
    using Mode = void (*)(CommandLineMode::LiveMode);
    auto carryOut = reinterpret_cast<Mode>(SiblingLibrary::entry(
        TONERWISE_LIVE_LIBRARY, "tonerwise_live_mode", "couldn't look at this computer"));
    carryOut(mode);
}

} // namespace tonerwise::LiveLibrary
