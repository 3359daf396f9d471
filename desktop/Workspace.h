// Opening an address for the user: a web page, a settings page or a "mailto"
// message. In the program the desktop opens it, on the interface thread
// whichever thread asks; tests put a recorder in its place.
#pragma once

#include <functional>
#include <string>

namespace tonerwise::Workspace {

using Opener = std::function<bool(const std::string& address)>;

// Hands the address to the current opener and returns its answer.
bool open(const std::string& address);

// Replaces the desktop, e.g. with a recorder in tests; an empty opener restores it.
void setOpener(Opener opener);

} // namespace tonerwise::Workspace
