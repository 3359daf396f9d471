// The conversations with the two assistants: the one on screen, those left
// while an answer was on their way, the answer field, and what became of the
// last question. Every question belongs to the conversation it was asked in
// and its answer goes there alone, so a conversation never carries another
// assistant's turns.
#pragma once

#include "assistants/Helper.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace tonerwise {

// One turn of a conversation as the screen shows it.
struct TranscriptRow {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool fromUser MEMBER fromUser)
    Q_PROPERTY(QString text MEMBER text)

  public:
    bool fromUser = false; // else the assistant's
    QString text;
    bool operator==(const TranscriptRow&) const = default;
};

class Conversations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A still-stuck flow holds the conversations")

    Q_PROPERTY(
        QList<tonerwise::TranscriptRow> transcript READ transcriptRows NOTIFY transcriptChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(int draftLimit READ draftLimit CONSTANT)
    // Where what the user types goes, for the conversation on screen.
    Q_PROPERTY(QString note READ note NOTIFY chosenChanged)

  public:
    enum class Choice { local, cloud };
    // A fresh assistant for each question.
    using HelperMaker = std::function<std::unique_ptr<Helper>(Choice)>;
    // What an assistant is told besides the turns, as it is when the question
    // is asked.
    struct Context {
        std::string openingMessage; // stands in for the user's first turn
        std::vector<std::string> evidence;
    };
    using ContextMaker = std::function<Context()>;

    // The longest question the user can type.
    static constexpr qsizetype longestDraft = 10'000;
    // Text in the conversation past this many characters is shown cut, with
    // "…": laying out more at once would hold up the window (one long word
    // takes Qt's text layout seconds). The assistant still gets all of it.
    static constexpr qsizetype longestTurnShown = 10'000;

    Conversations(HelperMaker helpers, ContextMaker context, QObject* parent = nullptr);

    // None: no conversation open.
    std::optional<Choice> chosen() const;
    const std::vector<HelperTurn>& transcript() const;
    // The transcript as the screen shows it: who speaks, and the text.
    QList<TranscriptRow> transcriptRows() const;
    bool thinking() const { return awaited_ > 0; }
    QString problem() const { return problem_; } // empty: none
    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    bool canSend() const;
    int draftLimit() const { return int(longestDraft); }
    QString note() const;

    // Opens a conversation with that assistant: the one left while its answer
    // was on its way, or a new one.
    void choose(Choice choice);
    Q_INVOKABLE void send();
    Q_INVOKABLE void backToList();

  signals:
    void chosenChanged();
    void transcriptChanged();
    void thinkingChanged();
    void problemChanged();
    void draftChanged();
    void canSendChanged();

  private:
    struct Conversation {
        Choice with;
        std::vector<HelperTurn> turns;
        int awaited = 0; // its questions still on their way
    };

    QCoro::Task<> ask(std::shared_ptr<Conversation> conversation, std::optional<std::string> note);
    void show(std::shared_ptr<Conversation> conversation);
    void setAwaited(int awaited);
    void setProblem(QString problem);

    HelperMaker helpers_;
    ContextMaker context_;
    std::shared_ptr<Conversation> shown_; // none: no conversation open
    // A conversation left by "Back to the list" while an answer was on its
    // way, per assistant: choosing that assistant again goes on with it.
    std::map<Choice, std::shared_ptr<Conversation>> left_;
    QString draft_;
    int awaited_ = 0; // questions of any conversation still on their way
    QString problem_;
};

} // namespace tonerwise
