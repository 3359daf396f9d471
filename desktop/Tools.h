// Running one of the print system's tools for a fix.
#pragma once

#include "Outcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Tools {

// The tool that sets up and changes queues, which several fixes run.
inline constexpr const char* lpadmin = "/usr/sbin/lpadmin";

// A failure naming the queue when its name begins with "-": the tool would
// read it as an option, so it never reaches one.
std::optional<Fixes::Outcome> refuseOptionLike(const char* tool, const std::string& queue);

// How long a tool may take: they all wait on the print service, and one that
// stopped answering would otherwise keep them waiting for a minute or more.
inline constexpr std::chrono::milliseconds timeLimit = std::chrono::seconds(30);

// The reason of a tool ended at its time limit.
inline constexpr const char* noAnswer = "the print service didn't answer";

// Runs the tool at `path` (no shell, no search path) with its standard output
// thrown away. Exit 0 gives `success`; otherwise its error output decides
// between a refusal and a failure carrying that output, trimmed. A tool still
// running after `limit` is ended, with everything it started, and has failed
// with `noAnswer`.
Fixes::Outcome run(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& success, std::chrono::milliseconds limit = timeLimit);

// Ends every tool still running, with what each started, for a program that
// quits without waiting for them; their `run` calls return as for a tool
// that was killed.
void endRunning();

} // namespace tonerwise::Tools
