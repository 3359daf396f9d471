#include "Conversations.h"

#include "StuckText.h"
#include "rules/Text.h"
#include "window/Changed.h"
#include "window/Log.h"

#include <QPointer>
#include <QtGlobal>
#include <exception>

namespace tonerwise {

using StuckText::qt;

namespace {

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

} // namespace

Conversations::Conversations(HelperMaker helpers, ContextMaker context, QObject* parent)
    : QObject(parent), helpers_(std::move(helpers)), context_(std::move(context)) {}

std::optional<Conversations::Choice> Conversations::chosen() const {
    if (!shown_)
        return std::nullopt;
    return shown_->with;
}

const std::vector<HelperTurn>& Conversations::transcript() const {
    static const std::vector<HelperTurn> none;
    return shown_ ? shown_->turns : none;
}

QList<TranscriptRow> Conversations::transcriptRows() const {
    QList<TranscriptRow> rows;
    for (const auto& turn : transcript())
        rows.push_back({.fromUser = turn.speaker == HelperTurn::Speaker::user,
                        .text = shownCut(turn.text, longestTurnShown)});
    return rows;
}

void Conversations::setDraft(const QString& draft) {
    bool couldSend = canSend();
    if (!changed(draft_, draft.left(longestDraft)))
        return;
    emit draftChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
}

bool Conversations::canSend() const {
    return !thinking() && !text::trimmedBlanks(draft_.toStdString()).empty();
}

void Conversations::choose(Choice choice) {
    auto conversation = std::exchange(left_[choice], nullptr);
    if (!conversation)
        conversation = std::make_shared<Conversation>(Conversation{.with = choice});
    show(conversation);
    ask(std::move(conversation), std::nullopt);
}

void Conversations::send() {
    if (!canSend() || !shown_)
        return;
    // Line breaks inside and at the ends are the user's and stay.
    auto text = text::trimmedBlanks(draft_.toStdString());
    setDraft({});
    ask(shown_, std::move(text));
}

void Conversations::backToList() {
    // The draft and an answer still awaited stay as they are; the
    // conversation ends, unless an answer is still on its way to it.
    if (!shown_)
        return;
    if (shown_->awaited > 0)
        left_[shown_->with] = shown_;
    setProblem({});
    show(nullptr);
}

QCoro::Task<> Conversations::ask(std::shared_ptr<Conversation> conversation,
                                 std::optional<std::string> note) {
    if (note) {
        conversation->turns.push_back({HelperTurn::Speaker::user, std::move(*note)});
        emit transcriptChanged();
    }
    setProblem({});
    ++conversation->awaited;
    setAwaited(awaited_ + 1);

    auto helper = helpers_(conversation->with);
    auto context = context_();
    auto turns = conversation->turns;
    if (turns.empty())
        turns.push_back({HelperTurn::Speaker::user, std::move(context.openingMessage)});

    // The panel, and these conversations with it, may close while the answer
    // is awaited: a check that starts closes it.
    QPointer<Conversations> self(this);
    // An assistant tells what went wrong as a HelperError. Anything it throws
    // instead is a fault of ours: the log keeps what it was, and the user
    // reads that we do not know why.
    std::optional<HelperOutcome> outcome;
    try {
        outcome = co_await helper->reply(turns, std::move(context.evidence));
    } catch (const std::exception& error) {
        qCWarning(windowLog, "An assistant failed without saying why: %s", error.what());
    } catch (...) {
        qCWarning(windowLog,
                  "An assistant failed without saying why, with something not an exception");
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

void Conversations::show(std::shared_ptr<Conversation> conversation) {
    if (shown_ == conversation)
        return;
    shown_ = std::move(conversation);
    emit chosenChanged();
    emit transcriptChanged();
}

void Conversations::setAwaited(int awaited) {
    bool wasThinking = thinking();
    bool couldSend = canSend();
    awaited_ = awaited;
    if (thinking() != wasThinking)
        emit thinkingChanged();
    if (canSend() != couldSend)
        emit canSendChanged();
}

void Conversations::setProblem(QString problem) {
    if (changed(problem_, std::move(problem)))
        emit problemChanged();
}

QString Conversations::note() const {
    if (chosen() == Choice::local)
        return tr("This is happening on your computer. Nothing you type is sent anywhere.");
    return tr("What you type here is sent to our service to be answered.");
}

} // namespace tonerwise
