// The diagnosis as the screen's QML reads it: plain maps of texts and flags,
// every decision about what shows already taken here.
#pragma once

#include "rules/Diagnosis.h"
#include "rules/World.h"

#include <QVariantList>
#include <QVariantMap>
#include <vector>

namespace tonerwise::ScreenData {

QVariantMap status(const Status& status);

// `itsOnPressed`: the user has said the printer that does not answer is on.
QVariantMap finding(const Finding& finding, bool itsOnPressed);

QVariantList inkBars(const std::vector<Marker>& markers);

} // namespace tonerwise::ScreenData
