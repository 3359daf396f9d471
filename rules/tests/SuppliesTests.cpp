#include "rules/List.h"
#include "rules/Supplies.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::supplies;

// Starts with a blank because it is appended straight after "ink."; the hints in Maker::all() have
// none, so the tests add it for them.
const std::string unknownMaker =
    " Take the old cartridge out and buy one with the same number printed on it; that number is "
    "the only thing that has to match.";

// A level of nullopt means that none was given. Negative levels are let through too, since the
// rules must treat them as unknown and not as nearly empty.
Marker marker(std::string name, std::optional<std::int64_t> level) {
    return {std::move(name), "#000000", level};
}

// The single queue is the default one, so its markers and its model are both the ones judged.
PrinterWorld inkjet(std::vector<Marker> markers, std::string makeAndModel = "Acme Jet 5") {
    return {.queues = {{.name = "Home",
                        .isDefault = true,
                        .makeAndModel = std::move(makeAndModel),
                        .markers = std::move(markers)}}};
}

struct TextCase {
    std::string input;
    std::string expected;
};

// Words are cut out wherever they stand, so "Tri-Color Cartridge 62" keeps its number. Matching is
// case-sensitive, and a backslash before the blank goes too.
TEST(Supplies, HumanColour) {
    for (const auto& [name, colour] : std::initializer_list<TextCase>{
             {"Black Cartridge", "Black"},
             {"Cyan Toner", "Cyan"},
             {"Black\\ Toner", "Black"},
             {"Tri-Color Cartridge 62", "Tri-Color 62"},
             {"\u3000Magenta Toner Cartridge\t", "Magenta"},
             {"Yellow\n", "Yellow\n"},
             {"black cartridge", "black cartridge"},
             {"Black Car Cartridgetridge", "Black Cartridge"}, // one pass only
             {"", ""},
         })
        EXPECT_EQ(Rules::humanColour(name), colour) << name;
}

TEST(Supplies, EnglishList) {
    struct Case {
        std::vector<std::string> items;
        const char* joined;
    };
    for (const auto& [items, joined] : std::initializer_list<Case>{
             {{}, ""},
             {{"Black"}, "Black"},
             {{"Black", "Cyan"}, "Black and Cyan"},
             {{"Cyan", "Magenta", "Yellow"}, "Cyan, Magenta and Yellow"},
             {{"A", "B", "C", "D"}, "A, B, C and D"},
         })
        EXPECT_EQ(Rules::list(items), joined);
}

// The version is cut before blanks are trimmed. That is why " v4" becomes empty and falls back to
// "printer", while "Model v1.2 " keeps its version: the trailing blank hides it from the cut and
// is trimmed only afterwards. A cut needs a plain blank, a lower-case v and at least one digit or
// dot, and happens once, so "Model v1 v2.0" keeps "v1".
TEST(Supplies, CartridgeQueryDropsATrailingVersion) {
    for (const auto& [makeAndModel, query] : std::initializer_list<TextCase>{
             {"Brother Model 2350 v1.2.3", "Brother Model 2350 ink cartridge"},
             {"Brother Model 2350 V2", "Brother Model 2350 V2 ink cartridge"},
             {" v4", "printer ink cartridge"},
             {"", "printer ink cartridge"},
             {"\u3000\t", "printer ink cartridge"},
             {"HP Model 8010", "HP Model 8010 ink cartridge"},
             {"Model v1 v2.0", "Model v1 ink cartridge"},
             {"Model v", "Model v ink cartridge"},
             {"Model v1.2 ", "Model v1.2 ink cartridge"}, // not at the very end
             {"Modelv1.2", "Modelv1.2 ink cartridge"},
             {"Model\u3000v1", "Model\u3000v1 ink cartridge"}, // only a plain blank
             {"v1", "v1 ink cartridge"},
             {"\u2003Jet 5 v..", "Jet 5 ink cartridge"},
         })
        EXPECT_EQ(Rules::cartridgeQuery(makeAndModel), query) << makeAndModel;
}

TEST(Supplies, DetailNamesTheColoursAndTheMakersHint) {
    // Index 1 has to stay the entry that matches "Brother"; reordering Maker::all() breaks this
    // expectation and the one on borrowed markers below.
    EXPECT_EQ(Rules::supplyDetail("Brother Model 2350", {"Black"}),
              "Only Black needs changing \u2014 leave the others in, they still have ink. " +
                  Maker::all()[1].cartridgeHint);
    EXPECT_EQ(Rules::supplyDetail("Acme", {"Cyan", "Magenta"}),
              "Only Cyan and Magenta need changing \u2014 leave the others in, they still have "
              "ink." +
                  unknownMaker);
}

TEST(Supplies, LowBelowSixteenPerCent) {
    struct Case {
        std::vector<Marker> markers;
        const char* headline; // no finding when null
    };
    // The limit is exclusive: 15 is low, 16 is not, and 0 still counts as a real level. The values
    // -1, -2 and -3 are below 16 as numbers but give no finding.
    for (const auto& [markers, headline] : std::initializer_list<Case>{
             {{marker("Black Cartridge", 16)}, nullptr},
             {{marker("Black Cartridge", 15)}, "Black is nearly empty"},
             {{marker("Black Cartridge", 0)}, "Black is nearly empty"},
             {{marker("Cyan", 3), marker("Magenta", 9), marker("Yellow", 1)},
              "Cyan, Magenta and Yellow are nearly empty"},
             {{marker("Black", -1), marker("Cyan", -2), marker("Magenta", -3)}, nullptr},
             {{marker("Black", std::nullopt)}, nullptr},
             {{}, nullptr},
         }) {
        auto found = supplies(inkjet(markers));
        if (!headline) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].headline, headline);
    }
}

TEST(Supplies, FindingForSomeLowSupplies) {
    Marker black = marker("Black Cartridge", 5);
    Marker magenta = marker("Magenta Cartridge", 10);
    // Only the levels 5 and 10 are low, so only these two reach the headline, the detail and the
    // fix. The evidence still lists all five markers in their order, with a missing level and -3
    // both written as "unknown%". Marker names stay raw there, and the query loses " v3.1".
    auto found =
        supplies(inkjet({black, marker("Cyan Cartridge", 40), magenta,
                         marker("Yellow Cartridge", std::nullopt), marker("Waste Box", -3)},
                        "Acme Jet 5 v3.1"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
              (Finding{"supplies-low",
                       Severity::worthKnowing,
                       Confidence::certain,
                       Glyph::ink,
                       "Black and Magenta are nearly empty",
                       "Only Black and Magenta need changing \u2014 leave the others in, they "
                       "still have ink." +
                           unknownMaker,
                       {"Black Cartridge: 5%", "Cyan Cartridge: 40%", "Magenta Cartridge: 10%",
                        "Yellow Cartridge: unknown%", "Waste Box: unknown%"},
                       Fix::findCartridges({black, magenta}, "Acme Jet 5 ink cartridge"),
                       std::nullopt}));
}

TEST(Supplies, BorrowsMarkersFromAnotherListingButNotItsMaker) {
    // The default queue, Home, has no markers. Bare comes first and has some, so its 90% settles
    // the matter and Copy's 2% is not looked at.
    PrinterWorld world{
        .queues = {{.name = "Bare", .makeAndModel = "HP 1", .markers = {marker("Red", 90)}},
                   {.name = "Home", .isDefault = true, .makeAndModel = "Brother Model 2350"},
                   {.name = "Copy", .makeAndModel = "Generic", .markers = {marker("Black", 2)}}}};
    auto found = supplies(world);
    ASSERT_EQ(found.size(), 0u); // the first queue with markers is judged, in world order

    // With Bare gone, Copy is the first queue with markers and its 2% is reported. The hint and
    // the query still follow Home's model, because the cartridges are bought for the default
    // printer, not for "Generic".
    world.queues.erase(world.queues.begin());
    found = supplies(world);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].detail->ends_with(" " + Maker::all()[1].cartridgeHint));
    EXPECT_EQ(found[0].fix,
              Fix::findCartridges({marker("Black", 2)}, "Brother Model 2350 ink cartridge"));
    // A world without queues has no default printer to ask, and must give no finding.
    EXPECT_TRUE(supplies({}).empty());
}

} // namespace
} // namespace tonerwise
