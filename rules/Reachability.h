// The rule family of whether the default printer can be reached: on its cable,
// at its address, on the network.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> reachability(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
