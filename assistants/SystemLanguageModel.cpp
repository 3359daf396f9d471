/*
 * Hands out the model in use, which is either one shared replacement or a new LocalModelServer.
 */
#include "SystemLanguageModel.h"

#include "LocalModelServer.h"

namespace tonerwise::SystemLanguageModel {

namespace {
std::shared_ptr<LanguageModel> replacement;
} // namespace

std::shared_ptr<LanguageModel> current() {
    // Without a replacement each call makes its own object, so nothing can be kept in the model
    // between calls.
    return replacement ? replacement : std::make_shared<LocalModelServer>();
}

void replace(std::shared_ptr<LanguageModel> model) {
    replacement = std::move(model);
}

} // namespace tonerwise::SystemLanguageModel
