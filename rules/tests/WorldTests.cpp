/*
 * Pins how printer facts are read from raw text and numbers, and how a world picks its default
 * queue. Nothing here touches a print service: each test builds plain values in memory and
 * compares fields, lookups or conversions with literals.
 */
#include "rules/World.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

TEST(StateReason, ClassifiesOneSuffix) {
    struct Case {
        const char* raw;
        const char* kind;
        ReasonSeverity severity;
    };
    // Just one suffix comes off the end, so "a-warning-error" keeps "a-warning" as its kind.
    // Without a hyphen "error" is itself a kind with severity report, and matching is
    // case-sensitive, so "jam-ERROR" stays whole.
    for (auto [raw, kind, severity] : std::initializer_list<Case>{
             {"media-empty-error", "media-empty", ReasonSeverity::error},
             {"toner-low-warning", "toner-low", ReasonSeverity::warning},
             {"paused", "paused", ReasonSeverity::report},
             {"cover-open-report", "cover-open", ReasonSeverity::report},
             {"a-warning-error", "a-warning", ReasonSeverity::error},
             {"-error", "", ReasonSeverity::error},
             {"error", "error", ReasonSeverity::report},
             {"jam-ERROR", "jam-ERROR", ReasonSeverity::report},
         }) {
        StateReason reason(raw);
        EXPECT_EQ(reason.kind, kind) << raw;
        EXPECT_EQ(reason.severity, severity) << raw;
        EXPECT_EQ(reason.raw, raw);
    }
}

TEST(Queue, HasMatchesKindExactly) {
    Queue q;
    q.reasons = {StateReason("media-empty-error")};
    EXPECT_TRUE(q.has("media-empty"));
    // The kind is now "media-empty-soon", which only begins with the keyword asked for; a prefix
    // match would fail here.
    q.reasons = {StateReason("media-empty-soon-warning")};
    EXPECT_FALSE(q.has("media-empty"));
}

Queue queueNamed(std::string name, bool isDefault) {
    Queue queue;
    queue.name = std::move(name);
    queue.isDefault = isDefault;
    return queue;
}

TEST(PrinterWorld, DefaultQueueIsFirstMarkedElseFirst) {
    PrinterWorld world;
    EXPECT_EQ(world.defaultQueue(), nullptr);
    // Two queues are marked, so picking the last marked one would give "C" and fail.
    world.queues = {queueNamed("A", false), queueNamed("B", true), queueNamed("C", true)};
    EXPECT_EQ(world.defaultQueue()->name, "B");
    world.queues = {queueNamed("A", false), queueNamed("D", false)};
    EXPECT_EQ(world.defaultQueue()->name, "A");
}

TEST(RawValues, RoundTripAndRejectOthers) {
    EXPECT_EQ(queueStateFromRaw(5), QueueState::stopped);
    EXPECT_EQ(queueStateFromRaw(2), std::nullopt);
    EXPECT_EQ(reasonSeverityFromRaw("warning"), ReasonSeverity::warning);
    EXPECT_EQ(reasonSeverityFromRaw("Warning"), std::nullopt);
    EXPECT_EQ(linkKindFromRaw("ethernet"), LinkKind::ethernet);
    EXPECT_EQ(rawValue(LinkKind::wifi), "wifi");
}

} // namespace
} // namespace tonerwise
