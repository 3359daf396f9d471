/*
 * Loads the window library that lies beside the running executable and passes the command line on
 * to its tonerwise_window_main, whose result becomes the return value.
 */
#include "WindowLibrary.h"

#include "cli/StandardStreams.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace tonerwise::WindowLibrary {

namespace {

// Next to the executable, by its real location, never by a search path or
// the current folder.
std::string libraryPath() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (executable.parent_path() / TONERWISE_WINDOW_LIBRARY).lexically_normal().string();
}

} // namespace

int run(int argc, char** argv) {
    auto path = libraryPath();
    // RTLD_NOW resolves every symbol here, so an incomplete library fails at this line and not
    // while the window runs.
    void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Null when the path was empty, as dlopen was then not called.
        const char* reason = dlerror();
        StandardStreams::exitWith(1, std::string("the window can't start: ") +
                                         (reason ? reason : "can't find where tonerwise is"));
    }
    using Main = int (*)(int, char**);
    auto start = reinterpret_cast<Main>(dlsym(library, "tonerwise_window_main"));
    if (!start)
        StandardStreams::exitWith(1, "the window can't start: " + path + " is not its library");
    return start(argc, argv);
}

} // namespace tonerwise::WindowLibrary
