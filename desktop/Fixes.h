// Carrying out a fix the user chose: queue repairs run the print system's own
// tools, everything else opens a page. The result is one plain outcome.
#pragma once

#include "Outcome.h"
#include "Tools.h"
#include "rules/Fix.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tonerwise::Fixes {

// Returns only when any tool it started has ended; a tool is given `toolLimit`.
// A tool refused for lack of rights is followed by the same change through
// cups-pk-helper where it can make it (Permission.h), given the same limit.
Outcome apply(const Fix& fix, std::chrono::milliseconds toolLimit = Tools::timeLimit);

// Starts the print-system tool at `path` and turns its end into an outcome,
// `success` being the message when it worked.
using ToolRunner =
    std::function<Outcome(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& success)>;

// apply with the tools started by `run` instead: a demonstration can answer
// for them without touching the print system.
Outcome apply(const Fix& fix, const ToolRunner& run);

namespace detail {

// The web search for `text`.
std::string searchAddress(const std::string& text);

} // namespace detail

} // namespace tonerwise::Fixes
