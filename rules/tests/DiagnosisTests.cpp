#include "rules/Diagnosis.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

Finding finding(std::string id, Severity severity) {
    return {std::move(id), severity, Confidence::certain, Glyph::queue, "Headline",
            std::nullopt,  {},       std::nullopt,        std::nullopt};
}

TEST(Diagnosis, BlockingFindingForcesCannotPrint) {
    Diagnosis diagnosis(Status{"Office Laser", "Office", true, "Your printer is working.", "Fine."},
                        finding("paused", Severity::blocking),
                        {finding("b", Severity::degrading), finding("a", Severity::degrading)});
    EXPECT_EQ(diagnosis.status(), (Status{"Office Laser", "Office", false,
                                          "Something is stopping your printing.", ""}));
    EXPECT_EQ(ids(diagnosis.all()), (std::vector<std::string>{"paused", "b", "a"}));
    EXPECT_FALSE(diagnosis.isEmpty());
    EXPECT_EQ(finding("x", Severity::blocking).spoken(), "Headline ");
}

TEST(Fix, LabelsAndWhatThrowsSomethingAway) {
    EXPECT_EQ(Fix::findDriver(std::nullopt, "q").label(), "Find the right software");
    EXPECT_EQ(Fix::findDriver(Maker{.name = "Acme"}, "q").label(),
              "Get the right software from Acme");
    for (const Fix& fix :
         {Fix::resumeQueue("q"), Fix::makeDefault("q", "Q"), Fix::findCartridges({}, "q"),
          Fix::findDriver(std::nullopt, "q"), Fix::printTestPage("q"), Fix::guidance("add-printer"),
          Fix::lookAgain(), Fix::openSoftwareUpdate(), Fix::allowLocalNetwork(),
          Fix::acceptJobs("q"), Fix::setUpDriverless("q"), Fix::releaseJobs("q")}) {
        EXPECT_FALSE(fix.isDestructive()) << fix.label();
        EXPECT_EQ(fix.reassurance(), std::nullopt) << fix.label();
    }
    EXPECT_EQ(Fix::acceptJobs("q").label(), "Accept printing again");
    EXPECT_EQ(Fix::setUpDriverless("q").label(), "Set it up again without extra software");
    EXPECT_EQ(Fix::releaseJobs("q").label(), "Let it print");
    EXPECT_TRUE(Fix::cancelJobs("q").isDestructive());
    EXPECT_TRUE(Fix::deleteQueue("q", "Q").isDestructive());
    EXPECT_TRUE(Fix::deleteQueue("q", "Q").reassurance()->starts_with("Nothing happens"));
}

} // namespace
} // namespace tonerwise
