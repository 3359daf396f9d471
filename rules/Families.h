// The rule families the engine runs, in this order. Each takes the whole
// world and returns its findings in an order of its own.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules::families {

std::vector<Finding> printService(const PrinterWorld& world);
std::vector<Finding> physicalFaults(const PrinterWorld& world);
std::vector<Finding> queueAndJobs(const PrinterWorld& world);
std::vector<Finding> pausedOrStuck(const PrinterWorld& world);
std::vector<Finding> reachability(const PrinterWorld& world);
std::vector<Finding> duplicateListings(const PrinterWorld& world);
std::vector<Finding> genericDrivers(const PrinterWorld& world);
std::vector<Finding> supplies(const PrinterWorld& world);

} // namespace tonerwise::Rules::families
