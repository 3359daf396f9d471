// How many questions go to the language model at once: the rest wait in
// line for a place, for a while, and are turned away when the line is full
// or the wait too long.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>

namespace helperservice {

class Admission : public QObject {
    Q_OBJECT

  public:
    Admission(int places, int maxWaiting, std::chrono::milliseconds maxWait,
              QObject* parent = nullptr)
        : QObject(parent), free_(places), maxWaiting_(maxWaiting), maxWait_(maxWait) {}

    // Calls `admitted` once a place is the caller's (at once when one is
    // free), or `refused` from the event loop when none comes in time. The
    // holder of a place gives it back with leave().
    void enter(std::function<void()> admitted, std::function<void()> refused);
    void leave();

    int waiting() const { return int(line_.size()); }

  private:
    struct Waiter {
        std::uint64_t id;
        std::function<void()> admitted;
    };

    int free_;
    int maxWaiting_;
    std::chrono::milliseconds maxWait_;
    std::list<Waiter> line_;
    std::uint64_t nextId_ = 0;
};

} // namespace helperservice
