#include "desktop/Fixes.h"
#include "desktop/KeptDriver.h"
#include "desktop/Workspace.h"
#include "desktop/tests/ToolRecorder.h"
#include "tests/support/OutcomePrinting.h"

#include <gtest/gtest.h>

namespace tonerwise::Fixes {
namespace {

using testing::Call;

// A queue whose driver stopped one page, with two more held back.
PrinterWorld recording() {
    Queue office{.name = "Office",
                 .displayName = "Office Laser",
                 .deviceURI = "ipp://192.0.2.7/ipp/print",
                 .makeAndModel = "HP LaserJet Model 404, hpcups 3.22.10",
                 .heldJobs = 2,
                 .failedJobs = 1};
    Queue cable{.name = "Cable",
                .deviceURI = "usb://Maker/Model?serial=1",
                .makeAndModel = "Maker Model, driver 1.0"};
    return {.queues = {office, cable}};
}

// Replayed, the fixes that look before they act see the recording's queues
// and jobs: the tools they would start are the ones the recording calls for.
TEST(RecordedContext, FixesActOnTheRecordingsQueuesAndJobs) {
    struct Case {
        Fix fix;
        std::vector<Call> calls;
        Outcome outcome;
    };
    const std::string driverless = "It's set up again. I'll send your waiting pages now.";
    for (const auto& [fix, calls, outcome] : std::initializer_list<Case>{
             {Fix::releaseJobs("Office"),
              {{"/usr/bin/lp", {"-i", "1", "-H", "resume"}},
               {"/usr/bin/lp", {"-i", "2", "-H", "resume"}}},
              Outcome::success("It's printing now.")},
             {Fix::setUpDriverless("Office"),
              {{"/usr/sbin/lpadmin", {"-p", "Office", "-m", "everywhere", "-E"}},
               {"/usr/bin/lp", {"-i", "3", "-H", "restart"}},
               {"/usr/bin/lp", {"-i", "1", "-H", "resume"}},
               {"/usr/bin/lp", {"-i", "2", "-H", "resume"}}},
              Outcome::success(driverless, Fix::restoreDriver("Office", KeptDriver::folder() +
                                                                            "/recorded.ppd"))},
             {Fix::setUpPrinter("Office", "ipp://192.0.2.9/ipp/print"),
              {{"/usr/sbin/lpadmin",
                {"-p", "Office_2", "-E", "-v", "ipp://192.0.2.9/ipp/print", "-m", "everywhere"}},
               {"/usr/sbin/lpadmin", {"-d", "Office_2"}}},
              Outcome::success("It's set up. Try printing again.")},
         }) {
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        testing::ToolRecorder tools;
        EXPECT_EQ(apply(fix, tools.answering(recorded(recording()))), outcome) << fix.label();
        EXPECT_EQ(tools.calls, calls) << fix.label();
        EXPECT_EQ(opened, std::vector<std::string>{}) << fix.label();
        Workspace::setOpener({});
    }
}

// A printer on a cable has no address to ask: as on this computer, the fix
// looks for its driver instead, and starts no tool.
TEST(RecordedContext, APrinterWithoutANetworkAddressGetsADriverSearch) {
    std::vector<std::string> opened;
    Workspace::setOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    testing::ToolRecorder tools;
    auto outcome = apply(Fix::setUpDriverless("Cable"), tools.answering(recorded(recording())));
    Workspace::setOpener({});
    EXPECT_TRUE(outcome.is<Outcome::Success>());
    EXPECT_TRUE(tools.calls.empty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front().starts_with("https://duckduckgo.com/?q=")) << opened.front();
}

} // namespace
} // namespace tonerwise::Fixes
