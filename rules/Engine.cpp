/*
 * Gives a Diagnosis without findings, whatever the world holds.
 */
#include "Rules.h"

namespace tonerwise::Rules {

Diagnosis diagnose(const PrinterWorld&) {
    return Diagnosis({}, std::nullopt, {});
}

} // namespace tonerwise::Rules
