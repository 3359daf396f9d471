// Setting the paper a queue prints on unless told otherwise.
#pragma once

#include "Fixes.h"

namespace tonerwise::Fixes {

// lpadmin -p QUEUE -o media-default=MEDIA, for A4 or Letter only.
Outcome usePaper(const Context& context, const Fix::UsePaper& fix);

} // namespace tonerwise::Fixes
