/*
 * Follows paper sizes from their names to the finding shown to the user. Names are first reduced
 * to A4 or Letter, then the default queue's paper is compared with the computer's, and a mismatch
 * yields one finding whose fix carries the computer's paper. The last test runs the full diagnosis
 * to show that this finding is reported without blocking printing.
 */
#include "rules/Paper.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::PaperSize;

TEST(Paper, TellsA4AndLetterFromTheirNames) {
    struct Case {
        const char* name;
        std::optional<PaperSize> size;
    };
    // Case is ignored and a trailing ".Borderless" is tolerated, but near misses such as "a4x" are
    // not. The Letter name has a dot inside "8.5", so cutting names at the first dot would lose
    // it.
    for (const auto& [name, size] : std::initializer_list<Case>{
             {"iso_a4_210x297mm", PaperSize::a4},
             {"ISO_A4_210x297mm", PaperSize::a4},
             {"iso_a4_210x297mm.Borderless", PaperSize::a4},
             {"A4", PaperSize::a4},
             {"a4", PaperSize::a4},
             {"na_letter_8.5x11in", PaperSize::letter},
             {"Letter", PaperSize::letter},
             {"letter", PaperSize::letter},
             {"na_legal_8.5x14in", std::nullopt},
             {"iso_a5_148x210mm", std::nullopt},
             {"a4x", std::nullopt},
             {"iso_a4", std::nullopt},
             {"", std::nullopt},
         })
        EXPECT_EQ(Rules::paperSize(name), size) << name;
    // The way back gives the full media name, the form the fix is expected to carry below.
    EXPECT_EQ(Rules::mediaName(PaperSize::a4), "iso_a4_210x297mm");
    EXPECT_EQ(Rules::mediaName(PaperSize::letter), "na_letter_8.5x11in");
}

PrinterWorld world(std::string queuePaper, std::string systemPaper) {
    return {.queues = {{.name = "Office", .isDefault = true, .paper = std::move(queuePaper)}},
            .discovery = SawPrinter{},
            .paper = std::move(systemPaper)};
}

TEST(Paper, SaysWhenThePrinterIsSetUpForTheOtherPaper) {
    auto found = Rules::families::paper(world("na_letter_8.5x11in", "iso_a4_210x297mm"));
    ASSERT_EQ(found.size(), 1u);
    // Compares the whole finding, so a change to its wording, evidence order or fix fails here.
    // The headline names the queue's paper and the detail names the computer's.
    EXPECT_EQ(found[0], (Finding{.id = "wrong-paper",
                                 .severity = Severity::degrading,
                                 .confidence = Confidence::certain,
                                 .glyph = Glyph::paper,
                                 .headline = "Your printer is set up for Letter paper",
                                 .detail = "You use A4 here, so pages may come out cut off or "
                                           "too small.",
                                 .evidence = {"Office: media-default na_letter_8.5x11in",
                                              "this computer's paper: iso_a4_210x297mm"},
                                 .fix = Fix::usePaper("Office", "iso_a4_210x297mm")}));
    EXPECT_EQ(found[0].fix->label(), "Use A4 paper");

    // The same mismatch the other way round, so neither size can be hard-wired into the texts or
    // the fix.
    found = Rules::families::paper(world("iso_a4_210x297mm", "na_letter_8.5x11in"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].headline, "Your printer is set up for A4 paper");
    EXPECT_EQ(found[0].detail, "You use Letter here, so pages may come out cut off or too small.");
    EXPECT_EQ(found[0].fix, Fix::usePaper("Office", "na_letter_8.5x11in"));
    EXPECT_EQ(found[0].fix->label(), "Use Letter paper");
    EXPECT_FALSE(found[0].fix->isDestructive());
}

TEST(Paper, SaysNothingUnlessBothPapersAreKnownAndDiffer) {
    // Sizes are compared, not strings: "A4" and "iso_a4_210x297mm" agree. Legal is neither known
    // size, so it gives no finding even though it differs from A4.
    for (const auto& [queuePaper, systemPaper] :
         std::initializer_list<std::pair<const char*, const char*>>{
             {"iso_a4_210x297mm", "iso_a4_210x297mm"},
             {"na_letter_8.5x11in", "na_letter_8.5x11in"},
             {"A4", "iso_a4_210x297mm"},
             {"", "iso_a4_210x297mm"},
             {"na_letter_8.5x11in", ""},
             {"na_legal_8.5x14in", "iso_a4_210x297mm"},
             {"", ""},
         })
        EXPECT_TRUE(Rules::families::paper(world(queuePaper, systemPaper)).empty())
            << queuePaper << " / " << systemPaper;
    // A known system paper with no queue to compare it to.
    EXPECT_TRUE(Rules::families::paper(PrinterWorld{.paper = "iso_a4_210x297mm"}).empty());
}

// Only the default queue's paper is what "your printer" means.
TEST(Paper, LooksAtTheDefaultQueueAndStopsNothing) {
    PrinterWorld two = world("iso_a4_210x297mm", "iso_a4_210x297mm");
    // The second queue does differ from the computer's paper, so a check that looked at every
    // queue would fail here.
    two.queues.push_back({.name = "Upstairs", .paper = "na_letter_8.5x11in"});
    EXPECT_TRUE(Rules::families::paper(two).empty());

    // A degrading finding lands among the others, leaving the blocking slot empty and canPrint
    // true.
    auto diagnosis = Rules::diagnose(world("na_letter_8.5x11in", "iso_a4_210x297mm"));
    EXPECT_FALSE(diagnosis.blocking());
    EXPECT_TRUE(diagnosis.status().canPrint);
    EXPECT_EQ(ids(diagnosis.others()), std::vector<std::string>{"wrong-paper"});
}

} // namespace
} // namespace tonerwise
