#include "PausedOrStuck.h"

#include "AutomaticSetUp.h"
#include "QueueAndJobs.h"
#include "catalogue/Catalogue.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tonerwise::Rules {

// What cupsdisable says when it is given no reason.
constexpr std::string_view pausedByHand = "Paused";

bool isHeld(const Queue& q) {
    return q.state == QueueState::stopped || q.has("paused");
}

bool stoppedAfterError(const Queue& q) {
    return isHeld(q) && q.jobsStoppedWithQueue >= 1 && q.stateMessage != pausedByHand;
}

namespace families {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double secondsPerHour = 3600;

// Whole units in a positive age, truncated. An age too large for 64 bits
// (infinity included) saturates rather than overflowing the conversion.
std::int64_t wholeUnits(double seconds, double unit) {
    double units = std::trunc(seconds / unit);
    // 2^63: the first value a signed 64-bit integer cannot hold.
    constexpr double tooLarge = 9223372036854775808.0;
    if (units >= tooLarge)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(units);
}

Finding paused(const Queue& q) {
    return {.id = "paused",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::queue,
            .headline = Catalogue::tr("Printing is paused"),
            .detail = Catalogue::tr(
                "Your printer is fine \u2014 this computer was told to hold everything back."),
            .evidence = {q.name + ": printer-state=" + std::to_string(rawValue(q.state))},
            .fix = Fix::resumeQueue(q.name)};
}

Finding stoppedByService(const Queue& q) {
    std::vector<std::string> evidence;
    if (!q.stateMessage.empty())
        evidence.push_back(q.name + ": printer-state-message " + q.stateMessage);
    evidence.push_back(q.name + ": " + std::to_string(q.jobsStoppedWithQueue) +
                       " job(s) stopped with the queue (printer-stopped)");
    return {.id = "stopped-after-error",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::queue,
            .headline = Catalogue::tr("Printing stopped after a problem"),
            .detail = Catalogue::tr("Something went wrong while sending a page, so this computer "
                                    "stopped printing to be safe. I can start it again."),
            .evidence = std::move(evidence),
            .fix = Fix::resumeQueue(q.name)};
}

Finding stuckJobs(const Queue& q, double age) {
    std::int64_t days = wholeUnits(age, secondsPerDay);
    // Two whole sentences: a day and a half is "since yesterday", not "for 1 day".
    std::string detail =
        days >= 2
            // TRANSLATORS: the stuck page's finding; {count} is how many whole
            // days it has waited (2 or more).
            ? Catalogue::fill(
                  Catalogue::trn(
                      "It's been waiting for {count} day, and everything you've printed since "
                      "is behind it.",
                      "It's been waiting for {count} days, and everything you've printed since "
                      "is behind it.",
                      static_cast<unsigned long>(days)),
                  {{"count", Catalogue::number(days)}})
            : Catalogue::tr("It's been waiting since yesterday, and everything you've printed "
                            "since is behind it.");
    return {.id = "stuck-jobs",
            .severity = Severity::blocking,
            .confidence = Confidence::certain,
            .glyph = Glyph::queue,
            .headline = Catalogue::tr("Something's stuck in the queue"),
            .detail = std::move(detail),
            .evidence = {q.name + ": " + std::to_string(q.pendingJobs) + " pending, oldest " +
                         std::to_string(wholeUnits(age, secondsPerHour)) + "h"},
            .fix = Fix::cancelJobs(q.name)};
}

} // namespace

std::vector<Finding> pausedOrStuck(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    std::vector<Finding> found;
    // A queue stopped by its failing driver would only fail again if started:
    // the driver's own finding says so and its fix starts the queue too.
    // A queue stopped for its own sake says so itself: the driver failed, or
    // the set-up made by itself broke.
    if (isHeld(*q) && !Rules::driverFailed(*q) && !automaticQueueBroken(world))
        found.push_back(stoppedAfterError(*q) ? stoppedByService(*q) : paused(*q));
    // A NaN age compares false here: it says nothing about how long anything waited.
    if (q->pendingJobs >= 1 && q->oldestJobAge && *q->oldestJobAge > secondsPerDay)
        found.push_back(stuckJobs(*q, *q->oldestJobAge));
    return found;
}

} // namespace families

} // namespace tonerwise::Rules
