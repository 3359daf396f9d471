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
        local_ = localOption();
}

StuckFlow::Face StuckFlow::face() const {
    if (chosen_)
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

StuckFlow::LocalOption StuckFlow::localOption() {
    if (!LocalHelper::availability())
        return {.enabled = true,
                .subtitle =
                    tr("Free, and nothing you type leaves this computer. Nothing to download.")};
    auto record = LocalHelper::unavailable();
    if (!record)
        return {.subtitle = tr("Not available on this computer.")};
    LocalOption option{.subtitle = qt(record->reason), .remedy = qt(record->remedy)};
    if (auto page = settingsPage(*record)) {
        option.settingsLabel = qt(*record->buttonLabel);
        option.settingsAddress = page->toString();
    }
    return option;
}

QString StuckFlow::conversationNote() const {
    if (chosen_ == Choice::local)
        return tr("This is happening on your computer. Nothing you type is sent anywhere.");
    return tr("What you type here is sent to our service to be answered.");
}

QVariantList StuckFlow::transcriptRows() const {
    QVariantList rows;
    for (const auto& turn : transcript_)
        rows.append(QVariantMap{{"fromUser", turn.speaker == HelperTurn::Speaker::user},
                                {"text", qt(turn.text)}});
    return rows;
}

void StuckFlow::setDraft(const QString& draft) {
    bool couldSend = canSend();
    if (!changed(draft_, draft))
        return;
    emit draftChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
}

bool StuckFlow::canSend() const {
    return !thinking_ && !text::trimmedBlanks(draft_.toStdString()).empty();
}

void StuckFlow::setSupportNote(const QString& note) {
    if (changed(supportNote_, note))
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
    setChosen(choice);
    ask(std::nullopt);
}

void StuckFlow::send() {
    if (!canSend())
        return;
    // Line breaks inside and at the ends are the user's and stay.
    auto text = text::trimmedBlanks(draft_.toStdString());
    setDraft({});
    ask(std::move(text));
}

void StuckFlow::backToList() {
    // The draft, the tried remedies and an answer still awaited stay as they are.
    setTranscript({});
    setProblem({});
    setChosen(std::nullopt);
}

void StuckFlow::openSettings() {
    if (!local_.settingsAddress.isEmpty())
        Workspace::open(local_.settingsAddress.toStdString());
}

void StuckFlow::sendSupport() {
    auto printerName =
        inputs_.diagnosis ? inputs_.diagnosis->status().printerName : std::string("help please");
    if (Support::send(report(), printerName) == Support::Sent::copiedToClipboard)
        setSupportStatus(tr("This computer hasn't got a mail program set up, so I've copied the "
                            "message instead. Paste it into an email to %1 — that address is "
                            "here to copy too.")
                             .arg(qt(Support::address())));
    else
        setSupportStatus(tr("It's waiting in your mail program, ready to go — nothing has been "
                            "sent yet. Read it, add anything you like, then press send."));
}

void StuckFlow::copySupport() {
    Support::copy(report());
    setSupportStatus(tr("Copied. Paste it into an email to %1.").arg(qt(Support::address())));
}

QCoro::Task<> StuckFlow::ask(std::optional<std::string> note) {
    if (note) {
        auto transcript = transcript_;
        transcript.push_back({HelperTurn::Speaker::user, std::move(*note)});
        setTranscript(std::move(transcript));
    }
    setProblem({});
    setThinking(true);

    auto helper = helpers_(chosen_.value_or(Choice::local));
    auto turns = transcript_;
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

    if (!outcome) {
        setProblem(QString::fromUtf8(unknownHelperFailureSentence.data(),
                                     qsizetype(unknownHelperFailureSentence.size())));
    } else if (auto* error = std::get_if<HelperError>(&*outcome)) {
        setProblem(qt(error->sentence()));
    } else {
        // An answer that arrives after "Back to the list" first restores its own turns.
        auto transcript = transcript_.empty() ? std::move(turns) : transcript_;
        transcript.push_back(
            {HelperTurn::Speaker::helper, std::get<HelperReply>(*outcome).message});
        setTranscript(std::move(transcript));
    }
    setThinking(false);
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
        local_ = localOption();
    emit faceChanged();
}

void StuckFlow::setTried(std::set<std::string> tried) {
    if (changed(tried_, std::move(tried)))
        faceMoved();
}

void StuckFlow::setChosen(std::optional<Choice> chosen) {
    if (changed(chosen_, chosen))
        faceMoved();
}

void StuckFlow::setTranscript(std::vector<HelperTurn> transcript) {
    if (changed(transcript_, std::move(transcript)))
        emit transcriptChanged();
}

void StuckFlow::setThinking(bool thinking) {
    bool couldSend = canSend();
    if (!changed(thinking_, thinking))
        return;
    emit thinkingChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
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
