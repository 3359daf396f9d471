// The still-stuck panel's state: the things to try one at a time, then the two
// assistants and the support request. The panel makes one when it opens and it
// goes with the panel, so every opening starts afresh. Each of its jobs is a
// part of its own; this is what the panel's QML reads and presses.
#pragma once

#include "Conversations.h"
#include "LocalOption.h"
#include "RemedyWalk.h"
#include "SupportRequest.h"
#include "rules/Diagnosis.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tonerwise {

class StuckFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's maker opens a flow")

    Q_PROPERTY(tonerwise::StuckFlow::Face face READ face NOTIFY faceChanged)
    Q_PROPERTY(QString introduction READ introduction NOTIFY introductionChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepTextChanged)
    Q_PROPERTY(QString remedyTitle READ remedyTitle NOTIFY remedyTitleChanged)
    Q_PROPERTY(QString remedyDetail READ remedyDetail NOTIFY remedyDetailChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    // The online assistant can be asked only where its service is set up.
    Q_PROPERTY(bool cloudEnabled READ cloudEnabled CONSTANT)
    Q_PROPERTY(QString cloudSubtitle READ cloudSubtitle CONSTANT)
    // The flow's parts, which the panel binds to directly.
    Q_PROPERTY(tonerwise::Conversations* conversations READ conversations CONSTANT)
    Q_PROPERTY(tonerwise::LocalOption* localOption READ localOption CONSTANT)
    Q_PROPERTY(tonerwise::SupportRequest* support READ support CONSTANT)

  public:
    // What the panel shows: a thing to try, the end of the list, or a
    // conversation.
    enum class Face { RemedyStep, Exhausted, Conversation };
    Q_ENUM(Face)
    using Choice = Conversations::Choice;
    using HelperMaker = Conversations::HelperMaker;

    static constexpr qsizetype longestDraft = Conversations::longestDraft;
    static constexpr qsizetype longestSupportNote = SupportRequest::longestNote;
    static constexpr qsizetype longestTurnShown = Conversations::longestTurnShown;

    // What the diagnosis screen hands over when it opens the panel.
    struct Inputs {
        std::vector<std::string> evidence;
        std::optional<Diagnosis> diagnosis; // none when no check has finished
        bool startAtHelpers = false;
    };
    // `mailProgram` says whether the support request can open a message.
    StuckFlow(Inputs inputs, HelperMaker helpers, MailPrograms::Check mailProgram,
              QObject* parent = nullptr);

    Face face() const;
    QString introduction() const { return walk_.introduction(); }
    QString stepText() const { return walk_.stepText(); }
    QString remedyTitle() const { return walk_.title(); }
    QString remedyDetail() const { return walk_.detail(); }
    QString heading() const;
    bool cloudEnabled() const { return cloudEnabled_; }
    QString cloudSubtitle() const;
    Conversations* conversations() const { return conversations_; }
    LocalOption* localOption() const { return local_; }
    SupportRequest* support() const { return support_; }

    // What the screen shows changed under the open panel (a fix failed): the
    // assistants and the support request go by the new facts, and the panel
    // stays where it is.
    void follow(std::vector<std::string> evidence, std::optional<Diagnosis> diagnosis);

    const std::set<std::string>& tried() const { return walk_.tried(); }
    std::optional<Choice> chosen() const { return conversations_->chosen(); }
    const std::vector<HelperTurn>& transcript() const { return conversations_->transcript(); }

    // The buttons. "That worked" is not here: it asks the screen to close the
    // panel, and nothing of the flow may run after that.
    Q_INVOKABLE void didntHelp();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void startAgain();
    Q_INVOKABLE void chooseLocal();
    Q_INVOKABLE void chooseCloud();
    Q_INVOKABLE void sendSupport();
    Q_INVOKABLE void copySupport();

  signals:
    void faceChanged();
    void introductionChanged();
    void stepTextChanged();
    void remedyTitleChanged();
    void remedyDetailChanged();

  private:
    // What the list shows of itself.
    struct Shown {
        QString introduction;
        QString stepText;
        QString title;
        QString detail;
    };
    Shown shown() const;
    // Takes one step of the list and announces what it changed.
    void walk(bool (RemedyWalk::*step)());
    // Announces a new face; the end of the list looks at the on-device
    // assistant afresh each time it shows.
    void faceMaybeMoved(Face was);
    std::string report() const;

    Inputs inputs_;
    RemedyWalk walk_;
    LocalOption* local_;
    Conversations* conversations_;
    SupportRequest* support_;
    Face face_;
    // Read once as the panel opens, as the heading is.
    bool cloudEnabled_;
};

} // namespace tonerwise
