// Names joined as a sentence says them, for any rule that lists things.
#pragma once

#include <string>
#include <vector>

namespace tonerwise::Rules {

// "A", "A and B", "A, B and C", in the user's language.
std::string list(const std::vector<std::string>& items);

} // namespace tonerwise::Rules
