// Work that may block inside a library without end (a scheduler or a bus that
// accepts requests and never answers), run on a thread of its own so that the
// caller can stop waiting for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tonerwise::Abandonable {

// The result of work(), or none when it has not finished by the deadline. Work
// still running then is left behind to finish on its own, so it must own
// everything it touches.
template <class Work>
auto run(Work work, std::chrono::steady_clock::time_point deadline)
    -> std::optional<decltype(work())> {
    using Result = decltype(work());
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)]() mutable {
        auto result = work();
        std::lock_guard guard(shared->lock);
        shared->result = std::move(result);
        shared->finished.notify_all();
    });
    std::unique_lock guard(shared->lock);
    if (!shared->finished.wait_until(guard, deadline, [&] { return shared->result.has_value(); })) {
        guard.unlock();
        worker.detach();
        return std::nullopt;
    }
    auto result = std::move(shared->result);
    guard.unlock();
    worker.join();
    return result;
}

} // namespace tonerwise::Abandonable
