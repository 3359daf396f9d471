/*
 * Merges environment changes into one set and runs the tonerwise binary through `ip` inside a
 * namespace, handing back what runProgram reports.
 */
#include "LiveRun.h"

namespace tonerwise::testing {

harness::Environment combined(std::initializer_list<harness::Environment> parts) {
    harness::Environment result;
    for (const auto& part : parts) {
        result.set.insert(result.set.end(), part.set.begin(), part.set.end());
        result.unset.insert(result.unset.end(), part.unset.begin(), part.unset.end());
    }
    result.unset.insert(result.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    return result;
}

ProgramResult tonerwiseInside(const harness::NetworkNamespace& place,
                              std::vector<std::string> arguments,
                              const harness::Environment& environment) {
    auto argv = place.inside({tonerwiseBinary()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The first element is left out because runProgram puts its own path argument in that place;
    // the namespace's arguments, the binary and the caller's arguments follow in order.
    return runProgram("/usr/sbin/ip",
                      {.arguments = {argv.begin() + 1, argv.end()}, .environment = environment});
}

} // namespace tonerwise::testing
