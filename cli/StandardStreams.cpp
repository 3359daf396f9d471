/*
 * Adds the line feed in memory first, so text and line feed go out in one write.
 */
#include "StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tonerwise::StandardStreams {

void printLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    // The stream may buffer the text, so a full disk may show only when it is flushed.
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
        exitWith(1, "can't write to standard output");
}

void exitWith(int status, std::string_view errorLine) {
    if (!errorLine.empty()) {
        std::string line(errorLine);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    std::exit(status);
}

} // namespace tonerwise::StandardStreams
