// Running one of the print system's tools for a fix.
#pragma once

#include "Outcome.h"

#include <string>
#include <vector>

namespace tonerwise::Fixes {

// Runs the tool at `path` (no shell, no search path) with its standard output
// thrown away. Exit 0 gives `success`; otherwise its error output decides
// between a refusal and a failure carrying that output, trimmed.
Outcome runTool(const std::string& path, const std::vector<std::string>& arguments,
                const std::string& success);

} // namespace tonerwise::Fixes
