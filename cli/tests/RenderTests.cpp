/*
 * Pins the exact text of a rendered diagnosis: the order of its parts, indents, blank lines and
 * the missing final line feed. The findings are built by hand through one helper, so no rules or
 * probes take part, and a change to any wording in render has to be made here too.
 */
#include "cli/CommandLineMode.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

// Fills the fields render must leave out, evidence and alsoFix, with values that would break the
// comparisons if they were ever shown.
Finding finding(std::string headline, std::optional<std::string> detail, std::optional<Fix> fix,
                Severity severity = Severity::worthKnowing,
                Confidence confidence = Confidence::certain) {
    // Initialisers run in the order written, so id copies the headline before it is moved from.
    return Finding{.id = headline,
                   .severity = severity,
                   .confidence = confidence,
                   .headline = std::move(headline),
                   .detail = std::move(detail),
                   .evidence = {"never shown"},
                   .fix = std::move(fix),
                   .alsoFix = Fix::lookAgain()};
}

// Evidence and the second fix are never shown; neither is the confidence of
// a finding that does not block.
TEST(Render, ShowsConfidenceOnlyForABlockingGuess) {
    // The first of the others is only possible in every round, yet its expected text never carries
    // the guess line.
    for (auto confidence : {Confidence::certain, Confidence::likely, Confidence::possible}) {
        Diagnosis diagnosis(
            {},
            finding("Stopped", std::nullopt, Fix::resumeQueue("Q"), Severity::blocking, confidence),
            {finding("First", "Why it matters.", std::nullopt, Severity::degrading,
                     Confidence::possible),
             finding("Second", std::nullopt, std::nullopt)});
        std::string guess =
            confidence == Confidence::certain ? "" : "  (my best guess, not a certainty)\n";
        EXPECT_EQ(CommandLineMode::render(diagnosis), "Stopped\n" + guess +
                                                          "  [ Start printing again ]\n"
                                                          "\n"
                                                          "Other things I noticed\n"
                                                          "  \u00b7 First\n"
                                                          "    Why it matters.\n"
                                                          "  \u00b7 Second");
    }
}

// A single finding takes the singular heading, and no blank line comes before it.
TEST(Render, StartsWithTheOthersWhenNothingBlocks) {
    Diagnosis one({}, std::nullopt, {finding("Low", "Detail.", Fix::lookAgain())});
    EXPECT_EQ(CommandLineMode::render(one), "One other thing I noticed\n"
                                            "  \u00b7 Low\n"
                                            "    Detail.\n"
                                            "    [ Look again ]");
    EXPECT_EQ(CommandLineMode::render(Diagnosis({}, std::nullopt, {})),
              "Your printer looks fine to me.");
}

} // namespace
} // namespace tonerwise
