#include "MailPrograms.h"

#include <QProcess>

namespace tonerwise::MailPrograms {

namespace {
Check& replacement() {
    static Check check;
    return check;
}

bool desktopNamesAHandler() {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool available() {
    if (const auto& check = replacement())
        return check();
    return desktopNamesAHandler();
}

void setCheck(Check check) {
    replacement() = std::move(check);
}

} // namespace tonerwise::MailPrograms
