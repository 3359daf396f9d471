/*
 * Names each Glyph as text, in views of string literals that stay valid for the whole run.
 */
#include "Finding.h"

namespace tonerwise {

std::string_view rawValue(Glyph glyph) {
    switch (glyph) {
    case Glyph::printer:
        return "printer";
    case Glyph::network:
        return "network";
    case Glyph::ink:
        return "ink";
    case Glyph::paper:
        return "paper";
    case Glyph::queue:
        return "queue";
    case Glyph::software:
        return "software";
    case Glyph::brain:
        return "brain";
    }
    // Reached only by a value that is no named Glyph.
    return {};
}

} // namespace tonerwise
