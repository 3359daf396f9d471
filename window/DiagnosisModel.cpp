#include "DiagnosisModel.h"

#include "Changed.h"
#include "MarkerColour.h"
#include "ScreenData.h"
#include "ScreenText.h"
#include "rules/Rules.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace tonerwise {

namespace {

std::string tr(const char* text) {
    return QCoreApplication::translate("DiagnosisModel", text).toStdString();
}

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

// Only when a fix fails before any diagnosis is on screen.
Status placeholderStatus() {
    return {
        .printerName = tr("Your printer"),
        .canPrint = false,
        .headline = tr("Something is stopping your printing."),
    };
}

} // namespace

DiagnosisModel::DiagnosisModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

QCoro::Task<> DiagnosisModel::checkNow() {
    setPhase(Checking{});
    QPointer<DiagnosisModel> self(this);
    auto world = co_await services_.collect();
    // The window may have closed while the world was collected.
    if (!self)
        co_return;
    setPhase(Ready{Rules::diagnose(world)});
}

QCoro::Task<> DiagnosisModel::performNow(Fix fix) {
    setPendingDestructiveFix(std::nullopt);
    setPermissionProblem(false);
    if (fix.is<Fix::Guidance>())
        co_return;
    if (fix.is<Fix::LookAgain>()) {
        co_await checkNow();
        co_return;
    }
    auto outcome = services_.apply(fix);
    if (fix.is<Fix::AllowLocalNetwork>()) {
        // The user has a setting to change first, then presses "Check again".
        if (const auto* success = outcome.as<Fixes::Outcome::Success>())
            setLastAction(success->message);
        co_return;
    }
    if (const auto* success = outcome.as<Fixes::Outcome::Success>()) {
        setLastAction(success->message);
        co_await checkNow();
    } else if (const auto* failed = outcome.as<Fixes::Outcome::Failed>()) {
        setLastAction(std::nullopt);
        failedFix(failed->reason);
    } else {
        setPermissionProblem(true);
    }
}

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

void DiagnosisModel::perform(Fix fix) {
    QMetaObject::invokeMethod(
        this, [this, fix = std::move(fix)] { performNow(fix); }, Qt::QueuedConnection);
}

void DiagnosisModel::press(int finding, const QString& kind) {
    if (kind == QLatin1String("itsOn")) {
        sayItIsOn();
        return;
    }
    if (!diagnosis())
        return;
    auto all = diagnosis()->all();
    if (finding < 0 || std::size_t(finding) >= all.size())
        return;
    const auto& fix = kind == QLatin1String("alsoFix") ? all[finding].alsoFix : all[finding].fix;
    if (!fix)
        return;
    if (fix->isDestructive())
        setPendingDestructiveFix(*fix);
    else
        perform(*fix);
}

void DiagnosisModel::sayItIsOn() {
    setUserSaysItIsOn(true);
    check();
}

void DiagnosisModel::printTestPage() {
    perform(Fix::printTestPage(diagnosis() ? diagnosis()->status().queueName : ""));
}

void DiagnosisModel::confirm() {
    if (pendingDestructiveFix_)
        perform(*pendingDestructiveFix_);
}

void DiagnosisModel::dismissConfirmation() {
    setPendingDestructiveFix(std::nullopt);
}

void DiagnosisModel::openStuck(bool atHelpers) {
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

double DiagnosisModel::fillWidth(double track, const QVariant& level) const {
    return MarkerColour::fillWidth(track, level.isValid() ? std::optional(level.toLongLong())
                                                          : std::nullopt);
}

QVariantMap DiagnosisModel::status() const {
    return diagnosis() ? ScreenData::status(diagnosis()->status()) : QVariantMap();
}

bool DiagnosisModel::hasBlocking() const {
    return diagnosis() && diagnosis()->blocking();
}

QVariantMap DiagnosisModel::blocking() const {
    if (!hasBlocking())
        return {};
    auto map = ScreenData::finding(*diagnosis()->blocking(), userSaysItIsOn_);
    map["position"] = 0;
    return map;
}

QVariantList DiagnosisModel::others() const {
    QVariantList list;
    if (diagnosis()) {
        int position = hasBlocking() ? 1 : 0;
        for (const auto& finding : diagnosis()->others()) {
            auto map = ScreenData::finding(finding, userSaysItIsOn_);
            map["position"] = position++;
            list.push_back(map);
        }
    }
    return list;
}

QString DiagnosisModel::sectionTitle() const {
    return diagnosis() ? ScreenText::sectionTitle(diagnosis()->others().size(), hasBlocking())
                       : QString();
}

bool DiagnosisModel::nothingFound() const {
    return diagnosis() && diagnosis()->isEmpty();
}

QString DiagnosisModel::secondFooterLabel() const {
    return ScreenText::secondFooterLabel(diagnosis());
}

QStringList DiagnosisModel::allEvidence() const {
    QStringList lines;
    if (diagnosis()) {
        for (const auto& finding : diagnosis()->all()) {
            for (const auto& line : finding.evidence)
                lines.push_back(QString::fromStdString(line));
        }
    }
    return lines;
}

QString DiagnosisModel::actionMessage() const {
    return QString::fromStdString(lastAction_.value_or(""));
}

QString DiagnosisModel::confirmTitle() const {
    return ScreenText::confirmTitle(pendingDestructiveFix_);
}

QString DiagnosisModel::confirmLabel() const {
    return pendingDestructiveFix_ ? QString::fromStdString(pendingDestructiveFix_->label())
                                  : QString();
}

QString DiagnosisModel::confirmMessage() const {
    auto reassurance =
        pendingDestructiveFix_ ? pendingDestructiveFix_->reassurance() : std::nullopt;
    return QString::fromStdString(reassurance.value_or(""));
}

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
    emit diagnosisChanged();
}

namespace {} // namespace

void DiagnosisModel::setLastAction(std::optional<std::string> message) {
    if (changed(lastAction_, std::move(message)))
        emit lastActionChanged();
}

void DiagnosisModel::setPermissionProblem(bool value) {
    if (changed(permissionProblem_, value))
        emit permissionProblemChanged();
}

void DiagnosisModel::setPendingDestructiveFix(std::optional<Fix> fix) {
    if (changed(pendingDestructiveFix_, std::move(fix)))
        emit pendingDestructiveFixChanged();
}

void DiagnosisModel::setUserSaysItIsOn(bool value) {
    if (!changed(userSaysItIsOn_, value))
        return;
    emit userSaysItIsOnChanged();
    // The cards' "It's already on" buttons follow it.
    emit diagnosisChanged();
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
