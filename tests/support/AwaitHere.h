// Waits on this thread's event loop for a task, then lets the loop delete what
// the task handed to it for deletion, as the window's own loop does at once:
// a network left for later would otherwise still be winding down its thread
// when the test process ends.
#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <utility>

namespace tonerwise::testing {

template <class T> T awaitHere(QCoro::Task<T>&& task) {
    auto result = QCoro::waitFor(std::move(task));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

} // namespace tonerwise::testing
