// The rule family of ink and toner running low, and the words its findings and
// fixes use.
#pragma once

#include "Finding.h"
#include "World.h"

#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::Rules {

// A supply's name as a person says it: "Black" for "Black Toner Cartridge".
std::string humanColour(std::string_view markerName);
// What to do about the low supplies, with the maker's hint where known.
std::string supplyDetail(std::string_view makeAndModel, const std::vector<std::string>& low);
// What to search for to buy a cartridge of this printer.
std::string cartridgeQuery(std::string_view makeAndModel);

namespace families {

std::vector<Finding> supplies(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
