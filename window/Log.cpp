/*
 * Defines the window's log category once, where its header only declares it.
 */
#include "Log.h"

namespace tonerwise {
Q_LOGGING_CATEGORY(windowLog, "tonerwise.window")
}
