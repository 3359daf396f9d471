// Running a program to its end from a test: its exit, its standard output and
// its standard error, kept apart, with a time limit.
#pragma once

#include "tests/support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::testing {

struct ProgramRun {
    std::vector<std::string> arguments; // without the program path
    harness::Environment environment;   // changes to the inherited one
    std::string input;                  // all of standard input
    std::optional<std::string> workingDirectory;
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};
};

struct ProgramResult {
    int exitStatus = -1;   // -1 unless the program exited
    int signal = 0;        // the signal that ended it, or 0
    bool timedOut = false; // it was killed at the time limit
    std::string out;
    std::string err;

    bool exited(int status) const { return signal == 0 && !timedOut && exitStatus == status; }
};

// Runs the program at path in its own process group; at the time limit the
// group is killed. Throws std::system_error when it cannot be started.
ProgramResult runProgram(const std::string& path, const ProgramRun& run = {});

// What a test needs to say when a result is not the expected one.
std::string describe(const ProgramResult& result);

// The tonerwise executable under test and the source tree's top folder.
std::string tonerwiseBinary();
std::string sourceDirectory();

} // namespace tonerwise::testing
