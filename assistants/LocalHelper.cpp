/*
 * Answers a conversation with the computer's own language model, or explains why it can't. Both
 * paths take the current model, ask whether it is available and map the reason to a fixed row of
 * texts. From that row, awaitUnavailable makes a translated record for display, while reply makes
 * an error. When the model is available, reply sends it the instructions and the conversation
 * flattened into one prompt.
 */
#include "LocalHelper.h"

#include "HelperPrompt.h"
#include "SystemLanguageModel.h"
#include "appinfo/AppInfo.h"
#include "catalogue/Catalogue.h"

namespace tonerwise {

namespace {
using Unavailability = LanguageModel::Unavailability;

// The sentences HelperError makes of each row's phrase, for the catalogue.
[[maybe_unused]] constexpr const char* sentences[]{
    Catalogue::mark("The helper on this computer isn't available — there is no assistant set up on "
                    "this computer."),
    Catalogue::mark("The helper on this computer isn't available — your computer is still getting "
                    "it ready — try again shortly."),
    Catalogue::mark("The helper on this computer isn't available — this computer can't do it at "
                    "the moment."),
};

struct Row {
    // Kept in English, because HelperError::sentence wraps it in its prefix and a full stop to
    // form the message id. A changed phrase needs the same change in `sentences`, or the lookup no
    // longer matches.
    const char* phrase; // continues "The helper on this computer isn't available — "
    const char* reason;
    const char* remedy;
    const char* buttonLabel = nullptr;
    // Needs a buttonLabel beside it: recordOf translates the label once this key yields an
    // address.
    const char* pageKey = nullptr; // where the information file names the page
};

const Row noServer{
    "there is no assistant set up on this computer",
    Catalogue::mark("This computer hasn't got an assistant of its own set up."),
    Catalogue::mark("The free assistant needs a language model running on this computer, such as "
                    "Ollama. Nothing else here is affected: every check and every fix still works, "
                    "and the list of things to try fixes most printers without any assistant at "
                    "all."),
    Catalogue::mark("Show me how"),
    AppInfo::localModelHelpURLKey,
};
const Row notReady{
    "your computer is still getting it ready — try again shortly",
    Catalogue::mark("This computer is still getting the assistant ready."),
    Catalogue::mark("Its language model isn't there yet — that's a one-off download. Nothing is "
                    "wrong. Try this screen again shortly."),
};
const Row otherReason{
    "this computer can't do it at the moment",
    Catalogue::mark("This computer can't run the free assistant at the moment."),
    Catalogue::mark("Everything else here still works, including the list of things to try."),
};

// The row that applies, or none when the model can answer.
const Row* rowOf(std::optional<Unavailability> reason) {
    if (!reason)
        return nullptr;
    switch (*reason) {
    case Unavailability::noServer:
        return &noServer;
    case Unavailability::modelNotReady:
        return &notReady;
    case Unavailability::other:
        break;
    }
    // Reached for `other` and for a value without a case of its own, so a given reason always
    // yields a row.
    return &otherReason;
}
} // namespace

namespace {
// Translates on each call, since the rows hold only the English message ids.
std::optional<LocalHelper::Unavailable> recordOf(const Row* row) {
    if (!row)
        return std::nullopt;
    LocalHelper::Unavailable record{Catalogue::tr(row->reason), Catalogue::tr(row->remedy)};
    // A page the information file does not name leaves nothing to open.
    if (row->pageKey) {
        // A missing and an empty address count alike: neither label nor address is filled in here.
        if (auto address = AppInfo::string(row->pageKey); address && !address->empty()) {
            record.buttonLabel = Catalogue::tr(row->buttonLabel);
            record.settingsURL = *address;
        }
    }
    return record;
}
} // namespace

QCoro::Task<std::optional<LocalHelper::Unavailable>> LocalHelper::awaitUnavailable() {
    // Held for the whole look, so a model replaced meanwhile stays alive.
    auto model = SystemLanguageModel::current();
    auto reason = co_await model->awaitUnavailability();
    co_return recordOf(rowOf(reason));
}

// The labels address the model, so its own turns are "You". A user's "It's blank" followed by the
// helper's "Is it on?" gives "Them: It's blank\nYou: Is it on?\nYou:".
std::string LocalHelper::prompt(const std::vector<HelperTurn>& turns) {
    std::string text;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += turns[i].speaker == HelperTurn::Speaker::helper ? "You: " : "Them: ";
        text += turns[i].text;
    }
    // The open label at the end invites the model's next turn; with no turns the result is just
    // "\nYou:".
    return text + "\nYou:";
}

// Works from by-value parameters and locals and reads no member data, so the helper may be
// destroyed during either wait.
QCoro::Task<HelperOutcome> LocalHelper::reply(std::vector<HelperTurn> turns,
                                              std::vector<std::string> evidence) const {
    // Held for the whole call, so a model replaced meanwhile stays alive.
    auto model = SystemLanguageModel::current();
    // Asked before responding, so an unavailable model gives its own explanation instead of a
    // general failure. The row is a constant and outlives the coroutine.
    if (auto row = rowOf(co_await model->awaitUnavailability()))
        co_return HelperError::localUnavailable(row->phrase);
    auto response = co_await model->respond(HelperPrompt::instructions(evidence), prompt(turns));
    if (auto* failure = std::get_if<LanguageModel::Failure>(&response))
        co_return HelperError::failed(failure->description);
    co_return HelperReply::fromAnswer(std::get<LanguageModel::Answer>(response).content);
}

} // namespace tonerwise
