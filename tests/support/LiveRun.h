// Running the real binary's live modes inside a network namespace a test made,
// with the environments of the components it talks to.
#pragma once

#include "tests/support/AvahiNetwork.h"
#include "tests/support/RunProgram.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tonerwise::testing {

// The parts' changes together, and no display of any kind: the headless
// modes must not need one.
harness::Environment combined(std::initializer_list<harness::Environment> parts);

// tonerwise with the arguments, run inside the namespace.
ProgramResult tonerwiseInside(const harness::NetworkNamespace& place,
                              std::vector<std::string> arguments,
                              const harness::Environment& environment);

} // namespace tonerwise::testing
