#include "ScreenData.h"

#include "MarkerColour.h"
#include "ScreenText.h"
#include "rules/Supplies.h"
#include "rules/TerminalText.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QString>
#include <array>

namespace tonerwise::ScreenData {

namespace {

QString text(const std::string& s) {
    return fromData(s);
}

// Guidance is read, not pressed. Looking again is the footer's job, except
// on the main card: a finding that stops printing asks the user to do
// something and then look again, and offers that itself.
bool offered(const std::optional<Fix>& fix, bool ownLookAgain) {
    return fix && !fix->is<Fix::Guidance>() && (ownLookAgain || !fix->is<Fix::LookAgain>());
}

// The buttons under a finding, left to right. A fix that throws something
// away is never the filled, inviting button.
QList<ScreenAction> actions(const Finding& finding, int position, bool blocking,
                            bool itsOnPressed) {
    using Kind = ScreenAction::Kind;
    QList<ScreenAction> row;
    auto add = [&](QString label, Kind kind, bool filled) {
        row.push_back({.label = std::move(label),
                       .kind = kind,
                       .filled = filled,
                       .button = button(position, kind)});
    };
    // The printer that does not answer has "It's already on" for it, which
    // looks again too.
    const bool ownLookAgain = blocking && finding.id != "not-answering";
    if (offered(finding.fix, ownLookAgain))
        add(text(finding.fix->label()), Kind::Fix, !finding.fix->isDestructive());
    if (offered(finding.alsoFix, false))
        add(text(finding.alsoFix->label()), Kind::AlsoFix, false);
    if (finding.id == "not-answering" && !itsOnPressed)
        add(QCoreApplication::translate("DiagnosisView", "It's already on"), Kind::ItsOn, false);
    return row;
}

} // namespace

QString fromData(const std::string& text) {
    return QString::fromStdString(TerminalText::onOneLine(text));
}

ScreenStatus status(const Status& status) {
    return {
        .printerName = text(status.printerName),
        .queueName = text(status.queueName),
        .canPrint = status.canPrint,
        .headline = text(status.headline),
        .detail = text(status.detail),
    };
}

ScreenFinding finding(const Finding& finding, int position, bool blocking, bool itsOnPressed) {
    const auto& fix = finding.fix;
    auto reassurance = fix ? fix->reassurance() : std::nullopt;
    const auto* cartridges = fix ? fix->as<Fix::FindCartridges>() : nullptr;
    return {
        .id = text(finding.id),
        .symbol = symbol(finding.glyph),
        .headline = text(finding.headline),
        .detail = text(finding.detail.value_or("")),
        .hasDetail = finding.detail.has_value(),
        .actions = actions(finding, position, blocking, itsOnPressed),
        .reassurance = text(reassurance.value_or("")),
        .hasReassurance = reassurance.has_value(),
        .guess = finding.confidence != Confidence::certain,
        .inkBars = cartridges ? inkBars(cartridges->markers) : QList<ScreenInkBar>(),
        .position = position,
    };
}

QString symbol(Glyph glyph) {
    // The icons of icons/ by glyph, in the order of Glyph.
    static constexpr std::array<const char*, 7> symbols{
        "printer", "wifi.exclamationmark", "drop.fill", "doc.on.doc", "pause.circle", "gearshape",
        "brain"};
    // Stops the build when the table and the enum differ in length, provided brain stays the last
    // glyph.
    static_assert(std::size_t(Glyph::brain) + 1 == symbols.size());
    return QString::fromLatin1(symbols.at(std::size_t(glyph)));
}

QString button(int position, ScreenAction::Kind kind) {
    // "0/fix", "1/alsoFix": the kind's name, starting in lower case.
    auto name =
        QString::fromLatin1(QMetaEnum::fromType<ScreenAction::Kind>().valueToKey(int(kind)));
    // Needs a kind that the enum names, as valueToKey gives null for any other value and there
    // would be no first letter to lower.
    name[0] = name[0].toLower();
    return QStringLiteral("%1/%2").arg(position).arg(name);
}

QList<ScreenInkBar> inkBars(const std::vector<Marker>& markers) {
    QList<ScreenInkBar> bars;
    for (const auto& marker : markers) {
        auto colour = MarkerColour::colour(marker.colorHex);
        // A missing level becomes an invalid QVariant, which DiagnosisModel::fillWidth draws as
        // the smallest sliver. hasColour tells the screen whether to use colour, which is only a
        // placeholder when the text could not be read.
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
