// The rule family of the default queue turning work away, its driver failing,
// and jobs held back or waiting for a password.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

// Whether the print service says the queue's driver failed or cannot run.
bool driverFailed(const Queue& q);

namespace families {

std::vector<Finding> queueAndJobs(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
