// The window's own log category: what goes wrong inside it that the user is
// only told of in plain words (QT_LOGGING_RULES="tonerwise.window=false"
// silences it).
#pragma once

#include <QLoggingCategory>

namespace tonerwise {
Q_DECLARE_LOGGING_CATEGORY(windowLog)
}
