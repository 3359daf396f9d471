// The rule family of several queues for the one printer.
// Like every family, it takes the whole world and returns its findings in an
// order of its own.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

namespace families {

std::vector<Finding> duplicateListings(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
