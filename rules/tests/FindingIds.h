// The ids of findings in order: what most ranking tests compare.
#pragma once

#include "rules/Finding.h"

#include <string>
#include <vector>

namespace tonerwise {

inline std::vector<std::string> ids(const std::vector<Finding>& findings) {
    std::vector<std::string> found;
    for (const Finding& f : findings)
        found.push_back(f.id);
    return found;
}

} // namespace tonerwise
