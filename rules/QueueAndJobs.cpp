/*
 * Checks the default queue for four separate troubles: refusing jobs, a failed driver, held jobs
 * and jobs waiting for a password. queueAndJobs runs the checks in a fixed order and lets a small
 * builder make each finding, so one queue can yield several at once. The driver check rests on
 * driverReason, which serves both the test in driverFailed and the evidence in softwareFailed.
 */
#include "QueueAndJobs.h"

#include "DeviceURI.h"
#include "GenericDrivers.h"
#include "Maker.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tonerwise {

namespace {

// Reasons the print service gives when it cannot run the driver at all.
constexpr std::array<std::string_view, 2> driverReasons{"cups-missing-filter",
                                                        "cups-insecure-filter"};

// Gives the first matching reason in the queue's own order, or null for none. The pointer leads
// into q.reasons, so it must not outlive the queue or a change to that list.
const StateReason* driverReason(const Queue& q) {
    auto found = std::find_if(q.reasons.begin(), q.reasons.end(), [](const StateReason& r) {
        return std::find(driverReasons.begin(), driverReasons.end(), r.kind) != driverReasons.end();
    });
    return found == q.reasons.end() ? nullptr : &*found;
}

Finding notAccepting(const Queue& q) {
    return {.id = "not-accepting",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::queue,
            .headline = Catalogue::tr("This computer is turning your printing away"),
            .detail = Catalogue::tr(
                "This computer was told not to take anything more for it, so what you print goes "
                "nowhere. I can put that right."),
            .evidence = {q.name + ": printer-is-accepting-jobs false"},
            .fix = Fix::acceptJobs(q.name)};
}

// Only a printer reached over IPP can be set up without a driver; for any
// other (a cable, a raw socket, a file) the button says it finds the software.
Fix driverFix(const Queue& q) {
    if (DeviceURI::reachesIppPrinter(q.deviceURI))
        return Fix::setUpDriverless(q.name);
    // The maker is an optional and is empty when the make-and-model text names no known maker; the
    // query is passed along either way.
    return Fix::findDriver(Maker::identify(q.makeAndModel), Rules::driverQuery(q.makeAndModel));
}

// Meant to be called once driverFailed holds. That guarantees at least one line of evidence, since
// either the failed job count or the driver reason must be there; the state message is an extra.
Finding softwareFailed(const Queue& q) {
    std::vector<std::string> evidence;
    // A driver reason can be present with no failed job, so the count is left out at zero rather
    // than shown as "0 job(s) failed".
    if (q.failedJobs >= 1)
        evidence.push_back(q.name + ": " + std::to_string(q.failedJobs) +
                           " job(s) failed in the driver");
    if (!q.stateMessage.empty())
        evidence.push_back(q.name + ": printer-state-message " + q.stateMessage);
    if (const StateReason* reason = driverReason(q))
        evidence.push_back(q.name + ": printer-state-reasons contains " + reason->raw);
    return {
        .id = "driver-failed",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::printer,
        .headline = Catalogue::tr("The printer software went wrong"),
        .detail = Catalogue::tr(
            "Your printer is fine \u2014 the software on this computer that gets your pages ready "
            "for it stopped with an error, so nothing reaches it."),
        .evidence = std::move(evidence),
        .fix = driverFix(q)};
}

Finding heldJobs(const Queue& q) {
    return {
        .id = "held-jobs",
        .severity = Severity::blocking,
        .confidence = Confidence::certain,
        .glyph = Glyph::queue,
        .headline = Catalogue::tr("Your printing is being held back"),
        .detail = Catalogue::tr(
            "What you printed is waiting to be let through, and it won't print until it is. I can "
            "let it go."),
        .evidence = {q.name + ": " + std::to_string(q.heldJobs) + " held job(s)"},
        .fix = Fix::releaseJobs(q.name)};
}

// The confidence is likely rather than certain, unlike the other findings here. The fix only looks
// again, because the password has to come from whoever set up the printer.
Finding needsPassword(const Queue& q) {
    return {.id = "needs-password",
            .severity = Severity::blocking,
            .confidence = Confidence::likely,
            .glyph = Glyph::printer,
            .headline = Catalogue::tr("Your printer is waiting for a password"),
            .detail = Catalogue::tr(
                "Something you printed is waiting for a user name and password before it can go. "
                "Whoever set up this printer will know them."),
            .evidence = {q.name + ": " + std::to_string(q.jobsWaitingForPassword) +
                         " job(s) held for authentication"},
            .fix = Fix::lookAgain()};
}

} // namespace

namespace Rules {

// pausedOrStuck also calls this, and leaves out its own finding for a held queue when the answer
// is true. Widening the test therefore silences that finding in more cases, and softwareFailed has
// to explain the stop instead.
bool driverFailed(const Queue& q) {
    return q.failedJobs >= 1 || driverReason(q) != nullptr;
}

} // namespace Rules

namespace Rules::families {

std::vector<Finding> queueAndJobs(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    // The checks do not exclude one another: a queue that refuses jobs and has 2 held ones gives
    // "not-accepting" and then "held-jobs".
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
