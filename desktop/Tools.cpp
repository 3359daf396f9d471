#include "Tools.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tonerwise::Tools {

using Fixes::Outcome;

namespace {

using Clock = std::chrono::steady_clock;

// The tools started and not yet reaped: a PID here is never one the system
// may have given to another process.
std::mutex runningLock;
std::set<pid_t> runningTools;

void started(pid_t pid) {
    std::lock_guard lock(runningLock);
    runningTools.insert(pid);
}

// Reaps the tool, then forgets it, as one step for endRunning.
pid_t reap(pid_t pid, int* status, int options) {
    std::lock_guard lock(runningLock);
    pid_t ended = ::waitpid(pid, status, options);
    if (ended == pid)
        runningTools.erase(pid);
    return ended;
}

int millisecondsUntil(Clock::time_point deadline) {
    // Rounded up: poll must not come back before the deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads until every writer has closed the pipe; none when the deadline
// passes first.
std::optional<std::string> readAll(int fd, Clock::time_point deadline) {
    std::string text;
    std::array<char, 4096> chunk;
    for (;;) {
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
        if (ready == 0)
            return std::nullopt;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return text;
        }
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got > 0)
            text.append(chunk.data(), static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

// The tool's exit status; none when it is still running at the deadline (it
// may have closed its error output and gone on).
std::optional<int> waitUntil(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t ended = reap(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The tool leads a session and process group of its own: ending the group
// ends whatever it started too.
Outcome endedAtItsLimit(pid_t pid) {
    ::kill(-pid, SIGKILL);
    while (reap(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Outcome::failed(noAnswer);
}

Outcome refusalOrFailure(const std::string& errorOutput) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(errorOutput.data(), qsizetype(errorOutput.size())));
    if (utf8.hasError())
        text.clear();
    const QString lowered = text.toLower();
    // firewall-cmd says "Authorization failed." when polkit refuses.
    for (const char* word : {"forbidden", "not authorized", "unauthorized", "authorization failed"})
        if (lowered.contains(QLatin1String(word)))
            return Outcome::notPermitted();
    // The status code, never the digits inside a name such as "HP_M401".
    static const QRegularExpression statusCode(QStringLiteral("(?<!\\w)401(?!\\w)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    if (text.contains(statusCode))
        return Outcome::notPermitted();
    return Outcome::failed(text.trimmed().toStdString());
}

// The pipe's ends kept clear of 0, 1 and 2, which this program may have
// started without: an end there would be closed by the child's own
// redirections. Close-on-exec, so the child keeps only the copy made for its
// standard error and end of file arrives exactly when the tool is done writing.
bool openErrorPipe(std::array<int, 2>& ends) {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        return false;
    for (int& end : ends) {
        if (end > STDERR_FILENO)
            continue;
        int moved = ::fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        int error = errno;
        ::close(end);
        end = moved;
        if (moved < 0) {
            for (int other : ends)
                if (other >= 0)
                    ::close(other);
            errno = error;
            return false;
        }
    }
    return true;
}

// The file actions, attributes and arguments of one spawn, released on every
// path out.
struct Spawn {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    std::vector<std::string> texts;
    std::vector<char*> argv;

    Spawn(const std::string& path, const std::vector<std::string>& arguments, int errorFd) {
        posix_spawn_file_actions_init(&actions);
        // No terminal to prompt on and nothing to read: a tool that would ask
        // for a password fails with the refusal instead of waiting.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // A full standard output pipe would stall the tool; nobody reads it.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        // Some tools begin their messages with argv[0]: give them their plain name.
        texts.push_back(path.substr(path.rfind('/') + 1));
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
    }
    ~Spawn() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
};

} // namespace

Outcome run(const std::string& path, const std::vector<std::string>& arguments,
            const std::string& success, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::array<int, 2> errorPipe;
    if (!openErrorPipe(errorPipe))
        return Outcome::failed(std::system_category().message(errno));

    pid_t pid = 0;
    int spawnError = 0;
    {
        Spawn spawn(path, arguments, errorPipe[1]);
        spawnError = ::posix_spawn(&pid, path.c_str(), &spawn.actions, &spawn.attributes,
                                   spawn.argv.data(), environ);
    }
    ::close(errorPipe[1]);
    if (spawnError == 0)
        started(pid);
    if (spawnError != 0) {
        ::close(errorPipe[0]);
        return Outcome::failed(std::system_category().message(spawnError));
    }

    const auto errorOutput = readAll(errorPipe[0], deadline);
    ::close(errorPipe[0]);
    if (!errorOutput)
        return endedAtItsLimit(pid);

    const auto status = waitUntil(pid, deadline);
    if (!status)
        return endedAtItsLimit(pid);
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return Outcome::success(success);
    return refusalOrFailure(*errorOutput);
}

void endRunning() {
    std::lock_guard lock(runningLock);
    for (pid_t pid : runningTools)
        ::kill(-pid, SIGKILL);
}

std::optional<Fixes::Outcome> refuseOptionLike(const char* tool, const std::string& queue) {
    if (!queue.starts_with('-'))
        return std::nullopt;
    return Fixes::Outcome::failed(queue + ": not passed to " + tool +
                                  ", a queue name beginning with \"-\" would be read as an option");
}

} // namespace tonerwise::Tools
