// Opening one of the program's own libraries, which lie at a fixed place
// relative to the executable (lib/tonerwise beside bin/).
#pragma once

#include <string_view>

namespace tonerwise::SiblingLibrary {

// The entry `symbol` of the library at `relativePath` from the executable's
// folder, found by the executable's real location, never by a search path or
// the current folder. A library that cannot be opened, or lacks the entry,
// ends the process with status 1 and one line on standard error that begins
// with `failure` ("the window can't start").
void* entry(const char* relativePath, const char* symbol, std::string_view failure);

} // namespace tonerwise::SiblingLibrary
