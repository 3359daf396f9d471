#include "desktop/MailPrograms.h"
#include "desktop/tests/DesktopTools.h"
#include "tests/support/Heartbeat.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using testing::DesktopTools;

// The stand-in for xdg-mime with `script`; none at all when it is empty.
void putMime(const DesktopTools& tools, const QByteArray& script) {
    if (!script.isEmpty())
        tools.put("xdg-mime", script);
}

TEST(MailPrograms, AvailableOnlyWhenTheDesktopNamesAHandler) {
    struct Case {
        const char* name;
        QByteArray script; // empty: no xdg-mime at all
        bool available;
    };
    std::vector<Case> cases{
        {"handler named",
         "[ \"$*\" = 'query default x-scheme-handler/mailto' ] && echo thunderbird.desktop\n",
         true},
        {"nothing named", "exit 0\n", false},
        {"query fails", "echo thunderbird.desktop; exit 1\n", false},
        {"no xdg-mime", "", false},
    };
    for (const auto& c : cases) {
        DesktopTools tools(c.script.isEmpty());
        putMime(tools, c.script);
        EXPECT_EQ(QCoro::waitFor(MailPrograms::available()), c.available) << c.name;
    }
}

// The desktop may take seconds to answer, or never answer: the thread that
// asks goes on meanwhile, and silence counts as no mail program.
TEST(MailPrograms, ASlowDesktopHoldsNothingUp) {
    struct Case {
        const char* name;
        QByteArray script;
        bool available;
    };
    std::vector<Case> cases{
        {"answers after a second", "sleep 1; echo thunderbird.desktop\n", true},
        {"never answers", "exec sleep 60\n", false},
    };
    for (const auto& c : cases) {
        DesktopTools tools;
        putMime(tools, c.script);
        testing::Heartbeat heartbeat;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(QCoro::waitFor(MailPrograms::available()), c.available) << c.name;
        EXPECT_LT(heartbeat.longestStall(), std::chrono::milliseconds(100)) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  MailPrograms::answerTimeout + std::chrono::seconds(2))
            << c.name;
    }
}

} // namespace
} // namespace tonerwise
