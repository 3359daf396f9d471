// The page the "Print a test page" fix sends.
#pragma once

#include <string>
#include <variant>

namespace tonerwise::TestPage {

struct Written {
    std::string path;
    bool operator==(const Written&) const = default;
};

// Why no page was written; nothing may be printed then, as the path might
// lead somewhere else.
struct Unwritten {
    std::string reason;
    bool operator==(const Unwritten&) const = default;
};

// Writes the test page into a folder only this user can write.
std::variant<Written, Unwritten> write();

} // namespace tonerwise::TestPage
