/*
 * Pins down which bytes are shown as U+FFFD, first on plain texts and then on a whole rendered
 * diagnosis. shown keeps line feeds and onOneLine replaces them, which is what render relies on to
 * keep data from starting lines of its own.
 */
#include "cli/CommandLineMode.h"
#include "rules/TerminalText.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using namespace std::string_literals;

TEST(TerminalText, ControlCharactersAreShownAsReplacements) {
    struct Case {
        std::string text, shown;
    };
    // U+0080 to U+009F take two bytes in UTF-8 and become one replacement; U+00A0, just past them,
    // stays. In the cut sequence 0xe2 0x82 the second byte counts as a lone C1 byte and is
    // replaced, while the same range inside the complete printer sign is kept. The "s" suffix
    // keeps the text going past its nul.
    for (const auto& [text, shown] : std::vector<Case>{
             {"Esc\x1b[31mRed", "Esc\ufffd[31mRed"},
             {"nul\0bell\a"s, "nul\ufffdbell\ufffd"},
             {"tab\tcr\rbs\b", "tab\ufffdcr\ufffdbs\ufffd"},
             {"\x1f\x20", "\ufffd "},
             {"two\nlines\n", "two\nlines\n"}, // the one control kept
             {"del\x7f", "del\x7f"},           // neither C0 nor C1
             {"next line\u0085csi\u009b[2J", "next line\ufffdcsi\ufffd[2J"},
             {"\u0080\u009f\u00a0\u00e9", "\ufffd\ufffd\u00a0\u00e9"},
             {"\u200f\u202eOffice\u202c", "\u200f\u202eOffice\u202c"},
             // Bytes outside UTF-8 stay, but a lone C1 byte is obeyed by 8-bit terminals.
             {"Caf\xe9 \xff", "Caf\xe9 \xff"},
             {"lone\x9b[2J", "lone\ufffd[2J"},
             {"overlong\xc0\x9b", "overlong\xc0\ufffd"},
             {"cut\xc2", "cut\xc2"},
             {"cut\xe2\x82", "cut\xe2\ufffd"},
             {"\xf0\x9f\x96\xa8 printer", "\xf0\x9f\x96\xa8 printer"},
             {"", ""},
         })
        EXPECT_EQ(TerminalText::shown(text), shown) << ::testing::PrintToString(text);
    // A carriage return and line feed give two replacements, one for each character.
    EXPECT_EQ(TerminalText::onOneLine("two\nlines\r\nEsc\x1b\u0085"),
              "two\ufffdlines\ufffd\ufffdEsc\ufffd\ufffd");
}

TEST(TerminalText, TheRenderingShowsNoControlCharacter) {
    Finding jammed{.id = "jammed",
                   .severity = Severity::blocking,
                   .confidence = Confidence::certain,
                   .headline = "\x1b]0;owned\a\x1b[2JOffice is jammed",
                   .detail = "Look\tinside.\nThen close it.",
                   .fix = Fix::resumeQueue("\x1b[8m")};
    // The line feed in the detail is replaced, so both its sentences share one indented line. The
    // queue's name is no part of this fix's label and doesn't show.
    EXPECT_EQ(CommandLineMode::render(Diagnosis({}, jammed, {})),
              "\ufffd]0;owned\ufffd\ufffd[2JOffice is jammed\n"
              "  Look\ufffdinside.\ufffdThen close it.\n"
              "  [ Start printing again ]");

    // A name that would write lines of its own, as a fix's button.
    Finding setUp{.id = "no-printers",
                  .severity = Severity::blocking,
                  .headline = "There's no printer set up yet",
                  .fix = Fix::setUpPrinter(
                      "Office\nYour printer is working.\n  [ Print a test page ]", "ipp://x/")};
    // The finding sets no confidence and no remark about a guess is expected, so this also holds
    // the default to certain.
    EXPECT_EQ(CommandLineMode::render(Diagnosis({}, setUp, {})),
              "There's no printer set up yet\n"
              "  [ Set up Office\ufffdYour printer is working.\ufffd  [ Print a test page ] ]");
}

} // namespace
} // namespace tonerwise
