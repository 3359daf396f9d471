/*
 * Finds a function in a shared library placed relative to the running executable. A failure on the
 * way ends the process, so callers use the pointer without testing it.
 */
#include "SiblingLibrary.h"

#include "cli/StandardStreams.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace tonerwise::SiblingLibrary {

namespace {

std::string libraryPath(const char* relativePath) {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // From /opt/t/bin/tonerwise, "../lib/x.so" becomes /opt/t/lib/x.so.
    return (executable.parent_path() / relativePath).lexically_normal().string();
}

} // namespace

void* entry(const char* relativePath, const char* symbol, std::string_view failure) {
    auto path = libraryPath(relativePath);
    void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // With an empty path dlopen was not called, so dlerror() may have no message to give.
        const char* reason = dlerror();
        StandardStreams::exitWith(1, std::string(failure) + ": " +
                                         (reason ? reason : "can't find where tonerwise is"));
    }
    void* found = dlsym(library, symbol);
    if (!found)
        StandardStreams::exitWith(1, std::string(failure) + ": " + path + " is not its library");
    // The library is never closed here, so the entry outlives this call.
    return found;
}

} // namespace tonerwise::SiblingLibrary
