// The rule family of several queues for the one printer.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> duplicateListings(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
