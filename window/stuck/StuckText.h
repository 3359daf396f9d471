// What the still-stuck flow's parts share to make their texts: one
// translation context for all of them, and our UTF-8 strings as Qt's.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>

namespace tonerwise::StuckText {

inline QString tr(const char* text) {
    return QCoreApplication::translate("StuckFlow", text);
}

inline QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace tonerwise::StuckText
