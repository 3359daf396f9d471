// The print service's jobs not yet completed, with what it says about each:
// the same request serves the check (counting) and the fixes (choosing which
// jobs to let go). Call it where libcups already points at the service.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace tonerwise::JobListing {

// IPP job-state values of jobs not yet completed.
enum class JobState { pending = 3, held = 4, processing = 5, stopped = 6 };

struct Job {
    int id = 0;
    std::string queue; // as the service names it, escapes undone
    std::time_t created = 0;
    JobState state = JobState::pending;
    std::vector<std::string> reasons; // job-state-reasons
    std::string message;              // job-printer-state-message
    bool sent = false;                // time-at-processing is set: it was being printed

    // Held until someone gives a user name and password.
    bool waitsForPassword() const;
    // Held for any other reason.
    bool isHeld() const;
    // Stopped by its driver's error.
    bool failedInDriver() const;
    // Waiting again because its queue stopped while it was being sent. The
    // service marks every waiting job of a stopped queue "printer-stopped"
    // once it restarts, so only a job that was being sent counts.
    bool stoppedWithQueue() const;

    bool operator==(const Job&) const = default;
};

// Every user's jobs not yet completed, in the service's order; empty when it
// cannot be asked. `queue` empty: on every queue.
std::vector<Job> notCompleted(const std::string& queue = {});

} // namespace tonerwise::JobListing
