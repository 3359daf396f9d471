// A timer beating on this thread every few milliseconds that remembers the
// longest wait between two beats: how long the thread's event loop was held
// up while it lived.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace tonerwise::testing {

class Heartbeat {
  public:
    Heartbeat() {
        timer_.setInterval(std::chrono::milliseconds(5));
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, std::chrono::milliseconds(since_.restart()));
        });
        since_.start();
        timer_.start();
    }

    // The longest stall so far, including the one going on now.
    std::chrono::milliseconds longestStall() const {
        return std::max(longest_, std::chrono::milliseconds(since_.elapsed()));
    }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    std::chrono::milliseconds longest_{0};
};

} // namespace tonerwise::testing
