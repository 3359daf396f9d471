// Processes the harness starts: each is stopped by its PID when its owner goes
// out of scope, and is killed by the kernel if the test process dies first
// (parent-death signal), so a failing or crashing test leaves nothing running.
// Each leads a process group of its own, so that one a test stops (SIGSTOP) is
// not woken by job control acting on the group the test was started in.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tonerwise::harness {

// Changes to this process's environment, applied in children or in place.
struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;

    // Sets and unsets the variables in this process.
    void apply() const;
    // This process's environment with the changes, as "NAME=value" entries.
    std::vector<std::string> entries() const;
};

// The null-terminated array of C strings that exec and posix_spawn take; it
// points into `texts`, which must outlive it.
std::vector<char*> argumentPointers(std::vector<std::string>& texts);

class ChildProcess {
  public:
    // Starts argv[0] (searched on PATH when it has no "/") with standard input
    // from /dev/null and standard output and error into one pipe, read by
    // waitForText and output.
    explicit ChildProcess(std::vector<std::string> argv, const Environment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads output until it contains needle, the process closes its output or
    // the limit passes; returns whether needle was seen.
    bool waitForText(std::string_view needle, std::chrono::milliseconds limit);
    // Everything read so far.
    const std::string& output() const { return output_; }

    // False once the process has ended (it is then reaped).
    bool running();

    // Reads the rest of the output and waits for the end; returns the exit
    // status, or 128 + signal.
    int wait();
    // TERM, then KILL after a grace time; returns the exit status as wait does.
    int stop();

  private:
    bool readSome(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
    std::optional<int> status_;
};

struct Finished {
    int status = 0;
    std::string output; // standard output and error together
};

// Runs a command to its end; no time limit, so only for commands that end.
Finished runToEnd(std::vector<std::string> argv, const Environment& environment = {});

} // namespace tonerwise::harness
