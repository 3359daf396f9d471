/*
 * Pins down the texts that pass between the user, the model and the assistants: the fixed
 * instructions, the facts appended to them, the trimming of an answer and the sentences for each
 * error. No network or settings are involved; each test compares the result of a plain function
 * with text written out in full. A change of wording in the code therefore needs the same change
 * here.
 */
#include "assistants/HelperError.h"
#include "assistants/HelperPrompt.h"
#include "assistants/HelperReply.h"
#include "tests/support/HelperPrinting.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

// Written out here on its own, line by line, so that any change to the text
// the model receives shows.
TEST(HelperPrompt, FixedTextIsExactlyThirteenLines) {
    const std::vector<std::string> lines{
        "You are helping someone whose printer will not work. They are not technical and may be "
        "elderly. They have already been through an automatic check that found nothing, so do not "
        "repeat it.",
        "",
        "Rules you must follow:",
        "1. Ask ONE question at a time, or give ONE thing to try. Never a numbered list.",
        "2. Use plain words. Never say driver, queue, spooler, IPP, CUPS, IP address, or protocol.",
        "3. Never claim to know something the facts below do not say. If you are guessing, say so.",
        "4. Never tell them to open Terminal or type a command.",
        "5. Keep it to two sentences.",
        "6. If you genuinely have no idea, say so plainly and suggest they show these facts to "
        "whoever looks after their computer. Do not invent something to try.",
        "7. NEVER ask about anything the facts below already settle. If the facts say the printer "
        "is switched on and reachable, do not ask whether it is plugged in or turned on \u2014 you "
        "will sound like you were not listening, and that is worse than no answer.",
        "8. Use the facts. If ink is low and pages come out blank or faint, say so rather than "
        "starting again from the beginning.",
        "",
        "Facts already established about this computer and printer. These are certain \u2014 do "
        "not contradict them:",
    };
    // Each line, the last included, ends with a line feed, so the first fact can be appended
    // directly and starts on a line of its own.
    std::string expected;
    for (const auto& line : lines)
        expected += line + "\n";
    ASSERT_EQ(lines.size(), 13u);
    // The size is in bytes, and an em dash takes three of them in UTF-8.
    EXPECT_EQ(expected.size(), 1186u);
    EXPECT_EQ(HelperPrompt::instructions({}), expected);
}

TEST(HelperPrompt, EvidenceFollowsAsDashedLinesUnchanged) {
    std::string fixed(HelperPrompt::fixedInstructions);
    struct Case {
        std::vector<std::string> evidence;
        std::string appended;
    };
    // Line feeds stand between facts and none follows the last. An empty fact still gets its dash,
    // and a fact of two lines gets one dash only, before its first line.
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

TEST(HelperReply, Trims) {
    struct Case {
        std::string raw;
        HelperReply expected;
    };
    // Only the ends are trimmed. The no-break space is two bytes in UTF-8 and has to go as a
    // whole, while the curly quotes, also of several bytes, must come through intact.
    std::vector<Case> cases{
        {"  Is it on?\n", {"Is it on?"}},
        {"Is it on? \n \t", {"Is it on?"}},
        {"\n\nTry the cable.\n\n", {"Try the cable."}},
        {"Is it on? Then try the cable.", {"Is it on? Then try the cable."}},
        {"", {""}},
        {" \n ", {""}},
        {"\u00a0Really?\u00a0", {"Really?"}},
        {"Is it “on”?", {"Is it “on”?"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelperReply::fromAnswer(c.raw), c.expected) << c.raw;
}

TEST(HelperError, SentencesShownToTheUser) {
    // localUnavailable puts the phrase after a dash and adds the full stop itself, so the phrases
    // passed to it end without one. The failed sentence below adds none.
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
