// Reading a whole file into memory.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace tonerwise::WholeFile {

// The file's bytes; none when it is missing, unreadable or a directory. Reading
// stops after atMost bytes, so a huge or endless file (/dev/zero) is cut there.
std::optional<std::string> read(const std::string& path,
                                std::size_t atMost = std::numeric_limits<std::size_t>::max());

} // namespace tonerwise::WholeFile
