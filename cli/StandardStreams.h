// How the headless modes speak: the result on standard output, at most one
// line on standard error, and the exit status.
#pragma once

#include <string_view>

namespace tonerwise::StandardStreams {

// Writes text and a line feed to standard output. If it cannot be written
// (a full disk, a closed pipe) the process ends with status 1: a result that
// did not arrive is a failure.
void printLine(std::string_view text);

// Writes the line and a line feed to standard error, unless it is empty, and
// ends the process with the status.
[[noreturn]] void exitWith(int status, std::string_view errorLine = {});

} // namespace tonerwise::StandardStreams
