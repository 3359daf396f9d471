// The real tonerwise window on a real (virtual) X server.
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::ChildProcess;
using harness::Environment;
using harness::XServer;

constexpr const char* noDisplayLine = "no display to open the window on; the headless modes "
                                      "need none: --check, --dump [--offline], --replay FILE\n";

Environment with(Environment environment, std::vector<std::pair<std::string, std::string>> set) {
    environment.set.insert(environment.set.end(), set.begin(), set.end());
    return environment;
}

// On X, Qt's platform code keeps what it got from D-Bus through a library it
// unloads before the leak check, so no suppression can name it: in a
// sanitized build the window on X is checked for everything but leaks (the
// offscreen window tests check ours).
Environment onX(const XServer& x) {
    return with(x.environment(), {{"LSAN_OPTIONS", "detect_leaks=0"}});
}

std::string example(const std::string& name) {
    return testing::sourceDirectory() + "/examples/" + name + ".json";
}

TEST(Window, OpensOneWindowOf640By800ThatCtrlQAndCtrlWEnd) {
    for (const char* keys : {"ctrl+q", "ctrl+w"}) {
        XServer x;
        ChildProcess app({testing::tonerwiseBinary()},
                         with(onX(x), {{"TONERWISE_REPLAY", example("paper-jam")}}));
        auto window = x.waitForWindow("Tonerwise", 30s);
        ASSERT_TRUE(window) << app.output();
        EXPECT_EQ(window->width, 640);
        EXPECT_EQ(window->height, 800);
        EXPECT_EQ(x.countWindows("Tonerwise"), 1);
        // Away from every button: the lower right corner is empty.
        x.type(*window, 600, 780, keys);
        EXPECT_EQ(app.wait(), 0) << keys << ": " << app.output();
    }
}

// A live check browses the (private) network for four seconds; quitting in
// the middle of it does not wait for the browse.
TEST(Window, QuittingWhileACheckRunsEndsAtOnce) {
    harness::CupsServer cups({{.name = "Office",
                               .deviceURI = "dnssd://Office._ipp._tcp.local./?uuid=1",
                               .isDefault = true}});
    harness::AvahiNetwork network;
    XServer x;
    Environment environment = onX(x);
    for (const auto& part : {cups.environment(), network.environment()})
        environment.set.insert(environment.set.end(), part.set.begin(), part.set.end());
    environment.unset.push_back("TONERWISE_REPLAY");
    ChildProcess app(network.inside({testing::tonerwiseBinary()}), environment);

    auto window = x.waitForWindow("Tonerwise", 30s);
    ASSERT_TRUE(window) << app.output();
    auto pressed = std::chrono::steady_clock::now();
    x.type(*window, 600, 780, "ctrl+q");
    EXPECT_EQ(app.wait(), 0) << app.output();
    // Well under the browse's four seconds, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 2500ms);
}

TEST(Window, WithoutADisplayIsOneLineAndStatusOne) {
    struct Case {
        const char* what;
        Environment environment;
    };
    for (const auto& [what, environment] : std::vector<Case>{
             {"no display named", {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}},
             {"a display nobody serves",
              {.set = {{"DISPLAY", ":4711"}}, .unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}},
         }) {
        auto result = testing::runProgram(
            testing::tonerwiseBinary(),
            {.environment = with(environment, {{"TONERWISE_REPLAY", example("vpn")}})});
        EXPECT_TRUE(result.exited(1)) << what << ": " << testing::describe(result);
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(result.err, noDisplayLine) << what;
    }
}

// The line about the display comes from the window's library: the program
// found it, installed as in the build tree.
TEST(Window, TheInstalledProgramFindsItsWindowLibrary) {
    auto prefix = harness::makeTemporaryFolder("tonerwise-install-XXXXXX");
    auto installed =
        harness::runToEnd({"cmake", "--install", TONERWISE_BUILD_DIR, "--prefix", prefix.string()});
    auto result = testing::runProgram(
        (prefix / "bin/tonerwise").string(),
        {.environment = {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}});
    std::filesystem::remove_all(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(result.exited(1)) << testing::describe(result);
    EXPECT_EQ(result.err, noDisplayLine);
}

TEST(Window, AReplayThatIsNotARecordingStopsBeforeAnyWindow) {
    // The same lines as --replay's.
    auto folder = harness::makeTemporaryFolder("tonerwise-replay-XXXXXX");
    auto notARecording = (folder / "world.json").string();
    std::ofstream(notARecording) << "{}";
    struct Case {
        std::string path;
        std::string line;
    };
    for (const auto& [path, line] : std::vector<Case>{
             {"/nonexistent/world.json", "can't read /nonexistent/world.json\n"},
             {notARecording, "not a Tonerwise recording: queues: required key is missing\n"},
         }) {
        auto result =
            testing::runProgram(testing::tonerwiseBinary(),
                                {.environment = {.set = {{"TONERWISE_REPLAY", path},
                                                         {"QT_QPA_PLATFORM", "offscreen"}}}});
        EXPECT_TRUE(result.exited(1)) << path << ": " << testing::describe(result);
        EXPECT_EQ(result.out, "") << path;
        EXPECT_EQ(result.err, line) << path;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tonerwise
