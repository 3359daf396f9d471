/*
 * Checks how diagnose turns the findings of all rule families into one answer: which finding
 * becomes the blocking one, how the rest are ordered behind it, and what the status says as a
 * result. Most worlds start from healthy(), a default queue that raises nothing when its printer
 * is seen, and add the few faults that a case needs. Expected lists of ids are in order, so they
 * test the ranking as well as the contents. Full texts are compared mainly for the status and for
 * the two findings about a missing printer or print service.
 */
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::diagnose;

// A printer nothing is wrong with, seen on the network.
Queue healthy(std::string name = "Office") {
    // The name also goes into the display name and the address, so healthy("Good") is a different
    // printer from healthy(). A test that wants two listings of one printer has to copy the
    // deviceURI or the whole queue.
    return {.name = name,
            .displayName = name + " Laser",
            .isDefault = true,
            .deviceURI = "ipp://" + name + ".local/ipp/print",
            .makeAndModel = "HP Model 404"};
}

TEST(Engine, NoQueuesRunsNoRules) {
    // Nothing seen and a VPN on would give vpn-blocking if there were a queue. The empty list of
    // others in the expected result shows that the rules were not run.
    PrinterWorld world{.discovery = SawNothing{}, .link = {LinkKind::wifi, true}};
    Diagnosis expected(
        Status{"No printer", "", false, "There's no printer set up on this computer.",
               "Nothing has been added yet."},
        Finding{"no-printers",
                Severity::blocking,
                Confidence::certain,
                Glyph::printer,
                "There's no printer set up yet",
                "Nothing has been added, so there's nowhere for your printing to go.",
                {"cupsGetDests returned 0 destinations"},
                Fix::guidance("add-printer"),
                std::nullopt},
        {});
    EXPECT_EQ(diagnose(world), expected);
    EXPECT_FALSE(diagnose(world).isEmpty());
}

// No queues from a print service that could not be asked are not "no
// printer": the service being away is the one thing said, whatever else.
TEST(Engine, PrintServiceAwayComesFirst) {
    const Finding down{"print-service-down",
                       Severity::blocking,
                       Confidence::certain,
                       Glyph::printer,
                       "The printing part of this computer isn't running",
                       "Nothing can print until it's back. Restarting the computer usually "
                       "starts it again; if it doesn't, whoever looks after this computer can "
                       "switch it back on.",
                       {"cannot connect to the print service at /run/cups/cups.sock"},
                       Fix::lookAgain(),
                       std::nullopt};
    // The same world as in the test before, with the unanswered message added. That message is
    // what turns no-printers into print-service-down, and it is quoted unchanged as the evidence.
    PrinterWorld world{.discovery = SawNothing{},
                       .link = {LinkKind::wifi, true},
                       .printServiceUnanswered =
                           "cannot connect to the print service at /run/cups/cups.sock"};
    EXPECT_EQ(diagnose(world),
              Diagnosis(Status{"No printer", "", false, "Something is stopping your printing.", ""},
                        down, {}));

    // A recording may hold queues too; they are still judged, behind it.
    Queue paused = healthy();
    paused.state = QueueState::stopped;
    // A paused queue is a blocking matter of its own, and so is the VPN now that there is a queue
    // to reach. Both must be reported, but behind the print service, because neither can be put
    // right while it is away.
    world.queues = {paused};
    Diagnosis diagnosis = diagnose(world);
    EXPECT_EQ(diagnosis.blocking(), down);
    EXPECT_EQ(ids(diagnosis.others()), (std::vector<std::string>{"paused", "vpn-blocking"}));
}

TEST(Engine, NothingFoundMeansWorking) {
    PrinterWorld world{.queues = {healthy()}, .discovery = SawPrinter{}};
    Diagnosis diagnosis = diagnose(world);
    EXPECT_TRUE(diagnosis.isEmpty());
    EXPECT_EQ(diagnosis.status(),
              (Status{"Office Laser", "Office", true, "Your printer is working.",
                      "It's switched on and I can reach it, nothing is waiting to print."}));
}

TEST(Engine, StatusDetailSaysWhatIsGoingOn) {
    struct Case {
        Discovery discovery;
        std::int64_t pending;
        const char* detail;
    };
    for (const auto& [discovery, pending, detail] : std::initializer_list<Case>{
             {SawPrinter{}, 1, "It's switched on and I can reach it, 1 page is printing now."},
             {SawPrinter{}, 3, "It's switched on and I can reach it, 3 pages are printing now."},
             {NotChecked{"--offline"}, 0, "Nothing is waiting to print."},
             {NotChecked{"--offline"}, 1, "1 page is printing now."},
         }) {
        Queue q = healthy();
        q.pendingJobs = pending;
        // The same age in each row, so the rows differ in discovery and count alone.
        q.oldestJobAge = 60;
        EXPECT_EQ(diagnose({.queues = {q}, .discovery = discovery}).status().detail, detail);
    }
}

TEST(Engine, PrinterNameFallsBackToTheQueueName) {
    Queue q = healthy();
    q.displayName.clear();
    // The jam takes the status through its blocking form, which must keep the name that was filled
    // in from the queue name.
    q.reasons = {StateReason("media-jam-error")};
    // Held as a copy, because the Diagnosis it comes from is gone at the end of this statement.
    Status status = diagnose({.queues = {q}, .discovery = SawPrinter{}}).status();
    EXPECT_EQ(status,
              (Status{"Office", "Office", false, "Something is stopping your printing.", ""}));
}

TEST(Engine, NothingBlockingRanksDegradingFirstAndKeepsFamilyOrderOnTies) {
    Queue dflt = healthy();
    // The default queue gets two faults of different weight: a generic driver, which is degrading,
    // and low toner, which is merely worth knowing.
    dflt.makeAndModel = "Generic PCL Laser";
    dflt.markers = {{"Black Toner", "#000000", 3}};
    Queue other = healthy("Spare");
    other.isDefault = false;
    // The copy shares the address of Spare, which makes the two a duplicate pair. Neither is the
    // default, so the pair does not stop any printing and stays out of the blocking place.
    Queue copy = other;
    copy.name = "Spare2";
    PrinterWorld world{.queues = {dflt, other, copy}, .discovery = SawPrinter{}};

    Diagnosis diagnosis = diagnose(world);
    EXPECT_EQ(diagnosis.blocking(), std::nullopt);
    // Both worth knowing: the duplicate's family runs before the supplies family.
    EXPECT_EQ(
        ids(diagnosis.others()),
        (std::vector<std::string>{"generic-driver-Office", "duplicate-Spare2", "supplies-low"}));
    EXPECT_TRUE(diagnosis.status().canPrint);
    EXPECT_EQ(diagnosis.status().headline, "Nothing is stopping you printing.");
    // A second run over the same world must give the same result, order included.
    EXPECT_EQ(diagnose(world), diagnosis);
}

// Severity counts before confidence, and confidence before the order of the families. In the
// second case both candidates block, but the duplicate is certain (22) and cannot-see-network only
// likely (21), so the duplicate wins although its family runs later. In the third, not-answering
// blocks and so stands ahead of a generic driver that is certain but merely degrading.
TEST(Engine, PicksTheHighestScoringBlockingFinding) {
    struct Case {
        const char* name;
        PrinterWorld world;
        const char* blocking;
        std::vector<std::string> others;
    };
    Queue jammed = healthy();
    // The offline reason gives not-answering when discovery was not checked. Where discovery saw
    // other printers but not this one, the expected finding is printer-off-network instead.
    jammed.reasons = {StateReason("media-jam-error"), StateReason("offline-report")};
    Queue usedCopy = healthy();
    usedCopy.makeAndModel = "Generic PCL Laser";
    Queue good = healthy("Good");
    good.isDefault = false;
    // Sharing the address makes Good a second listing of the printer that Office points to. Office
    // is the default and has the generic driver, so it is the one named as the duplicate.
    good.deviceURI = usedCopy.deviceURI;
    const std::initializer_list<Case> cases{
        {"an earlier family wins a tie",
         {.queues = {jammed}, .discovery = SawOthersNotPrinter{4}},
         "media-jam",
         {"printer-off-network"}},
        // 22 beats 21 even though the duplicate's family runs later.
        {"certain beats likely",
         {.queues = {usedCopy, good}, .discovery = SawNothing{}},
         "duplicate-Office",
         {"cannot-see-network", "generic-driver-Office"}},
        {"likely blocking beats certain degrading",
         {.queues = {jammed, usedCopy}, .discovery = NotChecked{"--offline"}},
         "media-jam",
         {"not-answering", "generic-driver-Office"}},
    };
    for (const Case& c : cases) {
        Diagnosis diagnosis = diagnose(c.world);
        // ASSERT ends the whole test, not just this round of the loop, so the cases after a
        // failing one are not run.
        ASSERT_TRUE(diagnosis.blocking()) << c.name;
        EXPECT_EQ(diagnosis.blocking()->id, c.blocking) << c.name;
        EXPECT_EQ(ids(diagnosis.others()), c.others) << c.name;
        EXPECT_FALSE(diagnosis.status().canPrint);
        EXPECT_EQ(diagnosis.status().headline, "Something is stopping your printing.");
        EXPECT_EQ(diagnosis.status().detail, "");
    }
}

TEST(Engine, DropsOnlyFindingsWithTheBlockingId) {
    // Two groups whose other listing has the same queue name give the same id.
    Queue used = healthy("Twin");
    // The generic driver makes this listing the worse one of its pair with Good, so the first
    // group yields duplicate-Twin. As this is the default queue, that finding blocks.
    used.makeAndModel = "Generic";
    Queue good = healthy("Good");
    good.isDefault = false;
    good.deviceURI = used.deviceURI;
    Queue elsewhere = healthy("Elsewhere");
    elsewhere.isDefault = false;
    Queue twin = elsewhere;
    // The second group, at another address, has Elsewhere as the listing to keep and this one as
    // the duplicate. Its id is duplicate-Twin again, though it is about a different printer.
    twin.name = "Twin";
    Queue open = used;
    // Two reasons that lead to the same headline under different ids, for the second half of the
    // test.
    open.reasons = {StateReason("door-open-error"), StateReason("interlock-open-error")};

    Diagnosis diagnosis =
        diagnose({.queues = {used, good, elsewhere, twin}, .discovery = SawPrinter{}});
    EXPECT_EQ(diagnosis.blocking()->id, "duplicate-Twin");
    // The second duplicate-Twin is gone because its id equals the blocking one; the generic driver
    // of the same queue has another id and stays.
    EXPECT_EQ(ids(diagnosis.others()), (std::vector<std::string>{"generic-driver-Twin"}));

    // Equal texts under other ids are kept.
    diagnosis = diagnose({.queues = {open}, .discovery = SawPrinter{}});
    EXPECT_EQ(diagnosis.blocking()->id, "door-open");
    ASSERT_EQ(ids(diagnosis.others()),
              (std::vector<std::string>{"interlock-open", "generic-driver-Twin"}));
    // Same headline as the blocking finding, yet still listed: findings are dropped by id and not
    // by what they say.
    EXPECT_EQ(diagnosis.others()[0].headline, diagnosis.blocking()->headline);
}

} // namespace
} // namespace tonerwise
