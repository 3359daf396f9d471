/*
 * Sets a queue's default paper through the fix and reads it back from a private cupsd, so the
 * reported outcome and the state on the service are checked separately. The first test runs
 * against a live server, whose environment has to be applied before the first look or fix. The
 * second swaps the tools for a recorder, needs no server, and shows that unsuitable arguments are
 * turned away before a tool is run.
 */
#include "desktop/Fixes.h"
#include "desktop/tests/ToolRecorder.h"
#include "probes/CupsProbe.h"
#include "tests/support/CupsServer.h"
#include "tests/support/OutcomePrinting.h"

#include <future>
#include <gtest/gtest.h>

namespace tonerwise::Fixes {
namespace {

// The queue's paper as the print service reports it now, read on a thread of
// its own: libcups keeps the server it first saw per thread.
std::string paperOf(const std::string& name) {
    // The get() below waits for the thread, so capturing name by reference is sound.
    return std::async(std::launch::async,
                      [&] {
                          for (const Queue& queue : CupsProbe::readQueues())
                              if (queue.name == name)
                                  return queue.paper;
                          // A marker of its own, because an existing queue with no paper set
                          // already answers with an empty string.
                          return std::string("(no such queue)");
                      })
        .get();
}

TEST(PaperFix, SetsTheQueuesDefaultPaperOnThePrintService) {
    harness::CupsServer cups(
        {{.name = "Office", .isDefault = true, .paper = "na_letter_8.5x11in"}, {.name = "Other"}});
    cups.environment().apply();
    ASSERT_EQ(paperOf("Office"), "na_letter_8.5x11in");

    EXPECT_EQ(Fixes::apply(Fix::usePaper("Office", "iso_a4_210x297mm")),
              Outcome::success("Your printer is set up for A4 paper now."));
    EXPECT_EQ(paperOf("Office"), "iso_a4_210x297mm");
    // Other was given no paper, so an empty answer here shows that the change stayed with the
    // named queue.
    EXPECT_EQ(paperOf("Other"), "");

    EXPECT_EQ(Fixes::apply(Fix::usePaper("Office", "na_letter_8.5x11in")),
              Outcome::success("Your printer is set up for Letter paper now."));
    EXPECT_EQ(paperOf("Office"), "na_letter_8.5x11in");

    // Kept across a restart: cupsd wrote it down.
    cups.restart();
    EXPECT_EQ(paperOf("Office"), "na_letter_8.5x11in");

    EXPECT_EQ(Fixes::apply(Fix::usePaper("Gone", "iso_a4_210x297mm")),
              Outcome::failed("Gone: no such queue on the print service"));
    // The failed fix must not have set up the queue it was asked to change.
    EXPECT_EQ(paperOf("Gone"), "(no such queue)");
}

// Only the two names the rules offer ever reach lpadmin.
TEST(PaperFix, RefusesWhatIsNotA4OrLetter) {
    testing::ToolRecorder tools;
    struct Case {
        const char* queue;
        const char* media;
        const char* reason;
    };
    // The third case begins with an accepted media name, so a check of the prefix alone would let
    // the extra option through. The last has good media and fails on the queue name.
    for (const auto& [queue, media, reason] : std::initializer_list<Case>{
             {"Office", "A4",
              "A4: not passed to /usr/sbin/lpadmin, not the A4 or Letter media name"},
             {"Office", "iso_a5_148x210mm",
              "iso_a5_148x210mm: not passed to /usr/sbin/lpadmin, not the A4 or Letter media name"},
             {"Office", "iso_a4_210x297mm -E",
              "iso_a4_210x297mm -E: not passed to /usr/sbin/lpadmin, not the A4 or Letter media "
              "name"},
             {"-E", "iso_a4_210x297mm",
              "-E: not passed to /usr/sbin/lpadmin, a queue name beginning with \"-\" would be "
              "read as an option"},
         })
        EXPECT_EQ(Fixes::apply(Fix::usePaper(queue, media), tools.context()),
                  Outcome::failed(reason))
            << media;
    // The outcomes alone would not show this: each refusal has to come before a tool is started.
    EXPECT_TRUE(tools.calls.empty());
}

} // namespace
} // namespace tonerwise::Fixes
