/*
 * Creates a uniquely named folder and finds out by a trial connection whether a Unix socket has a
 * listener.
 */
#include "TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tonerwise::harness {

std::filesystem::path makeTemporaryFolder(const char* pattern) {
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    // mkdtemp writes the chosen name over the X's, so path holds the real folder afterwards.
    if (!mkdtemp(path.data()))
        throw std::runtime_error("harness: mkdtemp failed");
    // mkdtemp gives access to the owner only.
    chmod(path.c_str(), 0755);
    return path;
}

bool socketAnswers(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{.sun_family = AF_UNIX};
    // The struct starts zeroed and one byte is held back, so the path in it ends in a null.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace tonerwise::harness
