// The rule family of a paused queue and of jobs that stopped moving.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> pausedOrStuck(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
