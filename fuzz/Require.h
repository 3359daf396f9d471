// A property every input must keep; a broken one is reported to libFuzzer as a
// crash, so the input is saved and the run fails.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tonerwise::fuzz {

inline void require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

} // namespace tonerwise::fuzz
