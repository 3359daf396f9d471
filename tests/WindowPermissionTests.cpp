// The real window under an account the print service refuses: its fix goes
// through the real cups-pk-helper, the real polkitd asks the test's agent, and
// the window says what came of it.
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/PolkitServices.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XServer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AgentAnswer;
using harness::ChildProcess;
using harness::Environment;
using harness::PolkitRule;
using harness::PolkitServices;
using harness::XServer;

const std::string windowSays = testing::sourceDirectory() + "/tests/support/window-says";

// As nobody, with a session bus of its own and the accessibility bus started
// on it: the window, its PID on a line "window PID", then the reader waiting
// for `text` in the window. Stopping the shell, or the test dying (the parent-
// death signal), ends the window, the reader and both buses with it: the
// shell waits in `wait`, which a signal interrupts.
std::vector<std::string> windowAsNobody(const std::string& text) {
    const char* script = "trap 'kill $reader $app $bus 2>/dev/null' EXIT\n"
                         "trap 'exit 143' TERM\n"
                         "started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) "
                         "|| exit 3\n"
                         "export DBUS_SESSION_BUS_ADDRESS=$(echo \"$started\" | sed -n 1p)\n"
                         "bus=$(echo \"$started\" | sed -n 2p)\n"
                         "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                         "org.a11y.Bus.GetAddress >/dev/null || exit 3\n"
                         "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" &\n"
                         "app=$!\n"
                         "echo \"window $app\"\n"
                         "\"$1\" $app \"$2\" 90 &\n"
                         "reader=$!\n"
                         "wait $reader\n"
                         "wait $app\n";
    return {"setpriv",
            "--pdeathsig=TERM",
            "--reuid=nobody",
            "--regid=nogroup",
            "--clear-groups",
            "--",
            "sh",
            "-c",
            script,
            testing::tonerwiseBinary(),
            windowSays,
            text};
}

pid_t windowPid(ChildProcess& app) {
    if (!app.waitForText("window ", 30s) || !app.waitForText("\n", 5s))
        return -1;
    auto at = app.output().find("window ");
    return std::stoi(app.output().substr(at + 7));
}

TEST(WindowPermission, StartPrintingAgainAsksForThePasswordAndSaysWhatCameOfIt) {
    struct Case {
        const char* name;
        AgentAnswer answer;
        const char* said;
        const char* lpstatSays;
    } cases[] = {
        {"the password given", AgentAnswer::yes, "Printing has started again.", "enabled"},
        {"the question dismissed", AgentAnswer::cancel, "Nothing was changed.", "disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::CupsServer cups({{.name = "Office", .stopped = true, .isDefault = true}});
        PolkitServices polkit(cups, PolkitRule::ask);
        harness::AvahiNetwork network;
        XServer x;
        auto home = harness::makeTemporaryFolder("tonerwise-nobody-XXXXXX");
        std::filesystem::permissions(home, std::filesystem::perms::all);
        Environment environment = x.environment();
        for (const auto& part : {cups.environment(), polkit.environment()})
            environment.set.insert(environment.set.end(), part.set.begin(), part.set.end());
        environment.set.push_back({"HOME", home.string()});
        environment.set.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
        environment.unset.push_back("TONERWISE_REPLAY");
        environment.unset.push_back("DBUS_SESSION_BUS_ADDRESS");
        environment.unset.push_back("AT_SPI_BUS_ADDRESS");

        ChildProcess app(network.inside(windowAsNobody(c.said)), environment);
        pid_t pid = windowPid(app);
        ASSERT_GT(pid, 0) << app.output();
        // A sanitized window with its accessibility bridge on a busy machine.
        auto window = x.waitForWindow("Tonerwise", 60s);
        ASSERT_TRUE(window) << app.output();
        auto& agent = polkit.agentFor(pid, c.answer);

        // The check browses for four seconds; then the first control, the
        // paused queue's "Start printing again", is pressed by the keyboard.
        std::this_thread::sleep_for(8s);
        x.type(*window, 600, 780, "Tab");
        x.type(*window, 600, 780, "space");
        EXPECT_TRUE(app.waitForText(std::string("shown: ") + c.said, 90s)) << app.output();
        EXPECT_TRUE(agent.waitForText("asked org.opensuse.cupspkhelper.mechanism.", 5s))
            << agent.output();
        auto lpstat = harness::runToEnd({"lpstat", "-p", "Office"}, cups.environment()).output;
        EXPECT_NE(lpstat.find(c.lpstatSays), std::string::npos) << lpstat;
        app.stop();
        std::filesystem::remove_all(home);
    }
}

} // namespace
} // namespace tonerwise
