// The instruction text that tells a language model who it is talking to and
// what it must never do, followed by the facts it must take as certain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::HelperPrompt {

// The fixed part, ending in a line feed.
extern const std::string_view fixedInstructions;

// The fixed part, then "- " and each evidence line as given, one per line.
std::string instructions(const std::vector<std::string>& evidence);

} // namespace tonerwise::HelperPrompt
