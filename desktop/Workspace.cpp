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

bool open(const std::string& address) {
    if (const auto& opener = replacement())
        return opener(address);
    const QUrl url(QString::fromStdString(address));
    // The desktop is the interface thread's to talk to; a fix runs on a thread
    // of its own, which waits here (the interface thread never waits for it).
    auto* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return QDesktopServices::openUrl(url);
    bool opened = false;
    QMetaObject::invokeMethod(
        application, [&] { opened = QDesktopServices::openUrl(url); },
        Qt::BlockingQueuedConnection);
    return opened;
}

void setOpener(Opener opener) {
    replacement() = std::move(opener);
}

} // namespace tonerwise::Workspace
