/*
 * Checks the parsing of printer and queue attributes that arrive as text and may be absent. Bad or
 * missing input does not raise an error: it becomes no value, the idle state or an empty list,
 * depending on the function. Marker lists combine the other rules, as names go through the list
 * splitting and levels follow the integer format.
 */
#include "probes/OptionText.h"
#include "tests/support/WorldPrinting.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using std::nullopt;

TEST(OptionText, Integers) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // The whole text has to be one number: a sign and leading zeros are accepted, spaces and
    // fractions are not. One past INT64_MAX gives no value and is not clamped.
    for (auto [text, value] : std::vector<Case>{
             {"80", 80},
             {"-1", -1},
             {"+5", 5},
             {"007", 7},
             {"9223372036854775807", INT64_MAX},
             {"-9223372036854775808", INT64_MIN},
             {"9223372036854775808", nullopt},
             {"abc", nullopt},
             {"", nullopt},
             {"+", nullopt},
             {"--1", nullopt},
             {" 5", nullopt},
             {"5 ", nullopt},
             {"1.5", nullopt},
         })
        EXPECT_EQ(OptionText::integer(text), value) << text;
}

TEST(OptionText, State) {
    EXPECT_EQ(OptionText::state("5"), QueueState::stopped);
    EXPECT_EQ(OptionText::state("+5"), QueueState::stopped);
    EXPECT_EQ(OptionText::state("4"), QueueState::processing);
    // "-5" is a valid integer but no known state, so it falls back to idle just like text that is
    // not a number.
    for (auto text : {"3", "6", "abc", "-5", ""})
        EXPECT_EQ(OptionText::state(text), QueueState::idle) << text;
    EXPECT_EQ(OptionText::state(nullopt), QueueState::idle);
}

// Reduces the reasons to their raw text, so that whole lists can be compared in one expression.
std::vector<std::string> raws(std::optional<std::string_view> text) {
    std::vector<std::string> result;
    for (const auto& reason : OptionText::reasons(text))
        result.push_back(reason.raw);
    return result;
}

TEST(OptionText, Reasons) {
    using List = std::vector<std::string>;
    EXPECT_EQ(raws("none"), List{});
    EXPECT_EQ(raws(nullopt), List{});
    EXPECT_EQ(raws(" media-empty-error , media-needed-error"),
              (List{"media-empty-error", "media-needed-error"}));
    // "none" is dropped as an entry of its own and does not empty the rest of the list.
    EXPECT_EQ(raws("none,paused"), List{"paused"});
    EXPECT_EQ(raws("none-report,-error,,\tjam\t"), List{"jam"}); // kinds "none" and "" dropped
    EXPECT_EQ(raws("jam\n"), List{"jam\n"});                     // line breaks are not trimmed

    auto reasons = OptionText::reasons(" media-empty-error , media-needed-error");
    // The "-error" ending is split off: it sets the severity, and the kind keeps what stands
    // before it.
    EXPECT_EQ(reasons[0].kind, "media-empty");
    EXPECT_EQ(reasons[1].kind, "media-needed");
    EXPECT_EQ(reasons[1].severity, ReasonSeverity::error);
}

TEST(OptionText, SplitMarkerList) {
    using List = std::vector<std::string>;
    EXPECT_EQ(OptionText::splitMarkerList("Black\\ Toner,Cyan"), (List{"Black Toner", "Cyan"}));
    EXPECT_EQ(OptionText::splitMarkerList("a\\,b"), (List{"a", "b"})); // the escape goes first
    // The escaped space becomes a plain one, is trimmed away and its empty entry dropped. Both
    // backslashes before "y" disappear.
    EXPECT_EQ(OptionText::splitMarkerList(" x ,, \\ ,\\\\y"), (List{"x", "y"}));
    EXPECT_EQ(OptionText::splitMarkerList(nullopt), List{});
}

TEST(OptionText, MarkersPairByPosition) {
    EXPECT_EQ(OptionText::markers("Black\\ Toner,Cyan", "#000000,#00FFFF", "80"),
              (std::vector<Marker>{{"Black Toner", "#000000", 80}, {"Cyan", "#00FFFF", nullopt}}));
    // Names alone make no markers: without colours and levels there is nothing to pair them with.
    EXPECT_EQ(OptionText::markers("A,B,C", nullopt, nullopt), std::vector<Marker>{});
    EXPECT_EQ(OptionText::markers(nullopt, "#000000", "5"), std::vector<Marker>{});
    EXPECT_EQ(OptionText::markers("A,B", "#1,#2,#3,#4,#5", "7"),
              (std::vector<Marker>{{"A", "#1", 7}, {"B", "#2", nullopt}}));
    EXPECT_EQ(OptionText::markers("A,B,C", nullopt, "-1,+5,abc"),
              (std::vector<Marker>{{"A", "", -1}, {"B", "", 5}, {"C", "", nullopt}}));
    // The longer of colours and levels sets the count, capped by the names: one colour and two
    // levels give two markers out of four names. Above, five colours for two names also give two.
    // A missing colour is empty, a missing level has no value.
    EXPECT_EQ(OptionText::markers("A,B,C,D", "#1", "1,2"),
              (std::vector<Marker>{{"A", "#1", 1}, {"B", "", 2}}));
}

} // namespace
} // namespace tonerwise
