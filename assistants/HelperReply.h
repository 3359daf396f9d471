// One answer from an assistant.
#pragma once

#include <string>
#include <string_view>

namespace tonerwise {

struct HelperReply {
    std::string message;

    // Both assistants shape raw answers alike: white space and line breaks trimmed
    // from both ends.
    static HelperReply fromAnswer(std::string_view raw);

    bool operator==(const HelperReply&) const = default;
};

} // namespace tonerwise
