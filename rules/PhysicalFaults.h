// The rule family of what the printer itself reports: jams, empty trays, open
// doors, worn parts.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> physicalFaults(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
