#include "StuckFlow.h"

#include "assistants/CloudHelper.h"
#include "assistants/LocalHelper.h"
#include "desktop/Support.h"
#include "desktop/Workspace.h"
#include "rules/Remedies.h"
#include "rules/Text.h"
#include "window/Changed.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace tonerwise {

namespace {
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

std::set<std::string> allRemedyIds() {
    std::set<std::string> ids;
    for (const auto& remedy : Remedies::all())
        ids.insert(remedy.id);
    return ids;
}

// The settings page the unavailable on-device assistant offers, when there is
// one to open: a label and an address that reads as a whole URL.
// At most `longest` characters of the text, cut with "…" when it goes on.
QString shownCut(const std::string& text, qsizetype longest) {
    auto shown = qt(text);
    if (shown.size() <= longest)
        return shown;
    auto kept = longest - 1;
    if (shown[kept - 1].isHighSurrogate())
        --kept;
    return shown.left(kept) + QChar(0x2026);
}

std::optional<QUrl> settingsPage(const LocalHelper::Unavailable& record) {
    if (!record.buttonLabel || !record.settingsURL)
        return std::nullopt;
    QUrl url(qt(*record.settingsURL), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}
} // namespace

StuckFlow::HelperMaker StuckFlow::systemHelpers() {
    return [](Choice choice) -> std::unique_ptr<Helper> {
        if (choice == Choice::cloud)
            return std::make_unique<CloudHelper>();
        return std::make_unique<LocalHelper>();
    };
}

void StuckFlow::follow(std::vector<std::string> evidence, std::optional<Diagnosis> diagnosis) {
    inputs_.evidence = std::move(evidence);
    inputs_.diagnosis = std::move(diagnosis);
}

StuckFlow::StuckFlow(Inputs inputs, HelperMaker helpers, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), helpers_(std::move(helpers)) {
    // Opened for the assistants, the panel lands on the end of the list.
    if (inputs_.startAtHelpers)
        tried_ = allRemedyIds();
    if (face() == Face::exhausted)
        readLocalOption();
}

std::optional<StuckFlow::Choice> StuckFlow::chosen() const {
    if (!shown_)
        return std::nullopt;
    return shown_->with;
}

const std::vector<HelperTurn>& StuckFlow::transcript() const {
    static const std::vector<HelperTurn> none;
    return shown_ ? shown_->turns : none;
}

StuckFlow::Face StuckFlow::face() const {
    if (shown_)
        return Face::conversation;
    if (Remedies::next(tried_))
        return Face::remedyStep;
    return Face::exhausted;
}

QString StuckFlow::faceName() const {
    switch (face()) {
    case Face::remedyStep:
        return "remedyStep";
    case Face::exhausted:
        return "exhausted";
    case Face::conversation:
        break;
    }
    return "conversation";
}

QString StuckFlow::introduction() const {
    if (tried_.empty())
        return tr("I can't see what's wrong from here — but there are a few things that fix most "
                  "printers. Let's go through them.");
    return tr("Right, next one.");
}

QString StuckFlow::stepText() const {
    auto remedy = Remedies::next(tried_);
    if (!remedy)
        return {};
    auto position = Remedies::position(*remedy);
    return tr("Step %1 of %2").arg(position.step).arg(position.total);
}

QString StuckFlow::remedyTitle() const {
    auto remedy = Remedies::next(tried_);
    return remedy ? qt(remedy->title) : QString();
}

QString StuckFlow::remedyDetail() const {
    auto remedy = Remedies::next(tried_);
    return remedy ? qt(remedy->detail) : QString();
}

QString StuckFlow::heading() const {
    if (inputs_.startAtHelpers)
        return tr("Two assistants can talk it through with you. Either is fine to use whenever you "
                  "like — you don't have to be stuck.");
    return tr("That's everything I know to try, and I'm not going to pretend I know what's "
              "wrong. Two ways I can keep going:");
}

StuckFlow::LocalOption
StuckFlow::localOption(const std::optional<LocalHelper::Unavailable>& record) {
    if (!record)
        return {.enabled = true,
                .subtitle =
                    tr("Free, and nothing you type leaves this computer. Nothing to download.")};
    LocalOption option{.subtitle = qt(record->reason), .remedy = qt(record->remedy)};
    if (auto page = settingsPage(*record)) {
        option.settingsLabel = qt(*record->buttonLabel);
        option.settingsAddress = page->toString();
    }
    return option;
}

QString StuckFlow::conversationNote() const {
    if (chosen() == Choice::local)
        return tr("This is happening on your computer. Nothing you type is sent anywhere.");
    return tr("What you type here is sent to our service to be answered.");
}

QVariantList StuckFlow::transcriptRows() const {
    QVariantList rows;
    for (const auto& turn : transcript())
        rows.append(QVariantMap{{"fromUser", turn.speaker == HelperTurn::Speaker::user},
                                {"text", shownCut(turn.text, longestTurnShown)}});
    return rows;
}

void StuckFlow::setDraft(const QString& draft) {
    bool couldSend = canSend();
    if (!changed(draft_, draft.left(longestDraft)))
        return;
    emit draftChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
}

bool StuckFlow::canSend() const {
    return !thinking() && !text::trimmedBlanks(draft_.toStdString()).empty();
}

void StuckFlow::setSupportNote(const QString& note) {
    if (changed(supportNote_, note.left(longestSupportNote)))
        emit supportNoteChanged();
}

void StuckFlow::didntHelp() {
    auto remedy = Remedies::next(tried_);
    if (!remedy)
        return;
    auto tried = tried_;
    tried.insert(remedy->id);
    setTried(std::move(tried));
}

void StuckFlow::skip() {
    setTried(allRemedyIds());
}

void StuckFlow::startAgain() {
    setTried({});
}

void StuckFlow::choose(Choice choice) {
    // A disabled option does not react.
    if (choice == Choice::local && !local_.enabled)
        return;
    // The conversation left while its answer was on its way goes on;
    // otherwise a new one starts.
    auto conversation = std::exchange(left_[choice], nullptr);
    if (!conversation)
        conversation = std::make_shared<Conversation>(Conversation{.with = choice});
    show(conversation);
    ask(std::move(conversation), std::nullopt);
}

void StuckFlow::send() {
    if (!canSend())
        return;
    // Line breaks inside and at the ends are the user's and stay.
    auto text = text::trimmedBlanks(draft_.toStdString());
    setDraft({});
    ask(shown_, std::move(text));
}

void StuckFlow::backToList() {
    // The draft, the tried remedies and an answer still awaited stay as they
    // are; the conversation ends, unless an answer is still on its way to it.
    if (!shown_)
        return;
    if (shown_->awaited > 0)
        left_[shown_->with] = shown_;
    setProblem({});
    show(nullptr);
}

void StuckFlow::openSettings() {
    if (!local_.settingsAddress.isEmpty())
        Workspace::open(local_.settingsAddress.toStdString());
}

void StuckFlow::sendSupport() {
    // One request at a time: the desktop may take seconds to say whether it
    // has a mail program.
    if (!sending_)
        deliverSupport();
}

QCoro::Task<> StuckFlow::deliverSupport() {
    sending_ = true;
    auto printerName =
        inputs_.diagnosis ? inputs_.diagnosis->status().printerName : std::string("help please");
    auto report = this->report();
    QPointer<StuckFlow> self(this);
    auto sent = co_await Support::send(std::move(report), std::move(printerName));
    if (!self)
        co_return;
    sending_ = false;
    switch (sent) {
    case Support::Sent::openedMail:
        setSupportStatus(tr("It's waiting in your mail program, ready to go — nothing has been "
                            "sent yet. Read it, add anything you like, then press send."));
        break;
    case Support::Sent::openedMailShortened:
        setSupportStatus(tr("It's waiting in your mail program — nothing has been sent yet. It "
                            "was too long to fit in whole, so I've copied all of it too: paste "
                            "it into the email in place of what's there, then press send."));
        break;
    case Support::Sent::mailProgramFailed:
        setSupportStatus(tr("Your mail program didn't open, so I've copied the message instead. "
                            "Paste it into an email to %1 — that address is here to copy too.")
                             .arg(qt(Support::address())));
        break;
    case Support::Sent::copiedToClipboard:
        setSupportStatus(tr("This computer hasn't got a mail program set up, so I've copied the "
                            "message instead. Paste it into an email to %1 — that address is "
                            "here to copy too.")
                             .arg(qt(Support::address())));
        break;
    }
}

void StuckFlow::copySupport() {
    Support::copy(report());
    setSupportStatus(tr("Copied. Paste it into an email to %1.").arg(qt(Support::address())));
}

QCoro::Task<> StuckFlow::ask(std::shared_ptr<Conversation> conversation,
                             std::optional<std::string> note) {
    if (note) {
        conversation->turns.push_back({HelperTurn::Speaker::user, std::move(*note)});
        emit transcriptChanged();
    }
    setProblem({});
    ++conversation->awaited;
    setAwaited(awaited_ + 1);

    auto helper = helpers_(conversation->with);
    auto turns = conversation->turns;
    if (turns.empty())
        turns.push_back({HelperTurn::Speaker::user, openingMessage()});

    // The panel, and this flow with it, may close while the answer is awaited:
    // a check that starts closes it.
    QPointer<StuckFlow> self(this);
    std::optional<HelperOutcome> outcome;
    try {
        outcome = co_await helper->reply(turns, inputs_.evidence);
    } catch (...) {
    }
    if (!self)
        co_return;

    --conversation->awaited;
    // Only the conversation on screen shows what became of its question.
    bool onScreen = conversation == shown_;
    if (!outcome) {
        if (onScreen)
            setProblem(QString::fromUtf8(unknownHelperFailureSentence.data(),
                                         qsizetype(unknownHelperFailureSentence.size())));
    } else if (auto* error = std::get_if<HelperError>(&*outcome)) {
        if (onScreen)
            setProblem(qt(error->sentence()));
    } else {
        // The first answer to a conversation brings the opening message it answers.
        if (conversation->turns.empty())
            conversation->turns = std::move(turns);
        conversation->turns.push_back(
            {HelperTurn::Speaker::helper, std::get<HelperReply>(*outcome).message});
        if (onScreen)
            emit transcriptChanged();
    }
    setAwaited(awaited_ - 1);
}

QCoro::Task<> StuckFlow::readLocalOption() {
    // A later showing's look supersedes this one.
    auto read = ++localReads_;
    setLocalOption({.subtitle = tr("Seeing whether it's ready…")});
    QPointer<StuckFlow> self(this);
    auto record = co_await LocalHelper::awaitUnavailable();
    if (!self || read != localReads_)
        co_return;
    setLocalOption(localOption(record));
}

std::string StuckFlow::openingMessage() const {
    auto message =
        tr("My printer still won't print. The automatic checks found nothing.").toStdString();
    if (tried_.empty())
        return message;
    std::string titles;
    for (const auto& remedy : Remedies::all()) {
        if (!tried_.contains(remedy.id))
            continue;
        if (!titles.empty())
            titles += "; ";
        titles += text::lowercased(remedy.title);
    }
    return message + tr(" I've already tried: %1.").arg(qt(titles)).toStdString();
}

std::string StuckFlow::report() const {
    return Support::report(inputs_.diagnosis, inputs_.evidence, supportNote_.toStdString());
}

void StuckFlow::faceMoved() {
    if (face() == Face::exhausted)
        readLocalOption();
    emit faceChanged();
}

void StuckFlow::setTried(std::set<std::string> tried) {
    if (changed(tried_, std::move(tried)))
        faceMoved();
}

void StuckFlow::show(std::shared_ptr<Conversation> conversation) {
    if (shown_ == conversation)
        return;
    shown_ = std::move(conversation);
    faceMoved();
    emit transcriptChanged();
}

void StuckFlow::setAwaited(int awaited) {
    bool wasThinking = thinking();
    bool couldSend = canSend();
    awaited_ = awaited;
    if (thinking() != wasThinking)
        emit thinkingChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
}

void StuckFlow::setLocalOption(LocalOption option) {
    if (changed(local_, std::move(option)))
        emit localOptionChanged();
}

void StuckFlow::setProblem(QString problem) {
    if (changed(problem_, std::move(problem)))
        emit problemChanged();
}

void StuckFlow::setSupportStatus(QString status) {
    if (changed(supportStatus_, std::move(status)))
        emit supportStatusChanged();
}

} // namespace tonerwise
