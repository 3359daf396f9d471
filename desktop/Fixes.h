// Carrying out a fix the user chose: queue repairs run the print system's own
// tools, everything else opens a page. The result is one plain outcome.
#pragma once

#include "FixContext.h"
#include "Outcome.h"
#include "Tools.h"
#include "rules/Fix.h"

#include <chrono>
#include <string>

namespace tonerwise::Fixes {

// Returns only when any tool it started has ended. Whatever the fix reads or
// starts comes from `context`.
Outcome apply(const Fix& fix, const Context& context);

// On this computer, each tool given `toolLimit`; a tool refused for lack of
// rights is followed by the same change through cups-pk-helper where it can
// make it (Permission.h), with the same limit.
Outcome apply(const Fix& fix, std::chrono::milliseconds toolLimit = Tools::timeLimit);

namespace detail {

// The web search for `text`.
std::string searchAddress(const std::string& text);

} // namespace detail

} // namespace tonerwise::Fixes
