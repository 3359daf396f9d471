// What the user sees first: a headline about the default printer, at most one
// finding that stops printing, and the others worth knowing.
#pragma once

#include "Finding.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise {

struct Status {
    std::string printerName;
    std::string queueName; // empty when there is none
    bool canPrint = false;
    std::string headline;
    std::string detail; // one further sentence, or empty

    bool operator==(const Status&) const = default;
};

// The headline whenever something stops printing: "Something is stopping your
// printing.", in the user's language.
std::string stoppedHeadline();

class Diagnosis {
  public:
    // Keeps `others` as given. A blocking finding forces canPrint false, with
    // stoppedHeadline() and no detail.
    Diagnosis(Status status, std::optional<Finding> blocking, std::vector<Finding> others);

    const Status& status() const { return status_; }
    const std::optional<Finding>& blocking() const { return blocking_; }
    const std::vector<Finding>& others() const { return others_; }

    bool isEmpty() const { return !blocking_ && others_.empty(); }
    // The blocking finding first, then the others in order.
    std::vector<Finding> all() const;

    bool operator==(const Diagnosis&) const = default;

  private:
    Status status_;
    std::optional<Finding> blocking_;
    std::vector<Finding> others_;
};

} // namespace tonerwise
