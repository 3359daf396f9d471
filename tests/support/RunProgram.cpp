#include "RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tonerwise::testing {

namespace {

[[noreturn]] void failed(const char* what, int error = errno) {
    throw std::system_error(error, std::generic_category(), what);
}

void check(int result, const char* what) {
    if (result != 0)
        failed(what, result);
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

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

pid_t spawn(const std::string& path, const ProgramRun& run, Pipe& in, Pipe& out, Pipe& err) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> envp = run.environment.entries();
    auto argvPointers = harness::argumentPointers(argv);
    auto envpPointers = harness::argumentPointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    check(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
    check(posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO), "adddup2");
    check(posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO), "adddup2");
    check(posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO), "adddup2");
    if (run.workingDirectory)
        check(posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory->c_str()),
              "addchdir");
    // Its own process group, so that a time-out ends everything it started.
    check(posix_spawnattr_setpgroup(&attributes, 0), "setpgroup");
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    check(posix_spawnattr_setsigdefault(&attributes, &defaults), "setsigdefault");
    check(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF),
          "setflags");

    pid_t pid = -1;
    int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argvPointers.data(),
                             envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    check(result, "posix_spawn");
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    return pid;
}

// Feeds standard input and collects both outputs until they close or time runs out.
bool exchange(const ProgramRun& run, Pipe& in, Pipe& out, Pipe& err, ProgramResult& result) {
    auto deadline = std::chrono::steady_clock::now() + run.timeout;
    std::size_t written = 0;
    if (run.input.empty())
        closeFd(in.write);
    else
        ::fcntl(in.write, F_SETFL, O_NONBLOCK);
    char buffer[1 << 16];
    while (out.read >= 0 || err.read >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            failed("poll");
        }
        for (auto [pipe, text] : {std::pair{&out, &result.out}, std::pair{&err, &result.err}}) {
            pollfd& polled = pipe == &out ? fds[0] : fds[1];
            if (polled.revents == 0)
                continue;
            ssize_t got = ::read(pipe->read, buffer, sizeof buffer);
            if (got > 0)
                text->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                closeFd(pipe->read);
        }
        if (fds[2].revents != 0) {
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
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
    }
    for (int* fd : {&in.write, &out.read, &err.read})
        closeFd(*fd);
    timespec noWait{};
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
