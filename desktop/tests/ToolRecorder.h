// Stands in for the print system's tools in a fix's context: records each
// call and answers as told.
#pragma once

#include "desktop/FixContext.h"

#include <string>
#include <vector>

namespace tonerwise::Fixes::testing {

struct Call {
    std::string path;
    std::vector<std::string> arguments;
    bool operator==(const Call&) const = default;
};

struct ToolRecorder {
    std::vector<Call> calls;
    std::vector<Outcome> answers; // in call order; success with the given text after them

    // `context` with its tools answered here.
    Context answering(Context context) {
        context.run = [this](const std::string& path, const std::vector<std::string>& arguments,
                             const std::string& success) {
            calls.push_back({path, arguments});
            return calls.size() <= answers.size() ? answers[calls.size() - 1]
                                                  : Outcome::success(success);
        };
        return context;
    }
    // This computer's context with its tools answered here.
    Context context() { return answering(live()); }
};

} // namespace tonerwise::Fixes::testing
