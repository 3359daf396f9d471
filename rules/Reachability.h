// The rule family of whether the default printer can be reached: on its cable,
// at its address, on the network.
// Like every family, it takes the whole world and returns its findings in an
// order of its own.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

namespace families {

std::vector<Finding> reachability(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
