// The page the "Print a test page" fix sends.
#pragma once

#include <string>

namespace tonerwise::Fixes {

struct TestPage {
    std::string path;
    std::string problem; // empty when the page was written
    bool operator==(const TestPage&) const = default;
};

// Writes the test page into a folder only this user can write.
TestPage writeTestPage();

} // namespace tonerwise::Fixes
