// A fresh folder under the temporary directory, private to one harness piece.
#pragma once

#include <filesystem>

namespace tonerwise::harness {

// pattern ends in "XXXXXX"; the folder is readable by all (cupsd's backends run
// as another user).
std::filesystem::path makeTemporaryFolder(const char* pattern);

// Whether a Unix socket at path accepts a connection.
bool socketAnswers(const std::filesystem::path& path);

} // namespace tonerwise::harness
