/*
 * Gives window code checks that stay pending as promises in checks_ until finishCheck ends them,
 * and answers fixes at once with the outcome set at that moment. The lambdas capture this, so the
 * fake must outlive the use of its services.
 */
#include "FakeServices.h"

#include "recordings/WholeFile.h"
#include "rules/Recording.h"

#include <stdexcept>

namespace tonerwise::testing {

FakeServices::~FakeServices() {
    for (std::size_t i = 0; i < checks_.size(); ++i)
        finishCheck(i, {});
}

Services FakeServices::services() {
    return {[this] {
                auto promise = std::make_shared<QPromise<Services::Collected>>();
                promise->start();
                checks_.push_back(promise);
                return promise->future();
            },
            [this](const Fix& fix) {
                applied.push_back(fix);
                return QtFuture::makeReadyFuture(outcome);
            }};
}

void FakeServices::finishCheck(std::size_t index, const PrinterWorld& world) {
    // A check that has ended is skipped, so the destructor adds no second result to one the test
    // finished.
    if (checks_.at(index)->future().isFinished())
        return;
    checks_.at(index)->addResult(Services::Collected(world));
    checks_.at(index)->finish();
}

PrinterWorld example(const std::string& name) {
    auto path = std::string(TONERWISE_SOURCE_DIR) + "/examples/" + name + ".json";
    auto bytes = WholeFile::read(path, Recording::maxSize);
    if (!bytes)
        throw std::runtime_error("can't read " + path);
    return Recording::decode(*bytes);
}

} // namespace tonerwise::testing
