// Reading the text of print-service options: integers, state reasons and the
// comma-separated marker lists. Pure functions, so they can be checked alone.
#pragma once

#include "rules/World.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::OptionText {

// A decimal integer: an optional "+" or "-", then digits only, in 64-bit range.
std::optional<std::int64_t> integer(std::string_view text);

// "printer-state": 5 stopped, 4 processing, anything else idle.
QueueState state(std::optional<std::string_view> text);

// "printer-state-reasons", split at commas and trimmed; "none" and empty
// kinds dropped.
std::vector<StateReason> reasons(std::optional<std::string_view> text);

// One of the marker options: escapes removed, split at commas, trimmed.
std::vector<std::string> splitMarkerList(std::optional<std::string_view> text);

// Pairs the three marker lists by position; as many markers as there are
// names, but no more than the longer of colours and levels.
std::vector<Marker> markers(std::optional<std::string_view> names,
                            std::optional<std::string_view> colors,
                            std::optional<std::string_view> levels);

} // namespace tonerwise::OptionText
