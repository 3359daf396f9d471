// The rule engine: a pure function from a world to a diagnosis, and the text
// helpers of its rules that other parts of the program share.
#pragma once

#include "Diagnosis.h"
#include "World.h"

#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::Rules {

// Runs every rule family, ranks the findings and writes the status.
Diagnosis diagnose(const PrinterWorld& world);

// Whether the print service says the queue's driver failed or cannot run.
bool driverFailed(const Queue& q);

// Drivers (general-purpose stand-ins instead of the maker's software).
bool isGenericDriver(std::string_view makeAndModel);
std::string driverDetail(std::string_view makeAndModel);
std::string driverQuery(std::string_view makeAndModel);

// Supplies.
std::string humanColour(std::string_view markerName);
std::string list(const std::vector<std::string>& items);
std::string supplyDetail(std::string_view makeAndModel, const std::vector<std::string>& low);
std::string cartridgeQuery(std::string_view makeAndModel);

} // namespace tonerwise::Rules
