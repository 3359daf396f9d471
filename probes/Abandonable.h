// Work that may block inside a library without end (a scheduler or a bus that
// accepts requests and never answers), run on a thread of its own so that the
// caller can stop waiting for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tonerwise::Abandonable {

namespace detail {

template <class Result> struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool ended = false;
};

} // namespace detail

// Hands the work's result to the waiting caller at once, while the work goes
// on to release what it holds. Only the first result counts.
template <class Result> class Delivery {
  public:
    explicit Delivery(std::shared_ptr<detail::Shared<Result>> shared)
        : shared_(std::move(shared)) {}

    void operator()(Result result) const {
        std::lock_guard guard(shared_->lock);
        if (!shared_->result)
            shared_->result = std::move(result);
        shared_->changed.notify_all();
    }

  private:
    std::shared_ptr<detail::Shared<Result>> shared_;
};

// The result work(deliver) delivers, or none when none was delivered by the
// deadline. Work still running then is left behind to finish on its own, so it
// must own everything it touches; so is work that goes on past the deadline
// after delivering. An exception thrown by the work before it delivers is
// thrown here; starting the thread may throw std::system_error.
template <class Result, class Work>
std::optional<Result> runDelivering(Work work, std::chrono::steady_clock::time_point deadline) {
    auto shared = std::make_shared<detail::Shared<Result>>();
    std::thread worker([shared, work = std::move(work)]() mutable {
        std::exception_ptr failure;
        try {
            work(Delivery<Result>(shared));
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard guard(shared->lock);
        if (!shared->result)
            shared->failure = failure;
        shared->ended = true;
        shared->changed.notify_all();
    });
    std::unique_lock guard(shared->lock);
    bool answered = shared->changed.wait_until(
        guard, deadline, [&] { return shared->result.has_value() || shared->ended; });
    // What remains after delivering (releasing a library's state) may block
    // too, but never the caller past the deadline.
    bool ended =
        answered && shared->changed.wait_until(guard, deadline, [&] { return shared->ended; });
    auto result = std::move(shared->result);
    auto failure = shared->failure;
    guard.unlock();
    if (ended)
        worker.join();
    else
        worker.detach();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

// The result of work(), or none when it has not finished by the deadline.
template <class Work>
auto run(Work work, std::chrono::steady_clock::time_point deadline)
    -> std::optional<decltype(work())> {
    using Result = decltype(work());
    return runDelivering<Result>(
        [work = std::move(work)](const Delivery<Result>& deliver) mutable { deliver(work()); },
        deadline);
}

} // namespace tonerwise::Abandonable
