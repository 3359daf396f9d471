// How much memory this process holds: its resident set, in bytes.
#pragma once

#include <fstream>
#include <string>

namespace tonerwise::testing {

inline long long residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long long kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

} // namespace tonerwise::testing
