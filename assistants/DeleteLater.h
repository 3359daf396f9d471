// Ownership of a QObject that may still be inside one of its own signals when
// its owner is done with it (a reply, a process, a timer an awaited task
// resumed from): the event loop deletes it, once that signal has returned.
#pragma once

#include <QObject>
#include <memory>

namespace tonerwise {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <class T> using Later = std::unique_ptr<T, DeleteLater>;

} // namespace tonerwise
