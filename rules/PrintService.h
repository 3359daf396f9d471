// The rule family that checks the print service answers at all.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> printService(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
