/*
 * Hands the command line to a window entry looked up at run time, and its status back to the
 * caller.
 */
#include "WindowLibrary.h"

#include "SiblingLibrary.h"

namespace tonerwise::WindowLibrary {

int run(int argc, char** argv) {
    using Main = int (*)(int, char**);
    auto start = reinterpret_cast<Main>(SiblingLibrary::entry(
        TONERWISE_WINDOW_LIBRARY, "tonerwise_window_main", "the window can't start"));
    return start(argc, argv);
}

} // namespace tonerwise::WindowLibrary
