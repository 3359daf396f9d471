// What a window drawn in the pseudo-language shows wrongly: a text outside
// brackets that is not data (it bypassed the catalogue), and a text wider or
// taller than its box or cut short (a long language would be clipped).
#pragma once

#include <QQuickWindow>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tonerwise::PseudoCheck {

// `data` holds what comes from the recording or the user and is shown as
// it is: printer and supply names, the raw facts, what the user typed.
QStringList problems(QQuickWindow& window, const QSet<QString>& data);

// Every text in a recording file, for `data`.
QSet<QString> recordingTexts(const QString& path);

} // namespace tonerwise::PseudoCheck
