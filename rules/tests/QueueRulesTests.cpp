/*
 * Checks two families of rules: faults the printer itself reports, and queues that are paused,
 * stopped after an error or stuck. Reported reasons are classified first, placed in a small world
 * of queues and handed to the family under test, whose findings are compared by id or in full.
 * Much of the care goes into boundaries: the order of findings, the age at which a job counts as
 * stuck, and what separates a queue stopped by hand from one stopped by a failure.
 */
#include "rules/PausedOrStuck.h"
#include "rules/PhysicalFaults.h"
#include "rules/tests/FindingIds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tonerwise {
namespace {

using Rules::families::pausedOrStuck;
using Rules::families::physicalFaults;

// Builds each StateReason from its raw text, so the cases go through the same classification as
// the text a printer reports.
std::vector<StateReason> reasons(std::initializer_list<const char*> raws) {
    std::vector<StateReason> classified;
    for (const char* raw : raws)
        classified.emplace_back(raw);
    return classified;
}

// One default queue with nothing but reasons set, so a finding can come only from those.
PrinterWorld reporting(std::vector<StateReason> reported) {
    return {.queues = {{.name = "Office", .isDefault = true, .reasons = std::move(reported)}}};
}

TEST(PhysicalFaults, NoQueuesNoFindings) {
    EXPECT_TRUE(physicalFaults({}).empty());
    EXPECT_TRUE(pausedOrStuck({}).empty());
}

TEST(PhysicalFaults, PaperJamFinding) {
    // The evidence quotes the reason as reported, "-error" ending included, while the id is the
    // bare "media-jam".
    auto found = physicalFaults(reporting(reasons({"media-jam-error"})));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
              (Finding{"media-jam",
                       Severity::blocking,
                       Confidence::certain,
                       Glyph::paper,
                       "There's a paper jam.",
                       "Open the front of the printer and take out the stuck paper. It'll carry on "
                       "by itself.",
                       {"Office: printer-state-reasons contains media-jam-error"},
                       Fix::lookAgain(),
                       std::nullopt}));
}

TEST(PhysicalFaults, FindingsFollowTheTableNotTheReportedOrder) {
    struct Case {
        std::vector<StateReason> reported;
        std::vector<std::string> ids;
    };
    // The endings -error, -warning and -report do not change which fault is meant, so a jam
    // reported twice gives one finding. The long row is reported roughly backwards and still comes
    // out in table order. In the last row, low supplies, upper case and a pause are not faults of
    // this family.
    for (const auto& [reported, expected] : std::initializer_list<Case>{
             {reasons({"door-open-warning", "interlock-open-report"}),
              {"door-open", "interlock-open"}},
             {reasons({"marker-supply-empty", "media-jam"}), {"media-jam", "marker-supply-empty"}},
             {reasons({"opc-life-over", "fuser-over-temp-error", "toner-empty-warning",
                       "output-area-full", "input-tray-missing", "cover-open", "media-needed",
                       "media-empty-error"}),
              {"media-empty", "media-needed", "cover-open", "input-tray-missing",
               "output-area-full", "toner-empty", "fuser-over-temp", "opc-life-over"}},
             {reasons({"media-jam-warning", "media-jam-error"}), {"media-jam"}},
             {reasons({"toner-low-warning", "media-low-report", "MEDIA-JAM", "paused"}), {}},
         })
        EXPECT_EQ(ids(physicalFaults(reporting(reported))), expected);

    // The two door reasons share a headline but stay separate findings. The interlock was reported
    // first and still comes second, with its own reason as evidence.
    auto doors = physicalFaults(reporting(reasons({"interlock-open", "door-open"})));
    ASSERT_EQ(doors.size(), 2u);
    for (const auto& door : doors)
        EXPECT_EQ(door.headline, "A door is open on the printer.") << door.id;
    EXPECT_EQ(doors[1].evidence[0], "Office: printer-state-reasons contains interlock-open");
}

TEST(PhysicalFaults, OnlyTheDefaultQueueCounts) {
    // The jam sits on the first queue, which is not marked as the default, so picking queues by
    // position would be caught.
    PrinterWorld world{.queues = {{.name = "Other", .reasons = reasons({"media-jam-error"})},
                                  {.name = "Office", .isDefault = true}}};
    EXPECT_TRUE(physicalFaults(world).empty());
}

TEST(PausedOrStuck, PausedWhenStoppedOrHeld) {
    struct Case {
        QueueState state;
        std::vector<StateReason> reported;
        std::optional<std::string> evidence;
    };
    // Either a stopped state or a paused reason is enough. The evidence gives the state as its IPP
    // number (3 idle, 4 processing, 5 stopped), even where the reason alone led to the finding.
    for (const auto& [state, reported, evidence] : std::initializer_list<Case>{
             {QueueState::stopped, {}, "Office: printer-state=5"},
             {QueueState::idle, reasons({"paused"}), "Office: printer-state=3"},
             {QueueState::processing, reasons({"paused-report"}), "Office: printer-state=4"},
             {QueueState::processing, reasons({"media-jam-error"}), std::nullopt},
         }) {
        // The queue is not marked as the default here, and as the world's only queue it is still
        // looked at.
        PrinterWorld world{.queues = {{.name = "Office", .state = state, .reasons = reported}}};
        auto found = pausedOrStuck(world);
        if (!evidence) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], (Finding{"paused",
                                     Severity::blocking,
                                     Confidence::certain,
                                     Glyph::queue,
                                     "Printing is paused",
                                     "Your printer is fine \u2014 this computer was told to hold "
                                     "everything back.",
                                     {*evidence},
                                     Fix::resumeQueue("Office"),
                                     std::nullopt}));
    }
}

TEST(PausedOrStuck, StuckAfterMoreThanADay) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::int64_t pending;
        std::optional<double> age;
        const char* when; // none when null
        const char* evidence;
    };
    // The limit is strict: 86400 seconds give nothing, 86400.5 give 24h. Hours and days are cut
    // down, not rounded, so 172799.9 seconds are 47h and still "since yesterday", while 172800 are
    // 48h and "for 2 days". NaN fails the comparison and so gives nothing. The 3600 * 2^63 row
    // shows days taken from the floating-point age: dividing the saturated hours by 24 as integers
    // would end in 325, not 304.
    for (const auto& [pending, age, when, evidence] : std::initializer_list<Case>{
             {1, 86400, nullptr, ""},
             {1, 86400.5, "since yesterday", "Office: 1 pending, oldest 24h"},
             {3, 129600, "since yesterday", "Office: 3 pending, oldest 36h"},
             {2, 172799.9, "since yesterday", "Office: 2 pending, oldest 47h"},
             {2, 172800, "for 2 days", "Office: 2 pending, oldest 48h"},
             {1, 86400 * 0x1p53, "for 9007199254740992 days",
              "Office: 1 pending, oldest 216172782113783808h"},
             // Too large for 64 bits: whole hours, then whole days, saturate.
             {1, 3600 * 0x1p63, "for 384307168202282304 days",
              "Office: 1 pending, oldest 9223372036854775807h"},
             {1, 1e300, "for 9223372036854775807 days",
              "Office: 1 pending, oldest 9223372036854775807h"},
             {1, infinity, "for 9223372036854775807 days",
              "Office: 1 pending, oldest 9223372036854775807h"},
             {1, std::nan(""), nullptr, ""},
             {1, std::nullopt, nullptr, ""},
             {0, 900000, nullptr, ""},
             {-1, 900000, nullptr, ""},
         }) {
        // State and reasons are left alone, so a pause cannot add a second finding.
        PrinterWorld world{
            .queues = {{.name = "Office", .pendingJobs = pending, .oldestJobAge = age}}};
        auto found = pausedOrStuck(world);
        // Has to come before the text is put together below, since making a std::string from a
        // null pointer is undefined.
        if (!when) {
            EXPECT_TRUE(found.empty()) << age.value_or(-1);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], (Finding{"stuck-jobs",
                                     Severity::blocking,
                                     Confidence::certain,
                                     Glyph::queue,
                                     "Something's stuck in the queue",
                                     "It's been waiting " + std::string(when) +
                                         ", and everything you've printed since is behind it.",
                                     {evidence},
                                     Fix::cancelJobs("Office"),
                                     std::nullopt}));
    }
}

TEST(PausedOrStuck, PausedComesBeforeStuck) {
    // The job is 259200 seconds old, well past the one-day limit, so both findings apply and
    // neither hides the other.
    PrinterWorld world{.queues = {{.name = "Office",
                                   .state = QueueState::stopped,
                                   .pendingJobs = 1,
                                   .oldestJobAge = 3 * 86400.0}}};
    EXPECT_EQ(ids(pausedOrStuck(world)), (std::vector<std::string>{"paused", "stuck-jobs"}));
}

// What the print service leaves on a queue it stopped itself, against one
// paused by hand (as Debian's cupsd 2.4.2 shows them).
TEST(PausedOrStuck, StoppedAfterAnErrorIsNotPaused) {
    struct Case {
        const char* why;
        QueueState state;
        std::vector<StateReason> reasons;
        std::string message;
        std::int64_t stoppedWithQueue;
        std::string expected;
    };
    // Two things together tell an error from a pause: at least one job stopped with the queue, and
    // a message other than "Paused". The restart row has the job but says "Paused"; the "Out for
    // lunch" row has another message but no such job; both remain pauses. An empty message with
    // two stopped jobs counts as an error. The last row shows that a queue no longer stopped is
    // left alone.
    for (const auto& c : std::initializer_list<Case>{
             {"a failing backend", QueueState::stopped, reasons({"paused"}),
              "Unable to send data to printer.", 1, "stopped-after-error"},
             {"a backend that said nothing", QueueState::stopped, reasons({"paused"}), "", 2,
              "stopped-after-error"},
             {"stopped, no paused reason",
              QueueState::stopped,
              {},
              "Backend failed",
              1,
              "stopped-after-error"},
             {"cupsdisable", QueueState::stopped, reasons({"paused"}), "Paused", 0, "paused"},
             // After a restart cupsd marks waiting jobs printer-stopped either way.
             {"cupsdisable, then a restart", QueueState::stopped, reasons({"paused"}), "Paused", 1,
              "paused"},
             {"cupsdisable -r", QueueState::stopped, reasons({"paused"}), "Out for lunch", 0,
              "paused"},
             {"idle, a job once stopped", QueueState::idle, {}, "Unable to send data", 1, ""},
         }) {
        // No job age is given, so jobs that count as pending here cannot also be reported as
        // stuck.
        PrinterWorld world{.queues = {{.name = "Office",
                                       .isDefault = true,
                                       .state = c.state,
                                       .reasons = c.reasons,
                                       .pendingJobs = c.stoppedWithQueue,
                                       .stateMessage = c.message,
                                       .jobsStoppedWithQueue = c.stoppedWithQueue}}};
        auto found = pausedOrStuck(world);
        // An empty expected id stands for no finding at all, not for a finding with an empty id.
        EXPECT_EQ(ids(found), c.expected.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.expected})
            << c.why;
    }
}

TEST(PausedOrStuck, StoppedAfterAnErrorSaysSoWithTheQueuesMessage) {
    // The paused reason is present too, and the single finding below shows that the error replaces
    // the pause instead of joining it.
    PrinterWorld world{.queues = {{.name = "Office",
                                   .state = QueueState::stopped,
                                   .reasons = reasons({"paused"}),
                                   .pendingJobs = 1,
                                   .stateMessage = "Unable to send data to printer.",
                                   .jobsStoppedWithQueue = 1}}};
    auto found = pausedOrStuck(world);
    ASSERT_EQ(found.size(), 1u);
    // The queue's message comes first in the evidence, then the count of jobs that stopped with
    // it. The fix is the same resumeQueue that a plain pause gets.
    EXPECT_EQ(found[0], (Finding{"stopped-after-error",
                                 Severity::blocking,
                                 Confidence::certain,
                                 Glyph::queue,
                                 "Printing stopped after a problem",
                                 "Something went wrong while sending a page, so this computer "
                                 "stopped printing to be safe. I can start it again.",
                                 {"Office: printer-state-message Unable to send data to printer.",
                                  "Office: 1 job(s) stopped with the queue (printer-stopped)"},
                                 Fix::resumeQueue("Office"),
                                 std::nullopt}));
    EXPECT_EQ(found[0].fix->label(), "Start printing again");

    // The driver's own finding speaks for a queue its driver stopped.
    world.queues[0].failedJobs = 1;
    // The queue is still stopped with its message and stopped job, yet one failed job silences
    // both the error and the pause, so the user is not told of the same stop twice.
    EXPECT_TRUE(pausedOrStuck(world).empty());
}

} // namespace
} // namespace tonerwise
