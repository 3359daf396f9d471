/*
 * Checks how queues sharing one device URI are reported as a single printer listed more than once.
 * One listing of the group is kept and another is named as the duplicate; which of them is the
 * default then decides severity, wording and fix. Later tests cover larger groups, the order of
 * the findings and the listings that must not be grouped.
 */
#include "rules/DuplicateListings.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::duplicateListings;

const char* const good = "Brother HL-L2350DW series";
const char* const generic = "Generic PCL Laser";
const std::string twice = "It's one printer, written down twice by mistake. ";

// The default address puts listings into one group unless a test passes another. The display name
// is built from the name, so "Copy" appears in the expected fixes as "Copy Printer".
Queue listing(std::string name, std::string makeAndModel, bool isDefault = false,
              std::string deviceURI = "ipp://printer.local/ipp/print") {
    return {.name = name,
            .displayName = name + " Printer",
            .isDefault = isDefault,
            .deviceURI = std::move(deviceURI),
            .makeAndModel = std::move(makeAndModel)};
}

// A listing with its proper driver is kept over a generic one, whichever is the default. When both
// are generic the default is kept, and without a default the first: so "Second" is the duplicate
// in the fourth case, but "First" in the fifth. A duplicate in use is blocking and is cured by
// switching the default; otherwise the fix deletes it.
TEST(DuplicateListings, PicksTheVariantByWhichListingIsTheDefault) {
    struct Case {
        const char* name;
        std::vector<Queue> queues;
        Severity severity;
        const char* id;
        std::string detail;
        Fix fix;
    };
    const std::initializer_list<Case> cases{
        {"good is the default",
         {listing("Good", good, true), listing("Copy", generic)},
         Severity::degrading,
         "duplicate-Copy",
         twice + "The one you're printing to is correct; the duplicate is set up wrong and would "
                 "print badly.",
         Fix::deleteQueue("Copy", "Copy Printer")},
        {"the duplicate is the default",
         {listing("Good", good), listing("Copy", generic, true)},
         Severity::blocking,
         "duplicate-Copy",
         twice + "The one being used is the duplicate \u2014 that's why printing comes out wrong.",
         Fix::makeDefault("Good", "Good Printer")},
        {"another printer is the default",
         {listing("Copy", generic), listing("Good", good),
          listing("Elsewhere", good, true, "usb://Other")},
         Severity::worthKnowing,
         "duplicate-Copy",
         twice + "Neither is the printer you're currently printing to, so it isn't causing you "
                 "trouble today.",
         Fix::deleteQueue("Copy", "Copy Printer")},
        {"both generic, neither default",
         {listing("First", generic), listing("Second", "Local Raw Printer")},
         Severity::worthKnowing,
         "duplicate-Second",
         twice + "Neither is the printer you're currently printing to, so it isn't causing you "
                 "trouble today.",
         Fix::deleteQueue("Second", "Second Printer")},
        {"both generic, the second default",
         {listing("First", generic), listing("Second", generic, true)},
         Severity::degrading,
         "duplicate-First",
         twice + "The one you're printing to is correct; the duplicate is set up wrong and would "
                 "print badly.",
         Fix::deleteQueue("First", "First Printer")},
    };
    for (const Case& c : cases) {
        auto found = duplicateListings({.queues = c.queues});
        // Must stop the test on failure, since the lines below read found[0].
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].id, c.id) << c.name;
        EXPECT_EQ(found[0].severity, c.severity) << c.name;
        EXPECT_EQ(found[0].confidence, Confidence::certain);
        EXPECT_EQ(found[0].glyph, Glyph::printer);
        EXPECT_EQ(found[0].headline, "This printer is listed twice");
        EXPECT_EQ(found[0].detail, c.detail) << c.name;
        EXPECT_EQ(found[0].fix, c.fix) << c.name;
        EXPECT_EQ(found[0].alsoFix, std::nullopt);
    }
}

TEST(DuplicateListings, OneFindingPerGroupListingEveryQueue) {
    // B is kept as the one with a proper driver, so A, the first of the other two, gives the id. C
    // gets no finding of its own but still appears in the evidence, which follows queue order and
    // marks the default.
    PrinterWorld world{
        .queues = {listing("A", generic), listing("B", good, true), listing("C", "HP Raw Queue")}};
    auto found = duplicateListings(world);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "duplicate-A");
    EXPECT_EQ(found[0].evidence,
              (std::vector<std::string>{
                  "both device-uri: ipp://printer.local/ipp/print", "A: Generic PCL Laser",
                  "B: Brother HL-L2350DW series [default]", "C: HP Raw Queue"}));
}

TEST(DuplicateListings, GroupsByExactAddressInAddressOrder) {
    PrinterWorld world{
        .queues = {listing("U1", good, false, "usb://B"), listing("I1", good, false, "ipp://A"),
                   listing("Lone", good, false, "ipp://a"),
                   listing("U2", generic, false, "usb://B"),
                   listing("I2", generic, false, "ipp://A"), listing("Blank1", good, false, ""),
                   listing("Blank2", generic, true, "")}};
    auto found = duplicateListings(world);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, "duplicate-I2");
    EXPECT_EQ(found[1].id, "duplicate-U2");
}

TEST(DuplicateListings, SameNameTwiceIsNotADuplicate) {
    // A fix refers to its queue by name, which could not tell these two apart.
    PrinterWorld world{.queues = {listing("Same", good), listing("Same", generic)}};
    EXPECT_TRUE(duplicateListings(world).empty());
}

} // namespace
} // namespace tonerwise
