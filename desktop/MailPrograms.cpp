#include "MailPrograms.h"

#include "assistants/DeleteLater.h"

#include <QCoroProcess>
#include <QProcess>

namespace tonerwise::MailPrograms {

namespace {
Check& replacement() {
    static Check check;
    return check;
}

QCoro::Task<bool> desktopNamesAHandler() {
    // Deleted by the event loop: the wait resumes inside the process's own signal.
    Later<QProcess> query(new QProcess);
    query->start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    // A desktop without xdg-mime has no handler to name.
    if (!co_await qCoro(query.get()).waitForStarted(answerTimeout))
        co_return false;
    if (!co_await qCoro(query.get()).waitForFinished(answerTimeout)) {
        query->kill();
        co_return false;
    }
    co_return query->exitStatus() == QProcess::NormalExit && query->exitCode() == 0 &&
        !query->readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

QCoro::Task<bool> available() {
    if (const auto& check = replacement())
        co_return check();
    co_return co_await desktopNamesAHandler();
}

void setCheck(Check check) {
    replacement() = std::move(check);
}

} // namespace tonerwise::MailPrograms
