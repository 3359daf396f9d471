// Whether a program of the print system runs on this computer, as the
// kernel lists processes under a folder like /proc.
#pragma once

#include <filesystem>
#include <string_view>

namespace tonerwise::Daemons {

inline const std::filesystem::path processesFolder = "/proc";

// Whether some process's command name (its comm, at most 15 bytes) is `name`.
// Processes that end while they are looked at are passed over.
bool running(std::string_view name, const std::filesystem::path& processes = processesFolder);

} // namespace tonerwise::Daemons
