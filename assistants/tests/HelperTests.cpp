/*
 * Checks the fixed texts and small value types behind the helpers, with no server involved: how
 * evidence is joined to the instructions, how a raw answer becomes a reply, and how errors compare
 * and read. Expected strings are spelled out in full, so a change of wording has to be made here
 * too.
 */
#include "Printing.h"
#include "assistants/HelperError.h"
#include "assistants/HelperPrompt.h"
#include "assistants/HelperReply.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

TEST(HelperPrompt, FixedTextIsExactlyThirteenLines) {
    auto text = HelperPrompt::instructions({});
    // size() counts bytes, and the em dash in the last line takes three of them in UTF-8.
    EXPECT_EQ(text.size(), 1186u);
    EXPECT_EQ(text, HelperPrompt::fixedInstructions);
    // With one of the newlines at the very end, the first piece of evidence starts on a line of
    // its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_TRUE(text.starts_with("You are helping someone whose printer will not work."));
    EXPECT_TRUE(text.ends_with("These are certain — do not contradict them:\n"));
}

TEST(HelperPrompt, EvidenceFollowsAsDashedLinesUnchanged) {
    std::string fixed(HelperPrompt::fixedInstructions);
    struct Case {
        std::vector<std::string> evidence;
        std::string appended;
    };
    // Newlines go between items, not after the last. An empty item still gets its dash, and a
    // newline inside an item gets none.
    std::vector<Case> cases{
        {{"A", "B"}, "- A\n- B"},
        {{"Office: printer-state=5"}, "- Office: printer-state=5"},
        {{""}, "- "},
        {{"first", "", " padded "}, "- first\n- \n-  padded "},
        {{"two\nlines", "next"}, "- two\nlines\n- next"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelperPrompt::instructions(c.evidence), fixed + c.appended);
}

TEST(HelperReply, TrimsAndSpotsQuestions) {
    struct Case {
        std::string raw;
        HelperReply expected;
    };
    // Trimming comes before the look for a question mark, which must then be the last character.
    // The no-break space is two bytes in UTF-8, so trimming ASCII blanks alone would leave it.
    std::vector<Case> cases{
        {"  Is it on?\n", {"Is it on?", true}},
        {"Is it on? \n \t", {"Is it on?", true}},
        {"\n\nTry the cable.\n\n", {"Try the cable.", false}},
        {"Is it on? Then try the cable.", {"Is it on? Then try the cable.", false}},
        {"", {"", false}},
        {" \n ", {"", false}},
        {"\u00a0Really?\u00a0", {"Really?", true}},
        {"Is it “on”?", {"Is it “on”?", true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelperReply::fromAnswer(c.raw), c.expected) << c.raw;
}

TEST(HelperError, EqualOnlyWithSameCaseAndPayload) {
    EXPECT_EQ(HelperError::offline(), HelperError::offline());
    EXPECT_EQ(HelperError::failed("x"), HelperError::failed("x"));
    EXPECT_NE(HelperError::failed("x"), HelperError::failed("y"));
    EXPECT_NE(HelperError::failed("x"), HelperError::localUnavailable("x"));
    EXPECT_NE(HelperError::failed(""), HelperError::offline());
}

TEST(HelperError, SentencesShownToTheUser) {
    // The sentence adds its own full stop after the phrase, so phrases come without one.
    EXPECT_EQ(
        HelperError::localUnavailable("your computer is still getting it ready — try again shortly")
            .sentence(),
        "The helper on this computer isn't available — your computer is still getting it ready — "
        "try again shortly.");
    EXPECT_EQ(HelperError::failed("no service configured").sentence(),
              "That didn't work: no service configured");
    EXPECT_EQ(HelperError::offline().sentence(),
              "I couldn't reach the service. That's usually just no internet.");
    EXPECT_EQ(unknownHelperFailureSentence, "That didn't work, and I don't know why.");
}

} // namespace
} // namespace tonerwise
