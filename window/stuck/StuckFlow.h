// The still-stuck panel's state: the things to try one at a time, then the two
// assistants and the support request. The panel makes one when it opens and it
// goes with the panel, so every opening starts afresh.
#pragma once

#include "assistants/Helper.h"
#include "assistants/LocalHelper.h"
#include "rules/Diagnosis.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tonerwise {

class StuckFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's maker opens a flow")

    // "remedyStep", "exhausted" or "conversation".
    Q_PROPERTY(QString face READ faceName NOTIFY faceChanged)
    Q_PROPERTY(QString introduction READ introduction NOTIFY faceChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY faceChanged)
    Q_PROPERTY(QString remedyTitle READ remedyTitle NOTIFY faceChanged)
    Q_PROPERTY(QString remedyDetail READ remedyDetail NOTIFY faceChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY faceChanged)
    Q_PROPERTY(bool localEnabled READ localEnabled NOTIFY localOptionChanged)
    Q_PROPERTY(QString localSubtitle READ localSubtitle NOTIFY localOptionChanged)
    Q_PROPERTY(QString localRemedy READ localRemedy NOTIFY localOptionChanged)
    Q_PROPERTY(QString settingsLabel READ settingsLabel NOTIFY localOptionChanged)
    Q_PROPERTY(QString conversationNote READ conversationNote NOTIFY faceChanged)
    Q_PROPERTY(QVariantList transcript READ transcriptRows NOTIFY transcriptChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(int draftLimit READ draftLimit CONSTANT)
    Q_PROPERTY(QString supportNote READ supportNote WRITE setSupportNote NOTIFY supportNoteChanged)
    Q_PROPERTY(QString supportStatus READ supportStatus NOTIFY supportStatusChanged)

  public:
    enum class Face { remedyStep, exhausted, conversation };
    enum class Choice { local, cloud };

    // The longest question the user can type, and the longest note.
    static constexpr qsizetype longestDraft = 10'000;
    static constexpr qsizetype longestSupportNote = 10'000;
    // Text in the conversation past this many characters is shown cut, with
    // "…": laying out more at once would hold up the window (one long word
    // takes Qt's text layout seconds). The assistant still gets all of it.
    static constexpr qsizetype longestTurnShown = 10'000;

    // What the diagnosis screen hands over when it opens the panel.
    struct Inputs {
        std::vector<std::string> evidence;
        std::optional<Diagnosis> diagnosis; // none when no check has finished
        bool startAtHelpers = false;
    };
    // A fresh assistant for each question.
    using HelperMaker = std::function<std::unique_ptr<Helper>(Choice)>;
    // The system's two assistants.
    static HelperMaker systemHelpers();

    StuckFlow(Inputs inputs, HelperMaker helpers, QObject* parent = nullptr);

    Face face() const;
    QString faceName() const;
    QString introduction() const;
    QString stepText() const;
    QString remedyTitle() const;
    QString remedyDetail() const;
    QString heading() const;
    bool localEnabled() const { return local_.enabled; }
    QString localSubtitle() const { return local_.subtitle; }
    QString localRemedy() const { return local_.remedy; }
    QString settingsLabel() const { return local_.settingsLabel; }
    QString conversationNote() const;
    QVariantList transcriptRows() const;
    bool thinking() const { return awaited_ > 0; }
    QString problem() const { return problem_; }
    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    bool canSend() const;
    int draftLimit() const { return int(longestDraft); }
    QString supportNote() const { return supportNote_; }
    void setSupportNote(const QString& note);
    QString supportStatus() const { return supportStatus_; }

    // What the screen shows changed under the open panel (a fix failed): the
    // assistants and the support request go by the new facts, and the panel
    // stays where it is.
    void follow(std::vector<std::string> evidence, std::optional<Diagnosis> diagnosis);

    const std::set<std::string>& tried() const { return tried_; }
    std::optional<Choice> chosen() const;
    const std::vector<HelperTurn>& transcript() const;

    // The buttons. "That worked" is not here: it asks the screen to close the
    // panel, and nothing of the flow may run after that.
    Q_INVOKABLE void didntHelp();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void startAgain();
    Q_INVOKABLE void chooseLocal() { choose(Choice::local); }
    Q_INVOKABLE void chooseCloud() { choose(Choice::cloud); }
    Q_INVOKABLE void send();
    Q_INVOKABLE void backToList();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void sendSupport();
    Q_INVOKABLE void copySupport();

  signals:
    void faceChanged();
    void localOptionChanged();
    void transcriptChanged();
    void thinkingChanged();
    void problemChanged();
    void draftChanged();
    void canSendChanged();
    void supportNoteChanged();
    void supportStatusChanged();

  private:
    // The on-device option as the assistant describes it, read once each time
    // the end of the list is shown, so that its parts agree and the assistant
    // (which may ask a server) is asked only when the option is on screen.
    struct LocalOption {
        bool enabled = false;
        QString subtitle;
        QString remedy;        // empty: none
        QString settingsLabel; // empty: no settings button
        QString settingsAddress;
        bool operator==(const LocalOption&) const = default;
    };
    static LocalOption localOption(const std::optional<LocalHelper::Unavailable>& record);

    // One conversation with one assistant. Every question belongs to the
    // conversation it was asked in and its answer goes there alone, so a
    // conversation never carries another assistant's turns.
    struct Conversation {
        Choice with;
        std::vector<HelperTurn> turns;
        int awaited = 0; // its questions still on their way
    };

    void choose(Choice choice);
    QCoro::Task<> ask(std::shared_ptr<Conversation> conversation, std::optional<std::string> note);
    QCoro::Task<> readLocalOption();
    QCoro::Task<> deliverSupport();
    std::string openingMessage() const;
    std::string report() const;
    void faceMoved();
    void setTried(std::set<std::string> tried);
    void show(std::shared_ptr<Conversation> conversation);
    void setAwaited(int awaited);
    void setLocalOption(LocalOption option);
    void setProblem(QString problem);
    void setSupportStatus(QString status);

    Inputs inputs_;
    HelperMaker helpers_;
    LocalOption local_;

    int localReads_ = 0; // the latest look at the on-device assistant

    std::set<std::string> tried_;
    std::shared_ptr<Conversation> shown_; // none: no conversation open
    // A conversation left by "Back to the list" while an answer was on its
    // way, per assistant: choosing that assistant again goes on with it.
    std::map<Choice, std::shared_ptr<Conversation>> left_;
    QString draft_;
    int awaited_ = 0;      // questions of any conversation still on their way
    bool sending_ = false; // a support request is being handed over
    QString problem_;      // empty: none
    QString supportNote_;
    QString supportStatus_; // empty: none
};

} // namespace tonerwise
