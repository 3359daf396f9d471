#include "RunTool.h"

#include <QString>
#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace tonerwise::Fixes {

namespace {

// Reads until every writer has closed the pipe.
std::string readAll(int fd) {
    std::string text;
    std::array<char, 4096> chunk;
    for (;;) {
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got > 0)
            text.append(chunk.data(), static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

Outcome refusalOrFailure(const std::string& errorOutput) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(errorOutput.data(), qsizetype(errorOutput.size())));
    if (utf8.hasError())
        text.clear();
    const QString lowered = text.toLower();
    for (const char* word : {"forbidden", "not authorized", "unauthorized", "401"})
        if (lowered.contains(QLatin1String(word)))
            return Outcome::notPermitted();
    return Outcome::failed(text.trimmed().toStdString());
}

// The file actions and arguments of one spawn, released on every path out.
struct Spawn {
    posix_spawn_file_actions_t actions;
    std::vector<std::string> texts;
    std::vector<char*> argv;

    Spawn(const std::string& path, const std::vector<std::string>& arguments, int errorFd) {
        posix_spawn_file_actions_init(&actions);
        // A full standard output pipe would stall the tool; nobody reads it.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
        // Some tools begin their messages with argv[0]: give them their plain name.
        texts.push_back(path.substr(path.rfind('/') + 1));
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
    }
    ~Spawn() { posix_spawn_file_actions_destroy(&actions); }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
};

} // namespace

Outcome runTool(const std::string& path, const std::vector<std::string>& arguments,
                const std::string& success) {
    // Close-on-exec: the child keeps only the copy made for its standard error,
    // so end of file arrives exactly when the tool is done writing.
    std::array<int, 2> errorPipe;
    if (::pipe2(errorPipe.data(), O_CLOEXEC) != 0)
        return Outcome::failed(std::system_category().message(errno));

    pid_t pid = 0;
    int spawnError = 0;
    {
        Spawn spawn(path, arguments, errorPipe[1]);
        spawnError =
            ::posix_spawn(&pid, path.c_str(), &spawn.actions, nullptr, spawn.argv.data(), environ);
    }
    ::close(errorPipe[1]);
    if (spawnError != 0) {
        ::close(errorPipe[0]);
        return Outcome::failed(std::system_category().message(spawnError));
    }

    const std::string errorOutput = readAll(errorPipe[0]);
    ::close(errorPipe[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return Outcome::failed(std::system_category().message(errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return Outcome::success(success);
    return refusalOrFailure(errorOutput);
}

} // namespace tonerwise::Fixes
