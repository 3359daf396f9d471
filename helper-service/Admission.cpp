/*
 * Hands out a fixed number of places, first come first served, and keeps one rule between enter()
 * and leave(): while anyone waits, no place is free.
 */
#include "Admission.h"

#include <QTimer>

namespace helperservice {

void Admission::enter(std::function<void()> admitted, std::function<void()> refused) {
    if (free_ > 0) {
        --free_;
        admitted();
        return;
    }
    if (int(line_.size()) >= maxWaiting_) {
        QTimer::singleShot(0, this, std::move(refused));
        return;
    }
    auto id = nextId_++;
    line_.push_back({id, std::move(admitted)});
    QTimer::singleShot(maxWait_, this, [this, id, refused = std::move(refused)] {
        // Looked up by id, since leave() may have taken this waiter out already.
        auto waiter = std::find_if(line_.begin(), line_.end(), [&](auto& w) { return w.id == id; });
        if (waiter == line_.end())
            return; // it had its turn
        line_.erase(waiter);
        refused();
    });
}

void Admission::leave() {
    if (line_.empty()) {
        ++free_;
        return;
    }
    // The place passes straight to the first in line.
    auto next = std::move(line_.front().admitted);
    // Taken off before the call, because next() may itself call leave().
    line_.pop_front();
    next();
}

} // namespace helperservice
