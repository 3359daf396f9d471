// --check and --dump live in a library of their own, opened only for them:
// --replay, --help and --version start without the print service's and the
// network's libraries.
#pragma once

#include "cli/CommandLineMode.h"

namespace tonerwise::LiveLibrary {

// Opens the library beside the executable and carries out the mode. A library
// that cannot be opened is one line on standard error and status 1.
void run(CommandLineMode::LiveMode mode);

} // namespace tonerwise::LiveLibrary
