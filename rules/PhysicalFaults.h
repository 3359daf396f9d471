// The rule family of what the printer itself reports: jams, empty trays, open
// doors, worn parts.
// Like every family, it takes the whole world and returns its findings in an
// order of its own.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

namespace families {

std::vector<Finding> physicalFaults(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
