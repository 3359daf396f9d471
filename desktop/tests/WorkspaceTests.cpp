#include "desktop/Workspace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tonerwise {
namespace {

// Takes the addresses of one scheme that the desktop would open, noting the
// thread it was asked on.
class Receiver : public QObject {
    Q_OBJECT
  public:
    QUrl opened;
    std::atomic<QThread*> onThread = nullptr;
  public slots:
    void open(const QUrl& url) {
        opened = url;
        onThread = QThread::currentThread();
    }
};

// A fix opens its page from a thread of its own; the desktop is still asked
// on the interface thread.
TEST(Workspace, AnAddressFromAnotherThreadIsOpenedOnTheInterfaceThread) {
    Receiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("tonerwise-test"), &receiver, "open");
    std::atomic<bool> done = false, opened = false;
    std::thread asking([&] {
        opened = std::holds_alternative<Workspace::Opened>(Workspace::open("tonerwise-test:page"));
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    asking.join();
    QDesktopServices::unsetUrlHandler(QStringLiteral("tonerwise-test"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(receiver.onThread.load(), QThread::currentThread());
    EXPECT_EQ(receiver.opened, QUrl(QStringLiteral("tonerwise-test:page")));
}

} // namespace
} // namespace tonerwise

#include "WorkspaceTests.moc"
