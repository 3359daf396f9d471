#include "desktop/Workspace.h"
#include "desktop/tests/DesktopTools.h"
#include "tests/support/Heartbeat.h"

#include <QCoroTask>
#include <chrono>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using testing::OpenerEnd;

// Opened from the interface thread, as the support request and the on-device
// assistant's "Show me how" do: the thread goes on while xdg-open answers, or
// until its limit when it never does.
TEST(Workspace, TheInterfaceThreadGoesOnWhileTheOpenerAnswers) {
    constexpr auto limit = std::chrono::seconds(2);
    for (OpenerEnd end : testing::everyOpenerEnd) {
        testing::DesktopTools tools;
        testing::putOpener(tools, end);
        testing::Heartbeat heartbeat;
        auto opening = QCoro::waitFor(Workspace::open("https://example.org/a?b=c", limit));
        EXPECT_LT(heartbeat.longestStall(), std::chrono::milliseconds(250)) << name(end);
        switch (end) {
        case OpenerEnd::opens:
            EXPECT_EQ(opening, Workspace::Opening(Workspace::Opened{}));
            EXPECT_EQ(testing::openedBy(tools), "https://example.org/a?b=c");
            break;
        case OpenerEnd::exits3:
        case OpenerEnd::exits4:
            EXPECT_EQ(opening, Workspace::Opening(Workspace::Unopened{
                                   end == OpenerEnd::exits3 ? "xdg-open ended with status 3"
                                                            : "xdg-open ended with status 4"}));
            break;
        case OpenerEnd::neverReturns:
            EXPECT_EQ(opening, Workspace::Opening(
                                   Workspace::Unopened{"xdg-open did not answer within 2 s"}));
            break;
        }
    }
}

// No xdg-open at all is an address not opened, said at once.
TEST(Workspace, WithoutXdgOpenNothingOpens) {
    testing::DesktopTools tools(true);
    auto started = std::chrono::steady_clock::now();
    auto opening = QCoro::waitFor(Workspace::open("https://example.org/"));
    ASSERT_TRUE(std::holds_alternative<Workspace::Unopened>(opening));
    EXPECT_EQ(std::get<Workspace::Unopened>(opening).reason,
              "xdg-open did not start: there is none on this computer");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

} // namespace
} // namespace tonerwise
