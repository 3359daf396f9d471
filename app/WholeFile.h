// Reading a whole file into memory.
#pragma once

#include <optional>
#include <string>

namespace tonerwise::WholeFile {

// The file's bytes; none when it is missing, unreadable or a directory.
std::optional<std::string> read(const std::string& path);

} // namespace tonerwise::WholeFile
