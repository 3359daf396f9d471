// The rule family of a paused queue and of jobs that stopped moving.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

// Whether the queue is held at all: stopped, or marked paused.
bool isHeld(const Queue& q);

// Whether the print service stopped the queue itself, after a page failed to
// go: a job that was being sent waits with it. A queue paused by hand leaves
// no such job, and says "Paused" unless given a reason of its own.
bool stoppedAfterError(const Queue& q);

namespace families {

std::vector<Finding> pausedOrStuck(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
