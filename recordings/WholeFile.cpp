/*
 * Gathers a file's bytes through POSIX reads into one string, up to the caller's limit.
 */
#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tonerwise::WholeFile {

std::optional<std::string> read(const std::string& path, std::size_t atMost) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    // A read interrupted by a signal (EINTR) matches no branch below and is tried again.
    while (bytes.size() < atMost) {
        // The request shrinks to what is left, so the result never exceeds atMost.
        ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, atMost - bytes.size()));
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) { // a directory fails here, with EISDIR
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace tonerwise::WholeFile
