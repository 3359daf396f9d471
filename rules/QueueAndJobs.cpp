#include "Families.h"
#include "Rules.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tonerwise {

namespace {

// Reasons the print service gives when it cannot run the driver at all.
constexpr std::array<std::string_view, 2> driverReasons{"cups-missing-filter",
                                                        "cups-insecure-filter"};

const StateReason* driverReason(const Queue& q) {
    auto found = std::find_if(q.reasons.begin(), q.reasons.end(), [](const StateReason& r) {
        return std::find(driverReasons.begin(), driverReasons.end(), r.kind) != driverReasons.end();
    });
    return found == q.reasons.end() ? nullptr : &*found;
}

Finding notAccepting(const Queue& q) {
    return {"not-accepting",
            Severity::blocking,
            Confidence::certain,
            Glyph::queue,
            "Your printer is turning printing away",
            "This computer was told not to take anything more for it, so what you print goes "
            "nowhere. I can put that right.",
            {q.name + ": printer-is-accepting-jobs false"},
            Fix::acceptJobs(q.name),
            std::nullopt};
}

Finding softwareFailed(const Queue& q) {
    std::vector<std::string> evidence;
    if (q.failedJobs >= 1)
        evidence.push_back(q.name + ": " + std::to_string(q.failedJobs) +
                           " job(s) failed in the driver");
    if (!q.stateMessage.empty())
        evidence.push_back(q.name + ": printer-state-message " + q.stateMessage);
    if (const StateReason* reason = driverReason(q))
        evidence.push_back(q.name + ": printer-state-reasons contains " + reason->raw);
    return {"driver-failed",
            Severity::blocking,
            Confidence::certain,
            Glyph::printer,
            "The printer software went wrong",
            "Your printer is fine \u2014 the software on this computer that gets your pages ready "
            "for it stopped with an error, so nothing reaches it.",
            std::move(evidence),
            Fix::setUpDriverless(q.name),
            std::nullopt};
}

Finding heldJobs(const Queue& q) {
    return {"held-jobs",
            Severity::blocking,
            Confidence::certain,
            Glyph::queue,
            "Your printing is being held back",
            "What you printed is waiting to be let through, and it won't print until it is. I can "
            "let it go.",
            {q.name + ": " + std::to_string(q.heldJobs) + " held job(s)"},
            Fix::releaseJobs(q.name),
            std::nullopt};
}

Finding needsPassword(const Queue& q) {
    return {"needs-password",
            Severity::blocking,
            Confidence::likely,
            Glyph::printer,
            "Your printer is waiting for a password",
            "Something you printed is waiting for a user name and password before it can go. "
            "Whoever set up this printer will know them.",
            {q.name + ": " + std::to_string(q.jobsWaitingForPassword) +
             " job(s) held for authentication"},
            Fix::lookAgain(),
            std::nullopt};
}

} // namespace

namespace Rules {

bool driverFailed(const Queue& q) {
    return q.failedJobs >= 1 || driverReason(q) != nullptr;
}

} // namespace Rules

namespace Rules::families {

std::vector<Finding> queueAndJobs(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    std::vector<Finding> found;
    if (!q->acceptingJobs)
        found.push_back(notAccepting(*q));
    if (Rules::driverFailed(*q))
        found.push_back(softwareFailed(*q));
    if (q->heldJobs >= 1)
        found.push_back(heldJobs(*q));
    if (q->jobsWaitingForPassword >= 1)
        found.push_back(needsPassword(*q));
    return found;
}

} // namespace Rules::families
} // namespace tonerwise
