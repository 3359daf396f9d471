#include "Services.h"

#include "probes/Probe.h"

#include <QPromise>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace tonerwise {

namespace {

std::atomic<int> running{0};

// Not the global thread pool: Qt waits for that one at exit, and a browse
// takes seconds, a tool up to its time limit. Work that throws ends the future
// with the exception; a thread that cannot start, with what `unstarted` makes
// of the reason.
template <class Result, class Work, class Unstarted>
QFuture<Result> onItsOwnThread(Work work, Unstarted unstarted) {
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    auto future = promise->future();
    auto run = [promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    ++running;
    try {
        std::thread([run] {
            run();
            --running;
        }).detach();
    } catch (const std::system_error& error) {
        --running;
        unstarted(*promise, error);
        promise->finish();
    }
    return future;
}

// A fix that cannot start its thread ends as work that throws does.
void unstartedFix(QPromise<Fixes::Outcome>& promise, const std::system_error&) {
    promise.setException(std::current_exception());
}

// A fix runs off the interface thread, replayed too: the pages it opens are
// waited for.
QFuture<Fixes::Outcome> applyAside(const Fix& fix, const Fixes::Context& context) {
    return onItsOwnThread<Fixes::Outcome>([fix, context] { return Fixes::apply(fix, context); },
                                          unstartedFix);
}

} // namespace

namespace LiveServices {

Services make(std::chrono::milliseconds toolLimit) {
    return {
        [] {
            using Collected = Services::Collected;
            return onItsOwnThread<Collected>(
                [] { return Probe::collect(Probe::Allowed{}); },
                [](QPromise<Collected>& promise, const std::system_error& error) {
                    promise.addResult(Collected{Probe::Uncollected{error.what()}});
                });
        },
        [context = Fixes::live(toolLimit)](const Fix& fix) { return applyAside(fix, context); }};
}

bool working() {
    return running > 0;
}

} // namespace LiveServices

namespace ReplayServices {

Services make(PrinterWorld world) {
    auto context = Fixes::recorded(world);
    return {[world = std::move(world)] {
                return QtFuture::makeReadyFuture(Services::Collected(world));
            },
            [context = std::move(context)](const Fix& fix) { return applyAside(fix, context); }};
}

} // namespace ReplayServices

} // namespace tonerwise
