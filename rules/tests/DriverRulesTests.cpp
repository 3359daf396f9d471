#include "rules/GenericDrivers.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::families::genericDrivers;

// The part of the detail that is the same for known and unknown makers; each test adds its own
// ending.
const std::string standIn =
    "Your computer is using a general-purpose stand-in instead of the software made for this "
    "model, so pages come out wrong. Try Software Update first \u2014 your system supplies the "
    "software for most printers, and if it has yours it will install it for you.";

TEST(GenericDrivers, RecognisesStandIns) {
    struct Case {
        const char* makeAndModel;
        bool generic;
    };
    // "generic" counts anywhere and in any letter case, even after a byte that is not valid UTF-8.
    // "Raw Queue" counts after a maker's name. The leading space in one row shows that the text is
    // not trimmed before its start is compared.
    for (auto [makeAndModel, generic] : std::initializer_list<Case>{
             {"Generic PostScript Printer", true},
             {"Local Raw Printer", true},
             {"HP Raw Queue", true},
             {"BROTHER GENERIC LASER", true},
             {"\xFF"
              "generic",
              true},
             {"HP Model 401", false},
             {"My local raw printer", false}, // "local raw" only counts at the start
             {" Local Raw Printer", false},
             {"", false},
         })
        EXPECT_EQ(Rules::isGenericDriver(makeAndModel), generic) << makeAndModel;
}

TEST(GenericDrivers, DefaultQueueWithAKnownMaker) {
    PrinterWorld world{
        .queues = {{.name = "Home", .isDefault = true, .makeAndModel = "Brother Generic Laser"}}};
    auto found = genericDrivers(world);
    ASSERT_EQ(found.size(), 1u);
    // Maker::all()[1] has to be Brother, so reordering the makers breaks this test.
    EXPECT_EQ(found[0],
              (Finding{"generic-driver-Home",
                       Severity::degrading,
                       Confidence::certain,
                       Glyph::software,
                       "The wrong printer software is installed",
                       standIn + " If that doesn't have it, Brother have it on their own support "
                                 "site, and the button below opens it.",
                       {"Home: printer-make-and-model = Brother Generic Laser"},
                       Fix::openSoftwareUpdate(),
                       Fix::findDriver(Maker::all()[1], "Brother printer driver Linux")}));
}

TEST(GenericDrivers, DefaultQueueWithAnUnknownMaker) {
    // "Generic PostScript" contains no maker's name, so the query starts at "printer driver" and
    // the fix carries no maker.
    PrinterWorld world{
        .queues = {{.name = "Home", .isDefault = true, .makeAndModel = "Generic PostScript"}}};
    auto found = genericDrivers(world);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].detail, standIn + " If that doesn't have it, the firm that made the printer "
                                         "will have it on their support site.");
    EXPECT_EQ(found[0].alsoFix, Fix::findDriver(std::nullopt, "printer driver Linux"));
}

TEST(GenericDrivers, OnlyQueuesFlaggedDefault) {
    PrinterWorld unflagged{.queues = {{.name = "A", .makeAndModel = "Generic PCL"},
                                      {.name = "B", .makeAndModel = "Local Raw Printer"}}};
    EXPECT_TRUE(genericDrivers(unflagged).empty()); // even though A is the default queue

    // B is generic but not flagged, and D is flagged but not generic. A and C remain, in queue
    // order, which shows that several flagged queues each get a finding.
    PrinterWorld twoFlagged{.queues = {{.name = "A", .isDefault = true, .makeAndModel = "Generic"},
                                       {.name = "B", .makeAndModel = "Generic"},
                                       {.name = "C", .isDefault = true, .makeAndModel = "Generic"},
                                       {.name = "D", .isDefault = true, .makeAndModel = "HP 1"}}};
    auto found = genericDrivers(twoFlagged);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, "generic-driver-A");
    EXPECT_EQ(found[1].id, "generic-driver-C");
}

TEST(GenericDrivers, QueryNamesTheMakerOnly) {
    // The model number and version are left out of the query. A name that is not among the known
    // makers is left out as well, as the second line shows.
    EXPECT_EQ(Rules::driverQuery("HP Model 8010 v2"), "HP printer driver Linux");
    EXPECT_EQ(Rules::driverQuery("Kyocera Model 2040"), "printer driver Linux");
}

} // namespace
} // namespace tonerwise
