// Which language model on this computer the on-device assistant asks: the
// server of LocalModelServer.h, unless a test has put a fake in its place.
#pragma once

#include "LanguageModel.h"

#include <memory>

namespace tonerwise::SystemLanguageModel {

// The model the on-device assistant uses.
std::shared_ptr<LanguageModel> current();

// Puts another model in the system's place, e.g. a fake in tests; an empty one
// restores the system's. Not for use while an assistant may be reading it.
void replace(std::shared_ptr<LanguageModel> model);

} // namespace tonerwise::SystemLanguageModel
