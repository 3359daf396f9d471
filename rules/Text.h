// Unicode-aware text helpers the rules share.
#pragma once

#include <string>
#include <string_view>

namespace tonerwise::text {

// Full Unicode lower-casing of UTF-8 text (invalid sequences pass through).
std::string lowercased(std::string_view utf8);

// Trims blanks of any width (Unicode Zs) and tabs from both ends; never line breaks.
std::string trimmedBlanks(std::string_view utf8);

} // namespace tonerwise::text
