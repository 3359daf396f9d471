#include "LocalHelper.h"

#include "AppInfo.h"
#include "HelperPrompt.h"
#include "LanguageModel.h"

namespace tonerwise {

namespace {
struct Row {
    const char* phrase; // continues "The helper on this computer isn't available — "
    const char* reason;
    const char* remedy;
    const char* buttonLabel = nullptr;
    const char* settingsKey = nullptr; // where the information file names the page
};

const Row tooOld{
    "this computer needs a newer version of macOS",
    "The free assistant needs macOS 26 or newer, and this computer is on something older.",
    "If a newer macOS is offered for this computer, Software Update will show it. If it isn't, "
    "this computer simply can't run that part — everything else here works exactly the same, and "
    "the things to try below fix most printers.",
    "Open Software Update",
    AppInfo::softwareUpdateURLKey,
};
const Row notEligible{
    "this computer isn't new enough for it",
    "This computer isn't new enough for the free assistant.",
    "It needs an Apple silicon Mac — an M1 or later. Nothing else here is affected: every check "
    "and every fix still works on this computer, and the things to try below fix most printers "
    "without any assistant at all.",
};
const Row switchedOff{
    "Apple Intelligence is switched off in System Settings",
    "Apple Intelligence is switched off on this computer.",
    "It's free and it's already installed — it just needs turning on. The button below opens "
    "the right settings page; switch on Apple Intelligence, then come back here.",
    "Open that setting for me",
    AppInfo::intelligenceSettingsURLKey,
};
const Row notReady{
    "your computer is still getting it ready — try again shortly",
    "This computer is still getting the assistant ready.",
    "That's a one-off download Apple does in the background, and it usually takes a few "
    "minutes. Nothing is wrong. Try this screen again shortly.",
};
const Row otherReason{
    "this computer can't do it at the moment",
    "This computer can't run the free assistant at the moment.",
    "Everything else here still works, including the things to try below.",
};

// The row that applies now, or none when the model can answer.
const Row* unavailableRow(const LanguageModel& model) {
    if (!model.systemIsRecentEnough())
        return &tooOld;
    auto reason = model.unavailability();
    if (!reason)
        return nullptr;
    switch (*reason) {
    case LanguageModel::Unavailability::deviceNotEligible:
        return &notEligible;
    case LanguageModel::Unavailability::appleIntelligenceNotEnabled:
        return &switchedOff;
    case LanguageModel::Unavailability::modelNotReady:
        return &notReady;
    case LanguageModel::Unavailability::other:
        break;
    }
    return &otherReason;
}

std::optional<HelperError> failureOf(const LanguageModel& model) {
    if (auto row = unavailableRow(model))
        return HelperError::localUnavailable(row->phrase);
    return std::nullopt;
}
} // namespace

std::optional<HelperError> LocalHelper::availability() {
    return failureOf(*SystemLanguageModel::current());
}

std::optional<LocalHelper::Unavailable> LocalHelper::unavailable() {
    auto row = unavailableRow(*SystemLanguageModel::current());
    if (!row)
        return std::nullopt;
    Unavailable record{row->reason, row->remedy};
    // A page the information file does not name leaves nothing to open.
    if (row->settingsKey) {
        if (auto address = AppInfo::string(row->settingsKey); address && !address->empty()) {
            record.buttonLabel = row->buttonLabel;
            record.settingsURL = *address;
        }
    }
    return record;
}

std::string LocalHelper::prompt(const std::vector<HelperTurn>& turns) {
    std::string text;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += turns[i].speaker == HelperTurn::Speaker::helper ? "You: " : "Them: ";
        text += turns[i].text;
    }
    return text + "\nYou:";
}

QCoro::Task<HelperOutcome> LocalHelper::reply(std::vector<HelperTurn> turns,
                                              std::vector<std::string> evidence) const {
    // Held for the whole call, so a model replaced meanwhile stays alive.
    auto model = SystemLanguageModel::current();
    if (auto failure = failureOf(*model))
        co_return *failure;
    auto response = co_await model->respond(HelperPrompt::instructions(evidence), prompt(turns));
    if (auto* failure = std::get_if<LanguageModel::Failure>(&response))
        co_return HelperError::failed(failure->description);
    co_return HelperReply::fromAnswer(std::get<LanguageModel::Answer>(response).content);
}

} // namespace tonerwise
