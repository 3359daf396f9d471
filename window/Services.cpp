#include "Services.h"

#include "probes/Probe.h"

#include <QPromise>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace tonerwise {

namespace LiveServices {

namespace {

std::atomic<int> running{0};

// Not the global thread pool: Qt waits for that one at exit, and a browse
// takes seconds, a tool up to its time limit. A thread that cannot start, or
// work that throws, ends the future with the exception.
template <class Result, class Work> QFuture<Result> onItsOwnThread(Work work) {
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
    } catch (...) {
        --running;
        promise->setException(std::current_exception());
        promise->finish();
    }
    return future;
}

} // namespace

Services make(std::chrono::milliseconds toolLimit) {
    return {
        [] { return onItsOwnThread<PrinterWorld>([] { return Probe::world(Probe::Allowed{}); }); },
        [context = Fixes::live(toolLimit)](const Fix& fix) {
            return onItsOwnThread<Fixes::Outcome>(
                [fix, context] { return Fixes::apply(fix, context); });
        }};
}

bool working() {
    return running > 0;
}

} // namespace LiveServices

namespace ReplayServices {

Services make(PrinterWorld world) {
    auto context = Fixes::recorded(world);
    return {[world = std::move(world)] { return QtFuture::makeReadyFuture(world); },
            [context = std::move(context)](const Fix& fix) {
                return QtFuture::makeReadyFuture(Fixes::apply(fix, context));
            }};
}

} // namespace ReplayServices

} // namespace tonerwise
