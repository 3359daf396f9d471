/*
 * Hands an address to xdg-open and turns what becomes of that process into Opened, or Unopened
 * with a reason. openAndWait blocks its thread, while open is a coroutine that suspends instead;
 * both take the same steps through the shared helpers. A replacement opener set by setOpener
 * answers first, then unfit addresses are refused, and only then is the program looked up, started
 * and waited for.
 */
#include "Workspace.h"

#include "assistants/DeleteLater.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <optional>

namespace tonerwise::Workspace {

namespace {

// One opener for the whole program, returned by reference so that setOpener can assign to it.
// While it is empty, xdg-open is used.
Opener& replacement() {
    static Opener opener;
    return opener;
}

std::optional<Opening> answeredInItsPlace(const std::string& address) {
    // Asked before refused, so a replacement also gets empty addresses and those beginning with
    // "-".
    const auto& opener = replacement();
    if (!opener)
        return std::nullopt;
    if (opener(address))
        return Opened{};
    return Unopened{"not opened in its stand-in's place"};
}

// An address beginning with "-" would be read as one of the opener's options.
std::optional<Opening> refused(const std::string& address) {
    if (!address.empty() && !address.starts_with('-'))
        return std::nullopt;
    return Unopened{"\"" + address + "\": not passed to xdg-open, not an address"};
}

// The opener found on PATH, or why there is none to start.
std::variant<QString, Unopened> program() {
    auto path = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (path.isEmpty())
        return Unopened{"xdg-open did not start: there is none on this computer"};
    return path;
}

// Nothing to read and nothing read back: a program the opener starts in the
// foreground inherits these, and must not lose them when the opener is done.
void prepare(QProcess& opener, const QString& program, const std::string& address) {
    opener.setProgram(program);
    opener.setArguments({QString::fromStdString(address)});
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
}

Opening unstarted(const QProcess& opener) {
    return Unopened{"xdg-open did not start: " + opener.errorString().toStdString()};
}

Opening overdue(std::chrono::milliseconds limit) {
    // Whole seconds, rounded down: a limit of 2500 ms reads "2 s".
    return Unopened{"xdg-open did not answer within " + std::to_string(limit.count() / 1000) +
                    " s"};
}

Opening ended(const QProcess& opener) {
    // Checked first, because the exit code means nothing after a crash or a kill.
    if (opener.exitStatus() != QProcess::NormalExit)
        return Unopened{"xdg-open stopped without an answer"};
    if (opener.exitCode() != 0)
        return Unopened{"xdg-open ended with status " + std::to_string(opener.exitCode())};
    return Opened{};
}

} // namespace

Opening openAndWait(const std::string& address, std::chrono::milliseconds limit) {
    if (auto answer = answeredInItsPlace(address))
        return *answer;
    if (auto answer = refused(address))
        return *answer;
    auto found = program();
    if (auto* none = std::get_if<Unopened>(&found))
        return *none;
    QProcess opener;
    prepare(opener, std::get<QString>(found), address);
    opener.start();
    // The limit counts for the start and again for the finish, so 10 s can mean nearly 20 s in
    // all.
    if (!opener.waitForStarted(int(limit.count())))
        return unstarted(opener);
    if (!opener.waitForFinished(int(limit.count()))) {
        opener.kill();
        // Lets the killed process end before opener is destroyed, as a QProcess must not go while
        // its program runs.
        opener.waitForFinished();
        return overdue(limit);
    }
    return ended(opener);
}

QCoro::Task<Opening> open(std::string address, std::chrono::milliseconds limit) {
    if (auto answer = answeredInItsPlace(address))
        co_return *answer;
    if (auto answer = refused(address))
        co_return *answer;
    // Deleted by the event loop: the wait resumes inside the process's own signal.
    auto found = program();
    if (auto* none = std::get_if<Unopened>(&found))
        co_return *none;
    Later<QProcess> opener(new QProcess);
    prepare(*opener, std::get<QString>(found), address);
    opener->start();
    // A start that fails at once has already left the process NotRunning, so the error is reported
    // without waiting for a signal.
    if (opener->state() == QProcess::NotRunning)
        co_return unstarted(*opener);
    if (!co_await qCoro(opener.get()).waitForStarted(limit))
        co_return unstarted(*opener);
    if (!co_await qCoro(opener.get()).waitForFinished(limit)) {
        opener->kill();
        co_return overdue(limit);
    }
    co_return ended(*opener);
}

// An empty opener brings xdg-open back.
void setOpener(Opener opener) {
    replacement() = std::move(opener);
}

} // namespace tonerwise::Workspace
