// The diagnosis as the screen's QML reads it: typed values of texts and flags,
// every decision about what shows already taken here.
#pragma once

#include "rules/Diagnosis.h"
#include "rules/World.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tonerwise {

// The headline about the default printer.
struct ScreenStatus {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString printerName MEMBER printerName)
    Q_PROPERTY(QString queueName MEMBER queueName)
    Q_PROPERTY(bool canPrint MEMBER canPrint)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString detail MEMBER detail)

  public:
    QString printerName;
    QString queueName;
    bool canPrint = false;
    QString headline;
    QString detail; // empty: none
    bool operator==(const ScreenStatus&) const = default;
};

// One button under a finding.
struct ScreenAction {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(tonerwise::ScreenAction::Kind kind MEMBER kind)
    Q_PROPERTY(bool filled MEMBER filled)
    Q_PROPERTY(QString button MEMBER button)

  public:
    // The finding's fix, its second fix, or the user's word that the printer is on.
    enum class Kind { Fix, AlsoFix, ItsOn };
    Q_ENUM(Kind)

    QString label;
    Kind kind = Kind::Fix;
    bool filled = false;
    // The name of the button while its fix runs, as DiagnosisModel::fixRunning
    // gives it.
    QString button;
    bool operator==(const ScreenAction&) const = default;
};

// How full one supply is.
struct ScreenInkBar {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString colourWord MEMBER colourWord)
    Q_PROPERTY(QString levelText MEMBER levelText)
    Q_PROPERTY(QVariant level MEMBER level)
    Q_PROPERTY(bool hasColour MEMBER hasColour)
    Q_PROPERTY(QColor colour MEMBER colour)

  public:
    QString colourWord;
    QString levelText;
    QVariant level; // none when not known
    bool hasColour = false;
    QColor colour;
    bool operator==(const ScreenInkBar&) const = default;
};

// One finding in its card.
struct ScreenFinding {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool hasDetail MEMBER hasDetail)
    Q_PROPERTY(QList<tonerwise::ScreenAction> actions MEMBER actions)
    Q_PROPERTY(QString reassurance MEMBER reassurance)
    Q_PROPERTY(bool hasReassurance MEMBER hasReassurance)
    Q_PROPERTY(bool guess MEMBER guess)
    Q_PROPERTY(QList<tonerwise::ScreenInkBar> inkBars MEMBER inkBars)
    Q_PROPERTY(int position MEMBER position)

  public:
    QString id;
    QString symbol; // the icon for its glyph
    QString headline;
    QString detail;
    bool hasDetail = false;
    QList<ScreenAction> actions;
    QString reassurance;
    bool hasReassurance = false;
    bool guess = false; // not certain
    QList<ScreenInkBar> inkBars;
    int position = -1; // its place in Diagnosis::all()
    bool operator==(const ScreenFinding&) const = default;
};

// What became of a fix, said under the button that asked for it.
struct ScreenFixResult {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString button MEMBER button)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool checkAgain MEMBER checkAgain)

  public:
    // The button, as DiagnosisModel::fixRunning names it; empty: nothing to say.
    QString button;
    QString text;
    // "Check again" beside it: the finding may have changed meanwhile.
    bool checkAgain = false;
    bool operator==(const ScreenFixResult&) const = default;
};

namespace ScreenData {

// Text that holds data (a name, a model, a message) for the screen: control
// characters, the line feed among them, shown as U+FFFD, as the terminal
// shows them.
QString fromData(const std::string& text);

ScreenStatus status(const Status& status);

// The finding at `position` in Diagnosis::all(). `itsOnPressed`: the user has
// said the printer that does not answer is on.
// `blocking`: it is the finding that stops printing, on the main card.
ScreenFinding finding(const Finding& finding, int position, bool blocking, bool itsOnPressed);

// The bundled icon that draws a finding's glyph.
QString symbol(Glyph glyph);

// The name of a finding's button while its fix runs.
QString button(int position, ScreenAction::Kind kind);

QList<ScreenInkBar> inkBars(const std::vector<Marker>& markers);

} // namespace ScreenData

} // namespace tonerwise
