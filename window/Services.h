// What the window's model needs from the rest of the program: a world to
// diagnose and a way to carry out fixes. The program passes the live ones (or
// a recording's), tests pass their own.
#pragma once

#include "desktop/Fixes.h"
#include "rules/Fix.h"
#include "rules/World.h"

#include <QFuture>
#include <functional>
#include <string>

namespace tonerwise {

struct Services {
    // Starts collecting a world; the future may finish on any thread, and
    // always finishes with a world.
    std::function<QFuture<PrinterWorld>()> collect;
    // Carries out a fix and returns when it is done; called on the interface
    // thread, which waits meanwhile.
    std::function<Fixes::Outcome(const Fix&)> apply;
};

namespace LiveServices {

// This computer's print service and network, and the real fix runner. Each
// collection runs on a thread of its own that quitting does not wait for.
Services make();

// Whether a collection is still running (quitting then skips the clean-up
// that would wait for it).
bool collecting();

} // namespace LiveServices

namespace ReplayServices {

// Every check diagnoses `world`; fixes that would start a print-system tool
// report the tool's success instead, and pages still open.
Services make(PrinterWorld world);

} // namespace ReplayServices

} // namespace tonerwise
