// Percent escapes as the print service and DNS-SD put them into URIs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::PercentEncoding {

// None when an escape is malformed or the bytes it gives are not UTF-8.
std::optional<std::string> decoded(std::string_view text);

// Every byte but letters, digits, "-", ".", "_" and "~" as an escape.
std::string encoded(std::string_view text);

} // namespace tonerwise::PercentEncoding
