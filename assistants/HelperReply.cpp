#include "HelperReply.h"

#include <QString>

namespace tonerwise {

HelperReply HelperReply::fromAnswer(std::string_view raw) {
    // QString knows the Unicode spaces (no-break space and the like) as well.
    auto trimmed = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
    return {trimmed.toStdString()};
}

} // namespace tonerwise
