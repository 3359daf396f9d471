// Readable outcomes in test failures.
#pragma once

#include "desktop/Outcome.h"

#include <ostream>

namespace tonerwise::Fixes {

// GoogleTest finds this overload by argument-dependent lookup, which is why it stands in this
// namespace. The last branch prints "cancelled" for whatever the earlier ones did not match, so a
// new kind of outcome needs a branch of its own before it.
inline void PrintTo(const Outcome& outcome, std::ostream* out) {
    if (auto success = outcome.as<Outcome::Success>())
        *out << "success(\"" << success->message << "\""
             << (success->putBack ? ", put back: " + success->putBack->label() : "") << ")";
    else if (auto failed = outcome.as<Outcome::Failed>())
        *out << "failed(\"" << failed->reason << "\")";
    else if (auto refused = outcome.as<Outcome::NotPermitted>())
        *out << (refused->onlyByTool ? "notPermitted(only by a tool)" : "notPermitted");
    else if (auto unopened = outcome.as<Outcome::Unopened>())
        *out << "unopened(\"" << unopened->address << "\", \"" << unopened->reason << "\")";
    else
        *out << "cancelled";
}

} // namespace tonerwise::Fixes
