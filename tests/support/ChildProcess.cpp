/*
 * Starts a program with fork and execve, gathers its standard output and error from one pipe, and
 * reduces the way it ended to a single number. Whatever needs memory is prepared before the fork,
 * so that the child has little left to do but exec. Afterwards the methods share the PID, the
 * pipe's read end and the decoded status. A read end of -1 means that no more output will come; a
 * set status means that the child has been reaped and its PID must not be signalled or waited for
 * again.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tonerwise::harness {

namespace {

// The search runs in the parent because execve does none itself, and so a missing program is an
// exception here rather than a child that exits with 127. It uses this process's PATH, not one set
// in the Environment passed to the child.
std::string resolve(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    std::size_t start = 0;
    // The end counts as a start too, so that a trailing colon yields an empty folder, meaning the
    // current one: "/bin:" is tried at 0 and at 5, and the next start, 6, ends the loop.
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    throw std::runtime_error("harness: no program " + program + " on PATH");
}

// An exit code passes unchanged; SIGTERM (15) becomes 143 and SIGKILL (9) becomes 137. The status
// must come from a process that has ended.
int decode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

// setenv and unsetenv change the environment for the whole process and must not run while another
// thread reads it.
void Environment::apply() const {
    for (const auto& [name, value] : set)
        setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : unset)
        unsetenv(name.c_str());
}

std::vector<char*> argumentPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment::entries() const {
    std::vector<std::string> result;
    // Inherited entries whose name is set or unset are left out, so that the new values appended
    // below do not appear beside old ones.
    auto changed = [&](std::string_view entry) {
        auto name = entry.substr(0, entry.find('='));
        for (const auto& [n, v] : set)
            if (n == name)
                return true;
        for (const auto& n : unset)
            if (n == name)
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!changed(*e))
            result.emplace_back(*e);
    for (const auto& [name, value] : set)
        result.push_back(name + "=" + value);
    return result;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const Environment& environment) {
    // Allocation has to be over before the fork: in a process with threads the child may inherit a
    // heap lock that nobody will release. The pointer arrays refer to argv and env, which stay
    // untouched until execve.
    argv.at(0) = resolve(argv.at(0));
    auto env = environment.entries();
    auto argvPointers = argumentPointers(argv);
    auto envPointers = argumentPointers(env);

    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; one holding the write
    // end would delay the end of file that wait() reads for.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("harness: pipe failed");
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("harness: fork failed");
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // PID shows that case.
        if (getppid() != parent)
            _exit(127);
        // A group of its own: the test's group belongs to whatever started the
        // run and is orphaned when that exits first, and the kernel then sends
        // SIGHUP and SIGCONT to each member if one is stopped. A cupsd a test
        // froze would wake and reload, closing its socket under the request
        // that was meant to hang.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(devnull, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        // dup2's copies do not inherit close-on-exec, so 0, 1 and 2 survive. execve returns only
        // on failure, which the owner then sees as exit status 127.
        execve(argvPointers[0], argvPointers.data(), envPointers.data());
        _exit(127);
    }
    // Here too, so that the child is in its group before anyone can stop it;
    // whichever side comes second fails harmlessly.
    setpgid(pid_, pid_);
    // With the parent's own copy of the write end open, read would never report the end of the
    // output.
    close(fds[1]);
    output_fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    stop();
}

// True means that new bytes were added. False may be a timeout, the end of the output or an error;
// callers tell them apart by output_fd_, which becomes -1 when read yields nothing more.
bool ChildProcess::readSome(std::chrono::milliseconds limit) {
    if (output_fd_ < 0)
        return false;
    pollfd p{.fd = output_fd_, .events = POLLIN};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0)
        return false;
    char buffer[4096];
    ssize_t n = read(output_fd_, buffer, sizeof buffer);
    if (n <= 0) {
        close(output_fd_);
        output_fd_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ChildProcess::waitForText(std::string_view needle, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The search covers everything read since the start, so text that arrived in an earlier call
    // matches at once, even with a limit of zero.
    while (output_.find(needle) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_fd_ < 0)
            return false;
        readSome(left);
    }
    return true;
}

bool ChildProcess::running() {
    if (status_ || pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    status_ = decode(status);
    // Takes what is still in the pipe, so that output() has the last words of a process that
    // failed. The zero limit avoids waiting for a descendant that keeps the pipe open.
    while (readSome(std::chrono::milliseconds(0))) {
    }
    return false;
}

int ChildProcess::wait() {
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit. A
    // descendant that inherited the pipe prolongs this loop until it closes it.
    while (output_fd_ >= 0)
        readSome(std::chrono::milliseconds(1000));
    if (!status_ && pid_ > 0) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = decode(status);
    }
    return status_.value_or(0);
}

int ChildProcess::stop() {
    // Once reaped, the PID may belong to another process, so no signal may be sent.
    if (pid_ <= 0 || status_)
        return status_.value_or(0);
    kill(pid_, SIGTERM);
    // 500 polls 10 ms apart give about five seconds. A child frozen with SIGSTOP leaves SIGTERM
    // pending and uses up all of it; SIGKILL ends it even while stopped.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = decode(status);
            break;
        }
        usleep(10'000);
    }
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = decode(status);
    }
    if (output_fd_ >= 0) {
        close(output_fd_);
        output_fd_ = -1;
    }
    return *status_;
}

Finished runToEnd(std::vector<std::string> argv, const Environment& environment) {
    ChildProcess child(std::move(argv), environment);
    int status = child.wait();
    return {status, child.output()};
}

} // namespace tonerwise::harness
