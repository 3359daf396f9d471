// Adding the piece that lets this computer find printers by their ".local"
// names.
#pragma once

#include "Fixes.h"

namespace tonerwise::Fixes {

// The package through the desktop's software installer; with none known, or
// no installer on the session bus, the page that says how.
Outcome addNameLookup(const Context& context, const Fix::AddNameLookup& fix);

} // namespace tonerwise::Fixes
