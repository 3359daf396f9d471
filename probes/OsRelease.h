// Which distribution this computer runs, as os-release(5) names it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::OsRelease {

// Where os-release(5) says to look, the first that can be read.
inline constexpr std::string_view etcFile = "/etc/os-release";
inline constexpr std::string_view libFile = "/usr/lib/os-release";

// The file's ID, then the words of its ID_LIKE, in order, each as written
// (quotes and backslash escapes undone); empty when neither file can be read
// or names no ID. A file of more than 64 KiB is not one.
std::vector<std::string> distribution(std::string_view first = etcFile,
                                      std::string_view fallback = libFile);

} // namespace tonerwise::OsRelease
