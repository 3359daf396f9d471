// The system's two assistants, as the window composes them into the
// still-stuck panel: the online one and the one on this computer.
#pragma once

#include "stuck/StuckFlow.h"

namespace tonerwise::SystemAssistants {

// A fresh assistant for each question.
StuckFlow::HelperMaker make();

} // namespace tonerwise::SystemAssistants
