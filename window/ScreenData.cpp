#include "ScreenData.h"

#include "MarkerColour.h"
#include "ScreenText.h"
#include "rules/Rules.h"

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

// The buttons under a finding, left to right. A fix that throws something
// away is never the filled, inviting button.
QList<ScreenAction> actions(const Finding& finding, int position, bool itsOnPressed) {
    using Kind = ScreenAction::Kind;
    QList<ScreenAction> row;
    auto add = [&](QString label, Kind kind, bool filled) {
        row.push_back({.label = std::move(label),
                       .kind = kind,
                       .filled = filled,
                       .button = button(position, kind)});
    };
    if (offered(finding.fix))
        add(text(finding.fix->label()), Kind::Fix, !finding.fix->isDestructive());
    if (offered(finding.alsoFix))
        add(text(finding.alsoFix->label()), Kind::AlsoFix, false);
    if (finding.id == "not-answering" && !itsOnPressed)
        add(QCoreApplication::translate("DiagnosisView", "It's already on"), Kind::ItsOn, false);
    return row;
}

} // namespace

ScreenStatus status(const Status& status) {
    return {
        .printerName = text(status.printerName),
        .queueName = text(status.queueName),
        .canPrint = status.canPrint,
        .headline = text(status.headline),
        .detail = text(status.detail),
    };
}

ScreenFinding finding(const Finding& finding, int position, bool itsOnPressed) {
    const auto& fix = finding.fix;
    auto reassurance = fix ? fix->reassurance() : std::nullopt;
    const auto* cartridges = fix ? fix->as<Fix::FindCartridges>() : nullptr;
    return {
        .id = text(finding.id),
        .symbol = symbol(finding.glyph),
        .headline = text(finding.headline),
        .detail = text(finding.detail.value_or("")),
        .hasDetail = finding.detail.has_value(),
        .actions = actions(finding, position, itsOnPressed),
        .reassurance = text(reassurance.value_or("")),
        .hasReassurance = reassurance.has_value(),
        .guess = finding.confidence != Confidence::certain,
        .inkBars = cartridges ? inkBars(cartridges->markers) : QList<ScreenInkBar>(),
        .position = position,
    };
}

QString symbol(Glyph glyph) {
    switch (glyph) {
    case Glyph::printer:
        break;
    case Glyph::network:
        return QStringLiteral("wifi.exclamationmark");
    case Glyph::ink:
        return QStringLiteral("drop.fill");
    case Glyph::paper:
        return QStringLiteral("doc.on.doc");
    case Glyph::queue:
        return QStringLiteral("pause.circle");
    case Glyph::software:
        return QStringLiteral("gearshape");
    case Glyph::brain:
        return QStringLiteral("brain");
    }
    return QStringLiteral("printer");
}

QString button(int position, ScreenAction::Kind kind) {
    switch (kind) {
    case ScreenAction::Kind::Fix:
        break;
    case ScreenAction::Kind::AlsoFix:
        return QStringLiteral("%1/alsoFix").arg(position);
    case ScreenAction::Kind::ItsOn:
        return QStringLiteral("%1/itsOn").arg(position);
    }
    return QStringLiteral("%1/fix").arg(position);
}

QList<ScreenInkBar> inkBars(const std::vector<Marker>& markers) {
    QList<ScreenInkBar> bars;
    for (const auto& marker : markers) {
        auto colour = MarkerColour::colour(marker.colorHex);
        bars.push_back({
            .colourWord = text(Rules::humanColour(marker.name)),
            .levelText = ScreenText::levelText(marker.level),
            .level = marker.level ? QVariant(qint64(*marker.level)) : QVariant(),
            .hasColour = colour.has_value(),
            .colour = colour.value_or(QColor()),
        });
    }
    return bars;
}

} // namespace tonerwise::ScreenData
