// Opening an address for the user: a web page, a settings page or a "mailto"
// message. The desktop's opener, xdg-open, says whether it found a program
// for the address only in its exit status, so that is waited for; tests put
// a recorder in its place.
#pragma once

#include <QCoroTask>
#include <chrono>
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

// How long the opener may take: it hands the address on and returns, but on
// a desktop it does not know it may wait for the program it started. Past
// this the address counts as not opened and the opener is ended.
inline constexpr std::chrono::milliseconds timeLimit = std::chrono::seconds(10);

// Opens the address, waiting for the opener's answer: never on the
// interface thread.
Opening openAndWait(const std::string& address, std::chrono::milliseconds limit = timeLimit);

// The same for the interface thread, which goes on meanwhile.
QCoro::Task<Opening> open(std::string address, std::chrono::milliseconds limit = timeLimit);

// Stands in for the desktop, e.g. a recorder in tests, answering whether the
// address opened; an empty opener restores the desktop.
using Opener = std::function<bool(const std::string& address)>;
void setOpener(Opener opener);

} // namespace tonerwise::Workspace
