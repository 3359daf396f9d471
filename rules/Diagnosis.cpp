/*
 * Joins a status with its findings so that a blocking finding never stands beside a status that
 * says printing works.
 */
#include "Diagnosis.h"

#include "catalogue/Catalogue.h"

namespace tonerwise {

std::string stoppedHeadline() {
    return Catalogue::tr("Something is stopping your printing.");
}

Diagnosis::Diagnosis(Status status, std::optional<Finding> blocking, std::vector<Finding> others)
    : status_(std::move(status)), blocking_(std::move(blocking)), others_(std::move(others)) {
    // A status that already says printing can't work keeps its own headline and detail.
    if (blocking_ && status_.canPrint) {
        status_.canPrint = false;
        status_.headline = stoppedHeadline();
        status_.detail.clear();
    }
}

std::vector<Finding> Diagnosis::all() const {
    std::vector<Finding> findings;
    findings.reserve(others_.size() + 1);
    if (blocking_)
        findings.push_back(*blocking_);
    findings.insert(findings.end(), others_.begin(), others_.end());
    return findings;
}

} // namespace tonerwise
