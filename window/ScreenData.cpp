#include "ScreenData.h"

#include "MarkerColour.h"
#include "ScreenText.h"
#include "rules/Supplies.h"

#include <QCoreApplication>
#include <QString>

namespace tonerwise::ScreenData {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Guidance is read, not pressed, and looking again is the footer's job.
bool offered(const std::optional<Fix>& fix) {
    return fix && !fix->is<Fix::Guidance>() && !fix->is<Fix::LookAgain>();
}

QVariantMap action(const QString& label, const char* kind, bool filled) {
    return {{"label", label}, {"kind", QString::fromLatin1(kind)}, {"filled", filled}};
}

// The buttons under a finding, left to right. A fix that throws something
// away is never the filled, inviting button.
QVariantList actions(const Finding& finding, bool itsOnPressed) {
    QVariantList row;
    if (offered(finding.fix))
        row.push_back(action(text(finding.fix->label()), "fix", !finding.fix->isDestructive()));
    if (offered(finding.alsoFix))
        row.push_back(action(text(finding.alsoFix->label()), "alsoFix", false));
    if (finding.id == "not-answering" && !itsOnPressed)
        row.push_back(action(QCoreApplication::translate("DiagnosisView", "It's already on"),
                             "itsOn", false));
    return row;
}

} // namespace

QVariantMap status(const Status& status) {
    return {
        {"printerName", text(status.printerName)},
        {"queueName", text(status.queueName)},
        {"canPrint", status.canPrint},
        {"headline", text(status.headline)},
        {"detail", text(status.detail)},
    };
}

QVariantMap finding(const Finding& finding, bool itsOnPressed) {
    const auto& fix = finding.fix;
    auto reassurance = fix ? fix->reassurance() : std::nullopt;
    const auto* cartridges = fix ? fix->as<Fix::FindCartridges>() : nullptr;
    return {
        {"id", text(finding.id)},
        {"glyph", text(std::string(rawValue(finding.glyph)))},
        {"headline", text(finding.headline)},
        {"detail", text(finding.detail.value_or(""))},
        {"hasDetail", finding.detail.has_value()},
        {"actions", actions(finding, itsOnPressed)},
        {"reassurance", text(reassurance.value_or(""))},
        {"hasReassurance", reassurance.has_value()},
        {"guess", finding.confidence != Confidence::certain},
        {"inkBars", cartridges ? inkBars(cartridges->markers) : QVariantList()},
    };
}

QVariantList inkBars(const std::vector<Marker>& markers) {
    QVariantList bars;
    for (const auto& marker : markers) {
        auto colour = MarkerColour::colour(marker.colorHex);
        bars.push_back(QVariantMap{
            {"colourWord", text(Rules::humanColour(marker.name))},
            {"levelText", ScreenText::levelText(marker.level)},
            {"level", marker.level ? QVariant(qint64(*marker.level)) : QVariant()},
            {"hasColour", colour.has_value()},
            {"colour", colour.value_or(QColor())},
        });
    }
    return bars;
}

} // namespace tonerwise::ScreenData
