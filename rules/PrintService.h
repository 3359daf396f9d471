// The rule family that checks the print service answers at all.
// Like every family, it takes the whole world and returns its findings in an
// order of its own.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

namespace families {

std::vector<Finding> printService(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
