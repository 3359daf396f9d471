// Carrying out a fix the user chose: queue repairs run the print system's own
// tools, everything else opens a page. The result is one plain outcome.
#pragma once

#include "Outcome.h"
#include "rules/Fix.h"

#include <string>

namespace tonerwise::Fixes {

// Returns only when any tool it started has ended.
Outcome apply(const Fix& fix);

namespace detail {

// The web search for `text`.
std::string searchAddress(const std::string& text);

} // namespace detail

} // namespace tonerwise::Fixes
