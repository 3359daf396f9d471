// What the window's model needs from the rest of the program: a world to
// diagnose and a way to carry out fixes. The program passes the live ones (or
// a recording's), tests pass their own.
#pragma once

#include "desktop/Fixes.h"
#include "probes/Probe.h"
#include "rules/Fix.h"
#include "rules/World.h"

#include <QFuture>
#include <chrono>
#include <functional>
#include <string>
#include <variant>

namespace tonerwise {

struct Services {
    // A world, or the reason there is none.
    using Collected = std::variant<PrinterWorld, Probe::Uncollected>;
    // Starts collecting a world; the future may finish on any thread.
    std::function<QFuture<Collected>()> collect;
    // Starts carrying out a fix; the future may finish on any thread, with
    // the fix's outcome.
    std::function<QFuture<Fixes::Outcome>(const Fix&)> apply;
};

namespace LiveServices {

// This computer's print service and network, and the real fix runner giving
// each tool `toolLimit`. Each collection and each fix runs on a thread of its
// own that quitting does not wait for.
Services make(std::chrono::milliseconds toolLimit = Tools::timeLimit);

// Whether a collection or a fix is still running (quitting then skips the
// clean-up that would wait for it).
bool working();

} // namespace LiveServices

namespace ReplayServices {

// Every check diagnoses `world`; fixes read the recording instead of this
// computer, those that would start a print-system tool report the tool's
// success instead, and pages still open. Each fix runs on a thread of its
// own, as on this computer.
Services make(PrinterWorld world);

} // namespace ReplayServices

} // namespace tonerwise
