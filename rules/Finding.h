// One diagnosed problem, and how much it matters.
#pragma once

#include "Fix.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise {

// Ordered by raw value: worthKnowing < degrading < blocking.
enum class Severity { worthKnowing = 0, degrading = 1, blocking = 2 };

enum class Confidence { certain, likely, possible };

enum class Glyph { printer, network, ink, paper, queue, software, brain };

std::string_view rawValue(Glyph glyph);

struct Finding {
    std::string id; // the kind of finding, e.g. "no-printers"
    Severity severity = Severity::worthKnowing;
    Confidence confidence = Confidence::certain;
    Glyph glyph = Glyph::printer;
    std::string headline;
    std::optional<std::string> detail;
    std::vector<std::string> evidence; // raw technical facts, one per line
    std::optional<Fix> fix;
    std::optional<Fix> alsoFix;

    // The headline, a blank, then the detail (nothing after the blank without one).
    std::string spoken() const { return headline + " " + detail.value_or(""); }

    bool operator==(const Finding&) const = default;
};

} // namespace tonerwise
