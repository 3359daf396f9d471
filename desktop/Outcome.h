// What carrying out a fix came to, in one plain outcome.
#pragma once

#include "rules/Fix.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tonerwise::Fixes {

struct Outcome {
    // Carried out; the message (possibly empty) is shown to the user, with
    // the fix that puts back what this one replaced, when there is one.
    struct Success {
        std::string message;
        std::optional<Fix> putBack;
        bool operator==(const Success&) const = default;
    };
    // Did not work; the reason is raw evidence.
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };
    // The print system refused: this account may not change printer settings.
    struct NotPermitted {
        // Only the print tools can make this change, and they cannot ask for
        // an administrator's password, though the desktop could have asked
        // for the others.
        bool onlyByTool = false;
        bool operator==(const NotPermitted&) const = default;
    };
    // The user dismissed the question for an administrator's password:
    // nothing was changed, and nothing went wrong.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    // The page the fix is made of did not open: the user gets its address to
    // copy. The reason is raw evidence.
    struct Unopened {
        std::string address;
        std::string reason;
        bool operator==(const Unopened&) const = default;
    };

    std::variant<Success, Failed, NotPermitted, Cancelled, Unopened> result;

    static Outcome success(std::string message) { return {Success{std::move(message), {}}}; }
    static Outcome success(std::string message, Fix putBack) {
        return {Success{std::move(message), std::move(putBack)}};
    }
    static Outcome failed(std::string reason) { return {Failed{std::move(reason)}}; }
    static Outcome notPermitted() { return {NotPermitted{}}; }
    static Outcome onlyByTool() { return {NotPermitted{.onlyByTool = true}}; }
    static Outcome cancelled() { return {Cancelled{}}; }
    static Outcome unopened(std::string address, std::string reason) {
        return {Unopened{std::move(address), std::move(reason)}};
    }

    template <class Case> const Case* as() const { return std::get_if<Case>(&result); }
    template <class Case> bool is() const { return std::holds_alternative<Case>(result); }

    bool operator==(const Outcome&) const = default;
};

// Starts the print-system tool at `path` and turns its end into an outcome,
// `success` being the message when it worked.
using ToolRunner =
    std::function<Outcome(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& success)>;

} // namespace tonerwise::Fixes
