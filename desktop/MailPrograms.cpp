#include "MailPrograms.h"

#include "assistants/DeleteLater.h"

#include <QCoroProcess>
#include <QProcess>

namespace tonerwise::MailPrograms {

QCoro::Task<bool> available() {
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

} // namespace tonerwise::MailPrograms
