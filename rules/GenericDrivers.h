// The rule family of drivers that are general-purpose stand-ins instead of the
// maker's software, and the words its findings and fixes use.
#pragma once

#include "Finding.h"
#include "World.h"

#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::Rules {

// Whether the queue's make and model names a general-purpose driver.
bool isGenericDriver(std::string_view makeAndModel);
// Why the maker's driver would do better, with the maker's hint where known.
std::string driverDetail(std::string_view makeAndModel);
// What to search for to find the maker's driver.
std::string driverQuery(std::string_view makeAndModel);

namespace families {

std::vector<Finding> genericDrivers(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
