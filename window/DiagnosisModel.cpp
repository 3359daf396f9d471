/*
 * Drives the window from check to diagnosis to fix and back. A check moves the phase from Checking
 * to Ready; a fix that worked is normally followed by another check, while one that failed or was
 * refused leaves the diagnosis on screen and puts a result beside its button. fixRunning_ is the
 * lock between them: while it names a button, neither a check nor another fix starts. What the
 * screen reads of the phase, the failure and userSaysItIsOn_ is rebuilt as a whole by showPhase(),
 * which signals only the parts that differ.
 */
#include "DiagnosisModel.h"

#include "Changed.h"
#include "Log.h"
#include "MarkerColour.h"
#include "ScreenData.h"
#include "ScreenText.h"
#include "desktop/Support.h"
#include "rules/Overloaded.h"
#include "rules/Rules.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace tonerwise {

namespace {

// Shared by putBack(), which runs under this name, and performNow(), which compares against it to
// keep the button after a failure.
const QString putBackButton = QStringLiteral("putBack");

// The context plays no part in CatalogueTranslator, which looks texts up by the English alone.
std::string tr(const char* text) {
    return QCoreApplication::translate("DiagnosisModel", text).toStdString();
}

// The raw reason goes into the evidence, not the headline, and the card's own fix is to look
// again, so the user has a way on.
Finding fixFailed(const std::string& reason) {
    return {
        .id = "fix-failed",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::printer,
        .headline = tr("That didn't work, and I don't know why."),
        .detail = tr("I'd rather tell you than pretend it did."),
        .evidence = {reason},
        .fix = Fix::lookAgain(),
    };
}

// When collection ended without a world: there is nothing to diagnose, and
// looking again may well work.
Diagnosis couldNotLook(const std::string& reason) {
    Status status{
        .printerName = tr("Your printer"),
        .canPrint = false,
        .headline = tr("I couldn't look at this computer."),
    };
    Finding finding{
        .id = "could-not-look",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::software,
        .headline = tr("Something on this computer stopped me from looking at your printer."),
        .detail = tr("It may have been busy. Look again in a moment."),
        .evidence = {reason},
        .fix = Fix::lookAgain(),
    };
    return Diagnosis(std::move(status), std::move(finding), {});
}

// Only when a fix fails before any diagnosis is on screen.
Status placeholderStatus() {
    return {
        .printerName = tr("Your printer"),
        .canPrint = false,
        .headline = stoppedHeadline(),
    };
}

} // namespace

// Starts no check: the phase stays Checking until a caller runs one.
DiagnosisModel::DiagnosisModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

QCoro::Task<> DiagnosisModel::checkNow() {
    // What the fix changes would be half seen; it looks again once it worked.
    if (!fixRunning_.isEmpty())
        co_return;
    // What a fix's button said belongs to the diagnosis it was pressed on.
    setFixResult({});
    // Replacing the phase destroys the old diagnosis, so pointers from diagnosis() end here.
    setPhase(Checking{});
    QPointer<DiagnosisModel> self(this);
    auto collected = co_await services_.collect();
    // The window may have closed while the world was collected.
    if (!self)
        co_return;
    setPhase(Ready{std::visit(
        Overloaded{[](const PrinterWorld& world) { return Rules::diagnose(world); },
                   [](const Probe::Uncollected& why) { return couldNotLook(why.reason); }},
        collected)});
}

// Each outcome ends in its own state: success keeps a message and checks again, the others leave a
// result, an address or a card. Both parameters are taken by value because the coroutine still
// needs them after it was suspended.
QCoro::Task<> DiagnosisModel::performNow(Fix fix, QString button) {
    // Two quick presses can both be queued before either runs; the second stops here while the
    // first one's fix is running.
    if (!fixRunning_.isEmpty())
        co_return;
    setPendingDestructiveFix(std::nullopt);
    setPermissionProblem(false);
    setUnopenedAddress({});
    setFixResult({});
    // Guidance has nothing to run, but asking for it still clears what the last fix left on
    // screen.
    if (fix.is<Fix::Guidance>())
        co_return;
    // Handled before fixRunning_ is set, since checkNow() returns at once while it names a button.
    if (fix.is<Fix::LookAgain>()) {
        co_await checkNow();
        co_return;
    }
    const QString pressed = button.isEmpty() ? QStringLiteral("fix") : std::move(button);
    setFixRunning(pressed);
    QPointer<DiagnosisModel> self(this);
    auto outcome = co_await services_.apply(fix);
    // The window may have closed while the fix ran.
    if (!self)
        co_return;
    // Must come before the checkNow() below, which would otherwise take the fix for still running
    // and skip the check.
    setFixRunning({});
    if (const auto* unopened = outcome.as<Fixes::Outcome::Unopened>()) {
        // Nothing changed, so nothing to check again: the address is the way on.
        qCWarning(windowLog, "%s: %s", unopened->address.c_str(), unopened->reason.c_str());
        setLastAction(std::nullopt);
        setUnopenedAddress(QString::fromStdString(unopened->address));
        co_return;
    }
    if (fix.is<Fix::AllowLocalNetwork>()) {
        // The user has a setting to change first, then presses "Check again".
        if (const auto* success = outcome.as<Fixes::Outcome::Success>())
            setLastAction(success->message);
        co_return;
    }
    if (const auto* success = outcome.as<Fixes::Outcome::Success>()) {
        // Set before the check and not cleared by it, so the message and its put-back button stay
        // beside the new diagnosis.
        setLastAction(success->message, success->putBack);
        co_await checkNow();
    } else if (const auto* failed = outcome.as<Fixes::Outcome::Failed>()) {
        // A put-back that failed leaves its button, to try again.
        if (pressed != putBackButton)
            setLastAction(std::nullopt);
        // The finding and its button stay, so the user can try again or look
        // again; only with nothing on screen does the failure take a card.
        if (diagnosis())
            setFixResult(
                {.button = pressed, .text = ScreenText::failed(failed->reason), .checkAgain = true},
                failed->reason);
        else
            failedFix(failed->reason);
    } else if (const auto* refused = outcome.as<Fixes::Outcome::NotPermitted>()) {
        // The last action is left alone here and when the question was closed: nothing changed, so
        // an earlier put-back still applies.
        setPermissionProblem(true);
        setFixResult({.button = pressed,
                      .text = refused->onlyByTool ? ScreenText::refusedWithoutQuestion()
                                                  : ScreenText::refused(fix)});
    } else {
        // The user closed the password question: nothing went wrong either.
        setFixResult({.button = pressed, .text = ScreenText::unchanged()});
    }
}

// With a diagnosis at hand, its status and other findings are copied before setPhase() destroys
// it; without one, the placeholder stands in and the failure is the only finding.
void DiagnosisModel::failedFix(const std::string& reason) {
    auto status = diagnosis() ? diagnosis()->status() : placeholderStatus();
    auto others = diagnosis() ? diagnosis()->others() : std::vector<Finding>{};
    setPhase(Ready{Diagnosis(std::move(status), fixFailed(reason), std::move(others))});
}

// Started from the event loop, so a button's handler has returned first.
void DiagnosisModel::check() {
    QMetaObject::invokeMethod(
        this, [this] { checkNow(); }, Qt::QueuedConnection);
}

// The lambda owns copies of the fix and button, as callers pass fixes held in members or in a
// local list that is gone by the time it runs. Destroying the model first drops the queued call.
void DiagnosisModel::perform(Fix fix, QString button) {
    QMetaObject::invokeMethod(
        this, [this, fix = std::move(fix), button = std::move(button)] { performNow(fix, button); },
        Qt::QueuedConnection);
}

void DiagnosisModel::press(int finding, ScreenAction::Kind kind) {
    // Concerns no particular finding, so it comes before the checks on the position.
    if (kind == ScreenAction::Kind::ItsOn) {
        sayItIsOn();
        return;
    }
    if (!diagnosis() || !fixRunning_.isEmpty())
        return;
    auto all = diagnosis()->all();
    // Positions count from 0: with one blocking finding and two others, 0 to 2 are valid and 3 is
    // ignored, as a press on a card just replaced might be.
    if (finding < 0 || std::size_t(finding) >= all.size())
        return;
    const auto& fix = kind == ScreenAction::Kind::AlsoFix ? all[finding].alsoFix : all[finding].fix;
    if (!fix)
        return;
    const auto button = ScreenData::button(finding, kind);
    if (fix->asksFirst()) {
        // Kept so that confirm() runs the fix under the button first pressed, where its progress
        // and result then appear.
        pendingButton_ = button;
        setPendingDestructiveFix(*fix);
    } else {
        perform(*fix, button);
    }
}

void DiagnosisModel::putBack() {
    if (lastPutBack_ && fixRunning_.isEmpty())
        perform(*lastPutBack_, putBackButton);
}

void DiagnosisModel::sayItIsOn() {
    setUserSaysItIsOn(true);
    check();
}

void DiagnosisModel::printTestPage() {
    if (fixRunning_.isEmpty())
        perform(Fix::printTestPage(diagnosis() ? diagnosis()->status().queueName : ""),
                QStringLiteral("testPage"));
}

// The pending fix is cleared by performNow() when it starts, not here, which also closes the
// dialog.
void DiagnosisModel::confirm() {
    if (pendingDestructiveFix_ && fixRunning_.isEmpty())
        perform(*pendingDestructiveFix_, pendingButton_);
}

void DiagnosisModel::dismissConfirmation() {
    setPendingDestructiveFix(std::nullopt);
}

void DiagnosisModel::openStuck(bool atHelpers) {
    // Set before the flow opens, so that it reads the right starting place when it appears.
    setStuckStartsAtHelpers(atHelpers);
    setShowingStuck(true);
}

void DiagnosisModel::toggleEvidence() {
    setShowingEvidence(!showingEvidence_);
}

void DiagnosisModel::recheck() {
    setShowingStuck(false);
    check();
}

// An invalid variant means no known level; converted directly it would read as 0, an empty
// cartridge.
double DiagnosisModel::fillWidth(double track, const QVariant& level) const {
    return MarkerColour::fillWidth(track, level.isValid() ? std::optional(level.toLongLong())
                                                          : std::nullopt);
}

// Without a diagnosis it relies on the defaults of Shown, where checking is true and the lists are
// empty.
DiagnosisModel::Shown DiagnosisModel::shownOfPhase() const {
    const auto* shown = diagnosis();
    if (!shown)
        return {.secondFooterLabel = ScreenText::secondFooterLabel(nullptr)};
    Shown next{
        .checking = false,
        .status = ScreenData::status(shown->status()),
        .hasBlocking = bool(shown->blocking()),
        .sectionTitle = ScreenText::sectionTitle(shown->others().size(), bool(shown->blocking())),
        .nothingFound = shown->isEmpty(),
        .secondFooterLabel = ScreenText::secondFooterLabel(shown),
    };
    // Numbers the cards in the order press() expects: the blocking finding takes 0 and the others
    // follow, or start at 0 when nothing blocks.
    int position = 0;
    if (shown->blocking())
        next.blocking = ScreenData::finding(*shown->blocking(), position++, true, userSaysItIsOn_);
    for (const auto& finding : shown->others())
        next.others.push_back(ScreenData::finding(finding, position++, false, userSaysItIsOn_));
    // Goes first: a failure and findings with two lines and one line of evidence give four rows,
    // the failure on top.
    if (failure_)
        next.allEvidence.push_back(QString::fromStdString(*failure_));
    for (const auto& finding : shown->all()) {
        for (const auto& line : finding.evidence)
            next.allEvidence.push_back(ScreenData::fromData(line));
    }
    return next;
}

void DiagnosisModel::showPhase() {
    // The new state is complete before the first signal, so a handler that reads several
    // properties sees them all from the same moment.
    auto was = std::exchange(shown_, shownOfPhase());
    auto announce = [&](auto field, void (DiagnosisModel::*signal)()) {
        announceChange(this, was, shown_, field, signal);
    };
    announce(&Shown::checking, &DiagnosisModel::checkingChanged);
    announce(&Shown::status, &DiagnosisModel::statusChanged);
    announce(&Shown::hasBlocking, &DiagnosisModel::hasBlockingChanged);
    announce(&Shown::blocking, &DiagnosisModel::blockingChanged);
    announce(&Shown::others, &DiagnosisModel::othersChanged);
    announce(&Shown::sectionTitle, &DiagnosisModel::sectionTitleChanged);
    announce(&Shown::nothingFound, &DiagnosisModel::nothingFoundChanged);
    announce(&Shown::secondFooterLabel, &DiagnosisModel::secondFooterLabelChanged);
    announce(&Shown::allEvidence, &DiagnosisModel::allEvidenceChanged);
}

QString DiagnosisModel::actionMessage() const {
    return ScreenData::fromData(lastAction_.value_or(""));
}

QString DiagnosisModel::putBackLabel() const {
    return lastPutBack_ ? ScreenData::fromData(lastPutBack_->label()) : QString();
}

QString DiagnosisModel::confirmTitle() const {
    return ScreenText::confirmTitle(pendingDestructiveFix_);
}

QString DiagnosisModel::confirmLabel() const {
    return pendingDestructiveFix_ ? ScreenData::fromData(pendingDestructiveFix_->label())
                                  : QString();
}

QString DiagnosisModel::confirmMessage() const {
    auto reassurance =
        pendingDestructiveFix_ ? pendingDestructiveFix_->reassurance() : std::nullopt;
    return ScreenData::fromData(reassurance.value_or(""));
}

// Points into phase_, so it is valid only until the next setPhase(); don't hold it across a
// co_await.
const Diagnosis* DiagnosisModel::diagnosis() const {
    const auto* ready = std::get_if<Ready>(&phase_);
    return ready ? &ready->diagnosis : nullptr;
}

std::optional<Diagnosis> DiagnosisModel::copyOfDiagnosis() const {
    const auto* shown = diagnosis();
    return shown ? std::optional(*shown) : std::nullopt;
}

void DiagnosisModel::setPhase(Phase phase) {
    phase_ = std::move(phase);
    showPhase();
}

void DiagnosisModel::setLastAction(std::optional<std::string> message, std::optional<Fix> putBack) {
    // Each field is stored in a statement or operand that always runs; with the two calls joined
    // by || in one condition, a changed message would skip storing the put-back. One signal covers
    // both.
    bool movedOn = changed(lastAction_, std::move(message));
    if (changed(lastPutBack_, std::move(putBack)) || movedOn)
        emit lastActionChanged();
}

void DiagnosisModel::setPermissionProblem(bool value) {
    if (changed(permissionProblem_, value))
        emit permissionProblemChanged();
}

void DiagnosisModel::setUnopenedAddress(QString address) {
    if (changed(unopenedAddress_, std::move(address)))
        emit unopenedAddressChanged();
}

void DiagnosisModel::copyUnopenedAddress() const {
    if (!unopenedAddress_.isEmpty())
        Support::copy(unopenedAddress_.toStdString());
}

void DiagnosisModel::setFixResult(ScreenFixResult result, std::optional<std::string> failure) {
    if (changed(fixResult_, std::move(result)))
        emit fixResultChanged();
    // The facts on screen and in a support request follow it.
    if (changed(failure_, std::move(failure)))
        showPhase();
}

void DiagnosisModel::setFixRunning(QString button) {
    if (changed(fixRunning_, std::move(button)))
        emit fixRunningChanged();
}

// One signal serves confirming and the dialog's three texts, all derived from this field.
void DiagnosisModel::setPendingDestructiveFix(std::optional<Fix> fix) {
    if (changed(pendingDestructiveFix_, std::move(fix)))
        emit pendingDestructiveFixChanged();
}

void DiagnosisModel::setUserSaysItIsOn(bool value) {
    if (!changed(userSaysItIsOn_, value))
        return;
    emit userSaysItIsOnChanged();
    // The cards' "It's already on" buttons follow it.
    showPhase();
}

void DiagnosisModel::setShowingEvidence(bool value) {
    if (changed(showingEvidence_, value))
        emit showingEvidenceChanged();
}

void DiagnosisModel::setShowingStuck(bool value) {
    if (changed(showingStuck_, value))
        emit showingStuckChanged();
}

void DiagnosisModel::setStuckStartsAtHelpers(bool value) {
    if (changed(stuckStartsAtHelpers_, value))
        emit stuckStartsAtHelpersChanged();
}

} // namespace tonerwise
