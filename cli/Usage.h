// The texts of --help and --version.
#pragma once

#include <string_view>

namespace tonerwise::Usage {

// The modes in brief, and where the manual is.
std::string_view help();

// "tonerwise " and the version the program was built as.
std::string_view version();

} // namespace tonerwise::Usage
