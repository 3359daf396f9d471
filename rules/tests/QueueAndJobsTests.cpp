/*
 * Sets one fact at a time on an otherwise healthy default queue and checks the finding that comes
 * out, down to its wording, evidence and fix. Later tests combine facts to pin the order within
 * this family, and then run the full diagnosis to pin its rank against printer faults and paused
 * queues. The helpers build the healthy starting point, so whatever is reported comes from the
 * fact a case changes.
 */
#include "rules/Maker.h"
#include "rules/QueueAndJobs.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::diagnose;
using Rules::families::queueAndJobs;

// The healthy queue the cases start from. Its ipp address matters: it is why the driver cases
// below expect setUpDriverless as their fix rather than a search for the maker's software.
Queue office() {
    return {.name = "Office",
            .displayName = "Office Laser",
            .isDefault = true,
            .deviceURI = "ipp://office.local/ipp/print"};
}

// Takes a plain function pointer, so the lambdas passed in must not capture anything. The change
// is made to a fresh copy, so cases cannot affect one another.
PrinterWorld with(void (*change)(Queue&)) {
    Queue q = office();
    change(q);
    // Seen on the network, so nothing else is said about it.
    return {.queues = {q}, .discovery = SawPrinter{}};
}

TEST(QueueAndJobs, EachFactGivesItsFindingInPlainWords) {
    // Shared by the three driver cases, since a failed job, a missing filter and an insecure
    // filter are told in the same words and differ only in their evidence.
    const std::string detailOfDriver =
        "Your printer is fine \u2014 the software on this computer that gets your pages ready for "
        "it stopped with an error, so nothing reaches it.";
    struct Case {
        void (*change)(Queue&);
        Finding expected;
    };
    // The findings are filled in by position, so reordering the fields of Finding would break
    // these rows or change what they mean. Waiting for a password is the one case that is merely
    // likely; the ranking test further down relies on that.
    for (const auto& c : std::initializer_list<Case>{
             {[](Queue& q) { q.acceptingJobs = false; },
              {"not-accepting",
               Severity::blocking,
               Confidence::certain,
               Glyph::queue,
               "This computer is turning your printing away",
               "This computer was told not to take anything more for it, so what you print goes "
               "nowhere. I can put that right.",
               {"Office: printer-is-accepting-jobs false"},
               Fix::acceptJobs("Office"),
               std::nullopt}},
             {[](Queue& q) {
                  // With failed jobs, the count comes first in the evidence and the queue's
                  // message second.
                  q.failedJobs = 2;
                  q.stateMessage = "ERROR: something broke";
              },
              {"driver-failed",
               Severity::blocking,
               Confidence::certain,
               Glyph::printer,
               "The printer software went wrong",
               detailOfDriver,
               {"Office: 2 job(s) failed in the driver",
                "Office: printer-state-message ERROR: something broke"},
               Fix::setUpDriverless("Office"),
               std::nullopt}},
             {[](Queue& q) {
                  // No job has failed here: the filter reason alone is enough for the finding. The
                  // message is still quoted, ahead of the reason, while the insecure-filter case
                  // below has no message and so a single line of evidence.
                  q.reasons = {StateReason("cups-missing-filter-warning")};
                  q.stateMessage = "File \"/usr/lib/cups/filter/x\" not available";
              },
              {"driver-failed",
               Severity::blocking,
               Confidence::certain,
               Glyph::printer,
               "The printer software went wrong",
               detailOfDriver,
               {"Office: printer-state-message File \"/usr/lib/cups/filter/x\" not available",
                "Office: printer-state-reasons contains cups-missing-filter-warning"},
               Fix::setUpDriverless("Office"),
               std::nullopt}},
             {[](Queue& q) { q.reasons = {StateReason("cups-insecure-filter-warning")}; },
              {"driver-failed",
               Severity::blocking,
               Confidence::certain,
               Glyph::printer,
               "The printer software went wrong",
               detailOfDriver,
               {"Office: printer-state-reasons contains cups-insecure-filter-warning"},
               Fix::setUpDriverless("Office"),
               std::nullopt}},
             {[](Queue& q) { q.heldJobs = 1; },
              {"held-jobs",
               Severity::blocking,
               Confidence::certain,
               Glyph::queue,
               "Your printing is being held back",
               "What you printed is waiting to be let through, and it won't print until it is. I "
               "can let it go.",
               {"Office: 1 held job(s)"},
               Fix::releaseJobs("Office"),
               std::nullopt}},
             {[](Queue& q) { q.jobsWaitingForPassword = 3; },
              {"needs-password",
               Severity::blocking,
               Confidence::likely,
               Glyph::printer,
               "Your printer is waiting for a password",
               "Something you printed is waiting for a user name and password before it can go. "
               "Whoever set up this printer will know them.",
               {"Office: 3 job(s) held for authentication"},
               Fix::lookAgain(),
               std::nullopt}},
         }) {
        auto found = queueAndJobs(with(c.change));
        // Must hold before found[0] is read, and it also shows that one fact does not set off a
        // second finding in this family.
        ASSERT_EQ(found.size(), 1u) << c.expected.id;
        EXPECT_EQ(found[0], c.expected);
    }
}

TEST(QueueAndJobs, NothingWithoutTheFacts) {
    struct Case {
        const char* why;
        PrinterWorld world;
    };
    // A message is evidence, not a fact in itself: "Rejecting Jobs" gives nothing while
    // acceptingJobs is left alone.
    for (const auto& c : std::initializer_list<Case>{
             {"no queues", {}},
             {"the usual queue", {.queues = {office()}}},
             {"a message alone", with([](Queue& q) { q.stateMessage = "Rejecting Jobs"; })},
             {"negative counts", with([](Queue& q) {
                  // Counts have to be above zero; a test for merely non-zero would report all
                  // three of these.
                  q.heldJobs = -1;
                  q.jobsWaitingForPassword = -1;
                  q.failedJobs = -1;
              })},
             // Kinds are compared exactly, as the print service sends them.
             {"other reasons", with([](Queue& q) {
                  // An unknown ending and upper case both fail to match, and "paused" is left for
                  // another family to report.
                  q.reasons = {StateReason("cups-missing-filter-x"),
                               StateReason("CUPS-MISSING-FILTER"), StateReason("paused")};
              })},
         })
        EXPECT_TRUE(queueAndJobs(c.world).empty()) << c.why;

    // The troubled queue stands first and the healthy default second, so taking the first queue in
    // the list instead of the default one would be caught.
    PrinterWorld notDefault{
        .queues = {{.name = "Other", .acceptingJobs = false, .heldJobs = 1}, office()}};
    notDefault.queues[0].failedJobs = 1;
    EXPECT_TRUE(queueAndJobs(notDefault).empty());
}

// The button says what it will do: setting the printer up without a driver
// only where it is reached over IPP, else finding the maker's software.
TEST(QueueAndJobs, TheDriversButtonFollowsTheWayThePrinterIsReached) {
    struct Case {
        const char* uri;
        const char* makeAndModel;
        Fix fix;
        const char* label;
    };
    // With a maker known, its name goes into the search text; without one, the search text is
    // general and the label names nobody.
    const Fix hp = Fix::findDriver(Maker::identify("HP"), "HP printer driver Linux");
    const Fix unknown = Fix::findDriver(std::nullopt, "printer driver Linux");
    // For dnssd addresses the service type decides: _ipp and _ipps count as IPP, _pdl-datastream
    // does not. The maker is taken from makeAndModel and not from the address, as the "hp:" row
    // shows: its makeAndModel is empty, so it gets the general search.
    for (const auto& c : std::initializer_list<Case>{
             {"ipp://192.0.2.20/ipp/print", "", Fix::setUpDriverless("Office"),
              "Set it up again without extra software"},
             {"ipps://printer.example.org/ipp/print", "", Fix::setUpDriverless("Office"),
              "Set it up again without extra software"},
             {"dnssd://Office._ipp._tcp.local/?uuid=1", "", Fix::setUpDriverless("Office"),
              "Set it up again without extra software"},
             {"dnssd://Office._ipps._tcp.local/", "", Fix::setUpDriverless("Office"),
              "Set it up again without extra software"},
             {"dnssd://Office._pdl-datastream._tcp.local/", "", unknown, "Find the right software"},
             {"usb://HP/LaserJet%20404?serial=1", "HP LaserJet 404, hpcups 3.22.10", hp,
              "Get the right software from HP"},
             {"usb://Acme/Model", "", unknown, "Find the right software"},
             {"socket://192.0.2.20:9100", "", unknown, "Find the right software"},
             {"lpd://192.0.2.20/queue", "", unknown, "Find the right software"},
             {"file:///dev/null", "", unknown, "Find the right software"},
             {"hp:/net/Model?ip=192.0.2.20", "", unknown, "Find the right software"},
             {"", "", unknown, "Find the right software"},
         }) {
        // The failed job set below is what brings up the driver finding; the address and model
        // then only choose its fix.
        PrinterWorld world{.queues = {office()}, .discovery = SawPrinter{}};
        world.queues[0].deviceURI = c.uri;
        world.queues[0].makeAndModel = c.makeAndModel;
        world.queues[0].failedJobs = 1;
        auto found = queueAndJobs(world);
        // Checks that the driver finding is the only one before its fix is read.
        ASSERT_EQ(ids(found), std::vector<std::string>{"driver-failed"}) << c.uri;
        EXPECT_EQ(found[0].fix, c.fix) << c.uri;
        EXPECT_EQ(found[0].fix->label(), c.label) << c.uri;
    }
}

TEST(QueueAndJobs, AllAtOnceInTheirOwnOrder) {
    // The facts are set in the reverse of the expected order, which comes from the rules and not
    // from the order of these assignments.
    auto found = queueAndJobs(with([](Queue& q) {
        q.jobsWaitingForPassword = 1;
        q.heldJobs = 1;
        q.failedJobs = 1;
        q.acceptingJobs = false;
    }));
    EXPECT_EQ(ids(found), (std::vector<std::string>{"not-accepting", "driver-failed", "held-jobs",
                                                    "needs-password"}));
}

// Where blocking findings tie, the families decide: printer faults, then these,
// then paused or stuck; a queue its driver stopped is not called paused.
TEST(QueueAndJobs, RankAmongTheOtherFamilies) {
    struct Case {
        void (*change)(Queue&);
        std::string blocking;
        std::vector<std::string> others;
    };
    for (const auto& c : std::initializer_list<Case>{
             {[](Queue& q) {
                  // Both findings block and both are certain, so the printer fault goes first by
                  // family order.
                  q.reasons = {StateReason("media-jam-error")};
                  q.acceptingJobs = false;
              },
              "media-jam",
              {"not-accepting"}},
             {[](Queue& q) {
                  // Held jobs do not hide the pause as a driver failure does; it moves down among
                  // the others.
                  q.state = QueueState::stopped;
                  q.reasons = {StateReason("paused")};
                  q.heldJobs = 1;
              },
              "held-jobs",
              {"paused"}},
             {[](Queue& q) {
                  // The failed job removes the pause altogether, so the list of others is empty,
                  // not just reordered.
                  q.state = QueueState::stopped;
                  q.reasons = {StateReason("paused")};
                  q.failedJobs = 1;
              },
              "driver-failed",
              {}},
             {[](Queue& q) {
                  // A filter reason without a failed job hides the pause just the same.
                  q.state = QueueState::stopped;
                  q.reasons = {StateReason("paused"), StateReason("cups-missing-filter-warning")};
              },
              "driver-failed",
              {}},
             // Less sure than a certain pause, so after it.
             {[](Queue& q) {
                  // By family order alone the password would come first. Confidence is weighed
                  // before that, so the certain pause takes the blocking place.
                  q.state = QueueState::stopped;
                  q.jobsWaitingForPassword = 1;
              },
              "paused",
              {"needs-password"}},
         }) {
        auto diagnosis = diagnose(with(c.change));
        // Needed before blocking() is dereferenced on the next line.
        ASSERT_TRUE(diagnosis.blocking()) << c.blocking;
        EXPECT_EQ(diagnosis.blocking()->id, c.blocking);
        EXPECT_EQ(ids(diagnosis.others()), c.others) << c.blocking;
        EXPECT_FALSE(diagnosis.status().canPrint);
    }
}

} // namespace
} // namespace tonerwise
