// Readable failure messages for the assistants' values.
#pragma once

#include "assistants/HelperError.h"
#include "assistants/HelperReply.h"
#include "assistants/LocalHelper.h"

#include <QUrl>
#include <ostream>

namespace tonerwise {

inline void PrintTo(const HelperReply& reply, std::ostream* out) {
    *out << "HelperReply{\"" << reply.message << "\"}";
}

inline void PrintTo(const HelperError& error, std::ostream* out) {
    *out << "HelperError shown as \"" << error.sentence() << "\"";
}

inline void PrintTo(const LocalHelper::Unavailable& record, std::ostream* out) {
    *out << "Unavailable{\"" << record.reason << "\", \"" << record.remedy << "\", button \""
         << record.buttonLabel.value_or("none") << "\", \"" << record.settingsURL.value_or("none")
         << "\"}";
}

} // namespace tonerwise

// QUrl lives in the global namespace, where the test library looks for its printer.
inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << "QUrl \"" << url.toString().toStdString() << "\"";
}
