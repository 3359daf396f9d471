// The rule engine: a pure function from a world to a diagnosis. The rule
// families it runs each have a header of their own; each family takes the
// whole world and returns its findings in an order of its own.
#pragma once

#include "Diagnosis.h"
#include "World.h"

namespace tonerwise::Rules {

// Runs every rule family, ranks the findings and writes the status.
Diagnosis diagnose(const PrinterWorld& world);

} // namespace tonerwise::Rules
