#include "Workspace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QUrl>

namespace tonerwise::Workspace {

namespace {
Opener& replacement() {
    static Opener opener;
    return opener;
}
} // namespace

Opening open(const std::string& address) {
    if (const auto& opener = replacement()) {
        if (opener(address))
            return Opened{};
        return Unopened{"not opened in its stand-in's place"};
    }
    const QUrl url(QString::fromStdString(address));
    // The desktop is the interface thread's to talk to; a fix runs on a thread
    // of its own, which waits here (the interface thread never waits for it).
    auto* application = QCoreApplication::instance();
    bool opened = false;
    if (!application || QThread::currentThread() == application->thread())
        opened = QDesktopServices::openUrl(url);
    else
        QMetaObject::invokeMethod(
            application, [&] { opened = QDesktopServices::openUrl(url); },
            Qt::BlockingQueuedConnection);
    if (opened)
        return Opened{};
    return Unopened{"the desktop opened nothing for " + address};
}

void setOpener(Opener opener) {
    replacement() = std::move(opener);
}

} // namespace tonerwise::Workspace
