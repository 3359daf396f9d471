#include "TestPage.h"

#include "catalogue/Catalogue.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tonerwise::TestPage {

namespace {

constexpr const char* fileName = "tonerwise-test-page.txt";
// TRANSLATORS: the text printed on the test page.
constexpr const char* pageText = Catalogue::mark(
    "This is a test page from Tonerwise.\n\nIf you can read this, your printer is working.\n");

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// Owns one open descriptor.
struct Descriptor {
    int fd;
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Opens the folder itself, never a link in its place, and only when this user
// owns it and nobody else may write in it.
int openPrivateFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session's runtime folder when it is sound, else a folder of ours under
// the temporary directory, made on first use.
std::string chooseFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); isAbsolute(runtime)) {
        Descriptor probe(openPrivateFolder(runtime));
        if (probe.fd >= 0)
            return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = isAbsolute(tmp) ? tmp : "/tmp";
    folder += "/tonerwise-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// Writes the whole text to a fresh file beside the page, then renames it over
// the page, so a reader sees the old page or the new one, never half of one.
int writeAtomically(int folderFd) {
    const std::string scratch = std::string(".") + fileName + "." + std::to_string(::getpid());
    ::unlinkat(folderFd, scratch.c_str(), 0);
    Descriptor file(::openat(folderFd, scratch.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd < 0)
        return errno;
    std::string_view rest = Catalogue::tr(pageText);
    while (!rest.empty()) {
        ssize_t wrote = ::write(file.fd, rest.data(), rest.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            int error = errno;
            ::unlinkat(folderFd, scratch.c_str(), 0);
            return error;
        }
        rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (::renameat(folderFd, scratch.c_str(), folderFd, fileName) != 0) {
        int error = errno;
        ::unlinkat(folderFd, scratch.c_str(), 0);
        return error;
    }
    return 0;
}

} // namespace

std::variant<Written, Unwritten> write() {
    const std::string folder = chooseFolder();
    const std::string path = folder + "/" + fileName;
    Descriptor folderFd(openPrivateFolder(folder));
    if (folderFd.fd < 0)
        return Unwritten{folder + " is not a folder only this account can write"};
    if (int error = writeAtomically(folderFd.fd))
        return Unwritten{"Couldn't write " + path + ": " + std::system_category().message(error)};
    return Written{path};
}

} // namespace tonerwise::TestPage
