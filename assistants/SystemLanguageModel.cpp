#include "LanguageModel.h"

namespace tonerwise::SystemLanguageModel {

namespace {
// This platform ships no on-device model. Its system is recent enough, so the
// assistant reports the model as unavailable for a reason of its own.
class Absent final : public LanguageModel {
  public:
    bool systemIsRecentEnough() const override { return true; }
    std::optional<Unavailability> unavailability() const override { return Unavailability::other; }
    QCoro::Task<Response> respond(std::string, std::string) override {
        co_return Failure{"there is no language model on this computer"};
    }
};

std::shared_ptr<LanguageModel> replacement;
} // namespace

std::shared_ptr<LanguageModel> current() {
    return replacement ? replacement : std::make_shared<Absent>();
}

void replace(std::shared_ptr<LanguageModel> model) {
    replacement = std::move(model);
}

} // namespace tonerwise::SystemLanguageModel
