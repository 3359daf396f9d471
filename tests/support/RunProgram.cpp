/*
 * Forks and executes a program with pipes for its three standard streams, then polls them until
 * both outputs close or the deadline passes. runProgram goes through spawn, exchange and waitpid
 * in that order; on a time-out or an error it kills the child's whole process group, whose id is
 * the child's pid. The pipes are passed by reference and each end is closed once its work is done,
 * since a write end left open would hide end-of-file from the reader. SIGPIPE stays blocked in the
 * calling thread while input is written.
 */
#include "RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tonerwise::testing {

namespace {

// The default argument is evaluated at each call, so it picks up errno as the failed call left it;
// spawn passes the child's errno instead.
[[noreturn]] void failed(const char* what, int error = errno) {
    throw std::system_error(error, std::generic_category(), what);
}

// The -1 makes a second close harmless, and exchange reads it as the sign that a stream has ended.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Owns both ends. Close-on-exec keeps them out of the started program, which gets only the copies
// that dup2 puts on 0, 1 and 2.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            failed("pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// Started as ChildProcess starts its own: the kernel kills it when this
// process dies, so a test that crashes leaves nothing behind. It leads a
// process group of its own, so that a time-out ends everything it started.
pid_t spawn(const std::string& path, const ProgramRun& run, Pipe& in, Pipe& out, Pipe& err) {
    // Everything that allocates is done before the fork, as the child may not. The pointer arrays
    // refer to the strings in argv and envp, so those must stay unchanged until the exec.
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> envp = run.environment.entries();
    auto argvPointers = harness::argumentPointers(argv);
    auto envpPointers = harness::argumentPointers(envp);
    const char* folder = run.workingDirectory ? run.workingDirectory->c_str() : nullptr;

    // Carries the child's errno when it cannot start; closed by its exec.
    Pipe failure;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        failed("fork");
    if (pid == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come, so the child has
        // to notice by itself.
        if (::getppid() != parent)
            ::_exit(127);
        // An ignored signal stays ignored across exec, so without this a parent that ignores
        // SIGPIPE would pass that on to the program.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        int error = 0;
        // The group is made before exec, and the parent's read of the failure pipe returns only
        // after exec or an error. The group therefore exists by the time runProgram may have to
        // kill it.
        if (::setpgid(0, 0) != 0 || (folder && ::chdir(folder) != 0) ||
            ::dup2(in.read, STDIN_FILENO) < 0 || ::dup2(out.write, STDOUT_FILENO) < 0 ||
            ::dup2(err.write, STDERR_FILENO) < 0)
            error = errno;
        else {
            ::execve(path.c_str(), argvPointers.data(), envpPointers.data());
            error = errno;
        }
        [[maybe_unused]] auto told = ::write(failure.write, &error, sizeof error);
        ::_exit(127);
    }
    // With its own write end still open, the parent would wait forever in the read below after a
    // successful exec.
    closeFd(failure.write);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(failure.read, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    // The child has its own copies of these. A write end kept here would stop out and err from
    // reaching end-of-file when the program exits.
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    // A whole int means that a step up to exec failed; a successful exec closes the pipe and read
    // gives 0. The child is reaped here because the caller never learns its pid.
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(pid, nullptr, 0);
        failed("exec", error);
    }
    return pid;
}

// Feeds standard input and collects both outputs until they close or time runs out.
bool exchange(const ProgramRun& run, Pipe& in, Pipe& out, Pipe& err, ProgramResult& result) {
    auto deadline = std::chrono::steady_clock::now() + run.timeout;
    std::size_t written = 0;
    // Without input the program sees end-of-file at once. With input, writes must not block: the
    // program could be waiting for its output to be read while this process waited to write.
    if (run.input.empty())
        closeFd(in.write);
    else
        ::fcntl(in.write, F_SETFL, O_NONBLOCK);
    char buffer[1 << 16];
    while (out.read >= 0 || err.read >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a millisecond is cut to 0 and counts as time up. A negative value must not
        // reach poll, which would then wait without limit.
        if (left.count() <= 0)
            return false;
        // poll passes over negative descriptors and leaves their revents at 0, so closed streams
        // need no case of their own.
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            failed("poll");
        }
        for (auto [pipe, text] : {std::pair{&out, &result.out}, std::pair{&err, &result.err}}) {
            pollfd& polled = pipe == &out ? fds[0] : fds[1];
            // A hang-up or an error counts as well as data, because it is the read that then
            // brings out the end-of-file.
            if (polled.revents == 0)
                continue;
            ssize_t got = ::read(pipe->read, buffer, sizeof buffer);
            if (got > 0)
                text->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                closeFd(pipe->read);
        }
        if (fds[2].revents != 0) {
            // A write may take less than it is offered, so `written` marks where the next round
            // goes on.
            ssize_t put = ::write(in.write, run.input.data() + written, run.input.size() - written);
            if (put > 0)
                written += static_cast<std::size_t>(put);
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == run.input.size())
                closeFd(in.write); // it stopped reading, or has it all
        }
    }
    return true;
}

} // namespace

ProgramResult runProgram(const std::string& path, const ProgramRun& run) {
    Pipe in, out, err;
    pid_t pid = spawn(path, run, in, out, err);

    // A program that stops reading its input must not end this process.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocking comes after the fork, so the program does not inherit it. A write to a closed pipe
    // now fails with EPIPE, and exchange answers by closing the input.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    ProgramResult result;
    bool finished = false;
    try {
        finished = exchange(run, in, out, err, result);
    } catch (...) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    if (!finished) {
        // Set before the wait below, so that the SIGKILL sent here is reported as a time-out and
        // not as a signal.
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
    }
    // The input may still be open here, when both outputs closed before all of it was taken.
    for (int* fd : {&in.write, &out.read, &err.read})
        closeFd(*fd);
    timespec noWait{};
    // A SIGPIPE from the writes is still pending and has to be taken away first, or it would be
    // delivered when the old mask returns.
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            failed("waitpid");
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !result.timedOut)
        result.signal = WTERMSIG(status);
    return result;
}

std::string describe(const ProgramResult& result) {
    auto excerpt = [](const std::string& text) {
        return text.size() > 2000 ? text.substr(0, 2000) + "…" : text;
    };
    // The time-out is asked first: such a run keeps signal at 0 and would otherwise read as an
    // exit status.
    std::string text = result.timedOut ? "timed out"
                       : result.signal ? "killed by signal " + std::to_string(result.signal)
                                       : "exit status " + std::to_string(result.exitStatus);
    return text + "\n--- stdout\n" + excerpt(result.out) + "\n--- stderr\n" + excerpt(result.err);
}

std::string tonerwiseBinary() {
    return TONERWISE_BINARY;
}

std::string sourceDirectory() {
    return TONERWISE_SOURCE_DIR;
}

} // namespace tonerwise::testing
