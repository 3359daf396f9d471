// Carrying out a fix the user chose: queue repairs run the print system's own
// tools, everything else opens a page. The result is one plain outcome.
#pragma once

#include "rules/Fix.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tonerwise::Fixes {

struct Outcome {
    // Carried out; the message (possibly empty) is shown to the user.
    struct Success {
        std::string message;
        bool operator==(const Success&) const = default;
    };
    // Did not work; the reason is raw evidence.
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };
    // The print system refused: this account may not change printer settings.
    struct NotPermitted {
        bool operator==(const NotPermitted&) const = default;
    };

    std::variant<Success, Failed, NotPermitted> result;

    static Outcome success(std::string message) { return {Success{std::move(message)}}; }
    static Outcome failed(std::string reason) { return {Failed{std::move(reason)}}; }
    static Outcome notPermitted() { return {NotPermitted{}}; }

    template <class Case> const Case* as() const { return std::get_if<Case>(&result); }
    template <class Case> bool is() const { return std::holds_alternative<Case>(result); }

    bool operator==(const Outcome&) const = default;
};

// Returns only when any tool it started has ended.
Outcome apply(const Fix& fix);

// Starts the print-system tool at `path` and turns its end into an outcome,
// `success` being the message when it worked.
using ToolRunner =
    std::function<Outcome(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& success)>;

// apply with the tools started by `run` instead: a demonstration can answer
// for them without touching the print system.
Outcome apply(const Fix& fix, const ToolRunner& run);

// The pieces of apply, open to tests.
namespace detail {

// Runs the tool at `path` (no shell, no search path) with its standard output
// thrown away. Exit 0 gives `success`; otherwise its error output decides
// between a refusal and a failure carrying that output, trimmed.
Outcome run(const std::string& path, const std::vector<std::string>& arguments,
            const std::string& success);

// Writes the test page into a folder only this user can write.
struct TestPage {
    std::string path;
    std::string problem; // empty when the page was written
    bool operator==(const TestPage&) const = default;
};
TestPage writeTestPage();

// The web search for `text`.
std::string searchAddress(const std::string& text);

} // namespace detail

} // namespace tonerwise::Fixes
