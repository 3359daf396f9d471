// Services for window tests: each check waits until the test finishes it
// with a world, and fixes are recorded and answered with a chosen outcome.
#pragma once

#include "window/Services.h"

#include <QPromise>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::testing {

class FakeServices {
  public:
    FakeServices() = default;
    FakeServices& operator=(FakeServices&&) = default;
    // Ends the checks still waiting, with an empty world.
    ~FakeServices();

    Services services();

    // The checks started so far, in order.
    std::size_t checksStarted() const { return checks_.size(); }
    // Ends check `index` (counting from 0) with `world`.
    void finishCheck(std::size_t index, const PrinterWorld& world);

    std::vector<Fix> applied;
    Fixes::Outcome outcome = Fixes::Outcome::success("Done.");

  private:
    std::vector<std::shared_ptr<QPromise<Services::Collected>>> checks_;
};

// A recording of the examples folder, e.g. "paper-jam".
PrinterWorld example(const std::string& name);

} // namespace tonerwise::testing
