// Opening an address for the user: a web page, a settings page or a "mailto"
// message. In the program the desktop opens it, on the interface thread
// whichever thread asks; tests put a recorder in its place.
#pragma once

#include <functional>
#include <string>
#include <variant>

namespace tonerwise::Workspace {

struct Opened {
    bool operator==(const Opened&) const = default;
};
// The desktop did not open it; the reason is raw evidence.
struct Unopened {
    std::string reason;
    bool operator==(const Unopened&) const = default;
};
using Opening = std::variant<Opened, Unopened>;

// Hands the address to the desktop, or to the opener put in its place.
Opening open(const std::string& address);

// Stands in for the desktop, e.g. a recorder in tests, answering whether the
// address opened; an empty opener restores the desktop.
using Opener = std::function<bool(const std::string& address)>;
void setOpener(Opener opener);

} // namespace tonerwise::Workspace
