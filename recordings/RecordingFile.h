// A recording read from a file, for --replay and for the window's
// TONERWISE_REPLAY: the world, or why there is none. Whoever asked decides
// what a failure means; nothing here ends the process.
#pragma once

#include "rules/World.h"

#include <string>
#include <variant>

namespace tonerwise::RecordingFile {

// Why the file gave no world, as the one line on standard error that the
// command line and the window's start end with.
struct Unreadable {
    std::string reason;
    bool operator==(const Unreadable&) const = default;
};

std::variant<PrinterWorld, Unreadable> read(const std::string& path);

} // namespace tonerwise::RecordingFile
