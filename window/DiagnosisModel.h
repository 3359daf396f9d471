// The main window's state: whether a check runs, the diagnosis on screen, the
// message of the last fix, and the flags that open parts of the screen. It
// runs checks and fixes through its services; the screen only shows it.
#pragma once

#include "ScreenData.h"
#include "Services.h"
#include "rules/Diagnosis.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <variant>

namespace tonerwise {

class DiagnosisModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's model is made with its services in C++.")

    // What is on screen: while checking, nothing but the checking row.
    // Each announces itself only when it changes, so the screen redraws
    // only what did.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(tonerwise::ScreenStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasBlocking READ hasBlocking NOTIFY hasBlockingChanged)
    Q_PROPERTY(tonerwise::ScreenFinding blocking READ blocking NOTIFY blockingChanged)
    Q_PROPERTY(QList<tonerwise::ScreenFinding> others READ others NOTIFY othersChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY sectionTitleChanged)
    Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY nothingFoundChanged)
    Q_PROPERTY(QString secondFooterLabel READ secondFooterLabel NOTIFY secondFooterLabelChanged)
    Q_PROPERTY(QStringList allEvidence READ allEvidence NOTIFY allEvidenceChanged)

    // The message of the last fix that worked; empty when there is none to show.
    Q_PROPERTY(QString actionMessage READ actionMessage NOTIFY lastActionChanged)
    // The button beside that message that puts back what the fix replaced;
    // empty when there is nothing to put back.
    Q_PROPERTY(QString putBackLabel READ putBackLabel NOTIFY lastActionChanged)
    Q_PROPERTY(bool permissionProblem READ permissionProblem NOTIFY permissionProblemChanged)
    // The address of the page the last fix could not open, for the user to
    // copy; empty when there is none.
    Q_PROPERTY(QString unopenedAddress READ unopenedAddress NOTIFY unopenedAddressChanged)
    // A fix that failed or was refused says so under the button that asked
    // for it, until the next fix or check.
    Q_PROPERTY(tonerwise::ScreenFixResult fixResult READ fixResult NOTIFY fixResultChanged)
    // The button whose fix runs: a finding's ScreenAction::button, or
    // "testPage" for the test page; empty while no fix runs. No other fix
    // starts meanwhile.
    Q_PROPERTY(QString fixRunning READ fixRunning NOTIFY fixRunningChanged)

    Q_PROPERTY(bool userSaysItIsOn READ userSaysItIsOn WRITE setUserSaysItIsOn NOTIFY
                   userSaysItIsOnChanged)
    Q_PROPERTY(bool showingEvidence READ showingEvidence WRITE setShowingEvidence NOTIFY
                   showingEvidenceChanged)
    Q_PROPERTY(bool showingStuck READ showingStuck WRITE setShowingStuck NOTIFY showingStuckChanged)
    Q_PROPERTY(bool stuckStartsAtHelpers READ stuckStartsAtHelpers WRITE setStuckStartsAtHelpers
                   NOTIFY stuckStartsAtHelpersChanged)

    // The fix waiting for the user's word, as the dialog asks it.
    Q_PROPERTY(bool confirming READ confirming NOTIFY pendingDestructiveFixChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY pendingDestructiveFixChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY pendingDestructiveFixChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY pendingDestructiveFixChanged)

  public:
    // Whether a check runs, or the diagnosis on screen.
    struct Ready {
        Diagnosis diagnosis;
        bool operator==(const Ready&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    using Phase = std::variant<Ready, Checking>;

    explicit DiagnosisModel(Services services, QObject* parent = nullptr);

    const Phase& phase() const { return phase_; }
    // The diagnosis of a ready phase; none while a check runs.
    const Diagnosis* diagnosis() const;
    // The same as a value of its own, for whoever keeps it past the next check.
    std::optional<Diagnosis> copyOfDiagnosis() const;
    const std::optional<std::string>& lastAction() const { return lastAction_; }
    const std::optional<Fix>& lastPutBack() const { return lastPutBack_; }
    const std::optional<Fix>& pendingDestructiveFix() const { return pendingDestructiveFix_; }
    void setPendingDestructiveFix(std::optional<Fix> fix);

    // Probes and diagnoses; nothing while a fix runs (the fix looks again
    // when it has worked). The coroutine forms are for callers that wait;
    // check() and perform() start them once the caller has returned.
    QCoro::Task<> checkNow();
    // `button` names the button that asked for the fix, as fixRunning does.
    QCoro::Task<> performNow(Fix fix, QString button = {});
    Q_INVOKABLE void check();
    void perform(Fix fix, QString button = {});

    // The screen's buttons. `finding` is a finding's position (its place in
    // Diagnosis::all()), `kind` one of its actions. A fix that throws something
    // away or changes the set-up (Fix::asksFirst) waits for confirm().
    Q_INVOKABLE void press(int finding, tonerwise::ScreenAction::Kind kind);
    // Runs the last fix's put-back fix, under the button "putBack".
    Q_INVOKABLE void putBack();
    Q_INVOKABLE void sayItIsOn();
    Q_INVOKABLE void printTestPage();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismissConfirmation();
    Q_INVOKABLE void openStuck(bool atHelpers);
    Q_INVOKABLE void toggleEvidence();
    Q_INVOKABLE void copyUnopenedAddress() const;
    // The still-stuck flow's "that worked": close it and look again.
    Q_INVOKABLE void recheck();
    Q_INVOKABLE double fillWidth(double track, const QVariant& level) const;

    bool checking() const { return shown_.checking; }
    const ScreenStatus& status() const { return shown_.status; }
    bool hasBlocking() const { return shown_.hasBlocking; }
    const ScreenFinding& blocking() const { return shown_.blocking; }
    const QList<ScreenFinding>& others() const { return shown_.others; }
    const QString& sectionTitle() const { return shown_.sectionTitle; }
    bool nothingFound() const { return shown_.nothingFound; }
    const QString& secondFooterLabel() const { return shown_.secondFooterLabel; }
    const QStringList& allEvidence() const { return shown_.allEvidence; }
    QString actionMessage() const;
    QString putBackLabel() const;
    bool permissionProblem() const { return permissionProblem_; }
    const QString& unopenedAddress() const { return unopenedAddress_; }
    const ScreenFixResult& fixResult() const { return fixResult_; }
    const QString& fixRunning() const { return fixRunning_; }
    bool userSaysItIsOn() const { return userSaysItIsOn_; }
    void setUserSaysItIsOn(bool value);
    bool showingEvidence() const { return showingEvidence_; }
    void setShowingEvidence(bool value);
    bool showingStuck() const { return showingStuck_; }
    void setShowingStuck(bool value);
    bool stuckStartsAtHelpers() const { return stuckStartsAtHelpers_; }
    void setStuckStartsAtHelpers(bool value);
    bool confirming() const { return pendingDestructiveFix_.has_value(); }
    QString confirmTitle() const;
    QString confirmLabel() const;
    QString confirmMessage() const;

  signals:
    void checkingChanged();
    void statusChanged();
    void hasBlockingChanged();
    void blockingChanged();
    void othersChanged();
    void sectionTitleChanged();
    void nothingFoundChanged();
    void secondFooterLabelChanged();
    void allEvidenceChanged();
    void lastActionChanged();
    void permissionProblemChanged();
    void unopenedAddressChanged();
    void fixResultChanged();
    void fixRunningChanged();
    void userSaysItIsOnChanged();
    void showingEvidenceChanged();
    void showingStuckChanged();
    void stuckStartsAtHelpersChanged();
    void pendingDestructiveFixChanged();

  private:
    // What the screen reads of the phase, made once each time it changes.
    struct Shown {
        bool checking = true;
        ScreenStatus status;
        bool hasBlocking = false;
        ScreenFinding blocking;
        QList<ScreenFinding> others;
        QString sectionTitle;
        bool nothingFound = false;
        QString secondFooterLabel;
        QStringList allEvidence;
    };
    Shown shownOfPhase() const;
    void showPhase();

    void setPhase(Phase phase);
    void setLastAction(std::optional<std::string> message, std::optional<Fix> putBack = {});
    void setPermissionProblem(bool value);
    void setUnopenedAddress(QString address);
    void setFixRunning(QString button);
    void failedFix(const std::string& reason);
    // `failure`: the reason of a fix that failed, the first of the facts while
    // it is said.
    void setFixResult(ScreenFixResult result, std::optional<std::string> failure = std::nullopt);

    Services services_;
    Phase phase_ = Checking{};
    std::optional<std::string> lastAction_;
    std::optional<Fix> lastPutBack_;
    bool permissionProblem_ = false;
    QString unopenedAddress_;
    ScreenFixResult fixResult_;
    std::optional<std::string> failure_;
    QString fixRunning_;
    // The button of the fix waiting for confirm().
    QString pendingButton_;
    bool userSaysItIsOn_ = false;
    bool showingEvidence_ = false;
    bool showingStuck_ = false;
    bool stuckStartsAtHelpers_ = false;
    std::optional<Fix> pendingDestructiveFix_;
    // Last: it is made of the fields above.
    Shown shown_ = shownOfPhase();
};

} // namespace tonerwise
