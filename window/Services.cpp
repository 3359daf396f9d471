#include "Services.h"

#include "probes/Probe.h"

#include <QPromise>
#include <atomic>
#include <memory>
#include <thread>

namespace tonerwise {

namespace LiveServices {

namespace {

std::atomic<int> running{0};

QFuture<PrinterWorld> collectOnItsOwnThread() {
    // Not the global thread pool: Qt waits for that one at exit, and a
    // browse takes seconds.
    auto promise = std::make_shared<QPromise<PrinterWorld>>();
    promise->start();
    auto future = promise->future();
    ++running;
    std::thread([promise] {
        promise->addResult(Probe::world(Probe::Allowed{}));
        promise->finish();
        --running;
    }).detach();
    return future;
}

} // namespace

Services make() {
    return {collectOnItsOwnThread, [](const Fix& fix) { return Fixes::apply(fix); }};
}

bool collecting() {
    return running > 0;
}

} // namespace LiveServices

namespace ReplayServices {

Services make(PrinterWorld world) {
    auto pretendToRun = [](const std::string&, const std::vector<std::string>&,
                           const std::string& success) { return Fixes::Outcome::success(success); };
    return {[world = std::move(world)] { return QtFuture::makeReadyFuture(world); },
            [pretendToRun](const Fix& fix) { return Fixes::apply(fix, pretendToRun); }};
}

} // namespace ReplayServices

} // namespace tonerwise
