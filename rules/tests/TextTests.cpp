#include "rules/Text.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(Text, LowercasesFullUnicodeAndPassesInvalidBytesThrough) {
    for (const auto& [input, expected] : std::initializer_list<TextCase>{
             {"", ""},
             {"HP LaserJet", "hp laserjet"},
             {"\u00C9PSON", "\u00E9pson"},                             // beyond ASCII
             {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"}, // final sigma
             {"\u0130", "i\u0307"},                                    // root locale, not Turkish
             {"A\xFF"
              "B",
              "a\xFF"
              "b"},                      // a stray byte
             {"X\xE2\x80", "x\xE2\x80"}, // a cut-off sequence at the end
         })
        EXPECT_EQ(text::lowercased(input), expected) << input;
}

TEST(Text, TrimsBlanksOfAnyWidthAndTabsButNotLineBreaks) {
    for (const auto& [input, expected] : std::initializer_list<TextCase>{
             {"", ""},
             {" \t ", ""},
             {"\u3000Black\u2003", "Black"}, // ideographic and em spaces
             {"\u00A0 a b\t", "a b"},        // no-break space; inner blanks stay
             {"\nBlack\n", "\nBlack\n"},     // line feeds are not blanks
             {"Black\u2028", "Black\u2028"}, // nor is a line separator
             {" \xFF"
              "x\xE2\x80 ",
              "\xFF"
              "x\xE2\x80"},                            // invalid bytes are kept, not trimmed
             {"\xE3\x80", "\xE3\x80"},                 // half an ideographic space is no blank
             {"x\x80\x80 ", "x\x80\x80"},              // stray continuation bytes before a blank
             {"\u3000\U0001F5A8\u2003", "\U0001F5A8"}, // four bytes long, then a blank
         })
        EXPECT_EQ(text::trimmedBlanks(input), expected) << input;
}

} // namespace
} // namespace tonerwise
