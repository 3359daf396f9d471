// The headless modes: --check, --dump [--offline], --replay FILE, --help and
// --version.
#pragma once

#include "rules/Diagnosis.h"

#include <functional>
#include <string>
#include <vector>

namespace tonerwise::CommandLineMode {

// The modes that look at this computer (LiveModes.h).
enum class LiveMode { check, dump, offlineDump };

// Carries out a live mode; the program loads them only when one is asked for.
using LiveModes = std::function<void(LiveMode)>;

// Handles the arguments (without the program path) when the first one names
// a mode, and returns whether it did. Failing modes end the process themselves.
bool run(const std::vector<std::string>& arguments, const LiveModes& live);

void replay(const std::string& path);

// The text form of a diagnosis, without a trailing line feed, safe to write
// to a terminal (TerminalText::shown).
std::string render(const Diagnosis& diagnosis);

} // namespace tonerwise::CommandLineMode
