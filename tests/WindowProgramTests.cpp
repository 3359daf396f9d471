// The real tonerwise window on a real (virtual) X server.
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// The live window on X, over a private print service and network.
Environment live(const XServer& x, const harness::CupsServer& cups,
                 const harness::AvahiNetwork& network) {
    Environment environment = onX(x);
    for (const auto& part : {cups.environment(), network.environment()})
        environment.set.insert(environment.set.end(), part.set.begin(), part.set.end());
    environment.unset.push_back("TONERWISE_REPLAY");
    return environment;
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
    ChildProcess app(network.inside({testing::tonerwiseBinary()}), live(x, cups, network));

    auto window = x.waitForWindow("Tonerwise", 30s);
    ASSERT_TRUE(window) << app.output();
    auto pressed = std::chrono::steady_clock::now();
    x.type(*window, 600, 780, "ctrl+q");
    EXPECT_EQ(app.wait(), 0) << app.output();
    // Well under the browse's four seconds, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 2500ms);
}

// A local language-model server that takes connections and never answers.
class SilentServer {
  public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the silent server cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
    // Whether a connection waits to be taken.
    bool wasCalled() const {
        pollfd waiting{.fd = fd_, .events = POLLIN, .revents = 0};
        return poll(&waiting, 1, 0) == 1;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Ctrl+Q ends the window at once while it waits: for a local server that
// never answers (just after "Ask a question" shows the assistants), and for a
// desktop that takes its time to say whether it has a mail program.
TEST(Window, QuittingWhileItWaitsForTheAssistantsOrTheMailProgramEndsAtOnce) {
    auto folder = harness::makeTemporaryFolder("tonerwise-waits-XXXXXX");
    SilentServer server;
    std::ofstream(folder / "tonerwise-info.json")
        << R"({"TonerwiseLocalModelURL":")" << server.url() << R"("})";
    std::ofstream(folder / "xdg-mime") << "#!/bin/sh\necho $$ >\"$0.asked\"\nexec sleep 3\n";
    std::filesystem::permissions(folder / "xdg-mime", std::filesystem::perms::owner_all);
    // Where the window's buttons are at 640 × 800 (as in the pictures).
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks; // before the one with Ctrl+Q
        std::pair<int, int> last;
    };
    const std::pair<int, int> askAQuestion{368, 248}, sendForHelp{107, 705};
    for (const auto& c : std::vector<Case>{
             {"the local server's answer", {}, askAQuestion},
             {"the mail program's answer", {askAQuestion}, sendForHelp},
         }) {
        XServer x;
        ChildProcess app(
            {testing::tonerwiseBinary()},
            with(onX(x), {{"TONERWISE_REPLAY", example("all-fine")},
                          {"TONERWISE_INFO", (folder / "tonerwise-info.json").string()},
                          {"PATH", folder.string() + ":" + std::getenv("PATH")}}));
        auto window = x.waitForWindow("Tonerwise", 30s);
        ASSERT_TRUE(window) << app.output();
        for (auto [atX, atY] : c.clicks) {
            x.type(*window, atX, atY, "shift");
            std::this_thread::sleep_for(1s);
        }
        auto pressed = std::chrono::steady_clock::now();
        x.type(*window, c.last.first, c.last.second, "ctrl+q");
        EXPECT_EQ(app.wait(), 0) << c.what << ": " << app.output();
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1500ms) << c.what;
    }
    // Both waits did happen.
    EXPECT_TRUE(server.wasCalled());
    pid_t asked = 0;
    std::ifstream(folder / "xdg-mime.asked") >> asked;
    EXPECT_GT(asked, 0);
    // The desktop's answer the window no longer waits for ends with the test.
    if (asked > 0)
        kill(asked, SIGKILL);
    std::filesystem::remove_all(folder);
}

// Whether a process runs `tool` with its arguments against `cups` (other
// tests may run the same tool at the same time), as /proc shows it.
bool running(const std::vector<std::string>& tool, const harness::CupsServer& cups) {
    std::string wanted;
    for (const auto& part : tool)
        wanted += part + '\0';
    const std::string server = "CUPS_SERVER=" + cups.socket().string() + '\0';
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream commandLine(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(commandLine)), {});
        if (line != wanted)
            continue;
        std::ifstream environment(entry.path() / "environ");
        std::string entries((std::istreambuf_iterator<char>(environment)), {});
        if (entries.find(server) != std::string::npos)
            return true;
    }
    return false;
}

// A fix waits on a print service that stopped answering: the window still
// quits at once.
TEST(Window, QuittingWhileAFixWaitsForTheToolEndsAtOnce) {
    harness::CupsServer cups({{.name = "Office", .stopped = true, .isDefault = true}});
    harness::AvahiNetwork network;
    XServer x;
    ChildProcess app(network.inside({testing::tonerwiseBinary()}), live(x, cups, network));
    auto window = x.waitForWindow("Tonerwise", 30s);
    ASSERT_TRUE(window) << app.output();

    // The check browses for four seconds; then the first control, the paused
    // queue's fix, is pressed by the keyboard against a frozen server.
    std::this_thread::sleep_for(8s);
    ASSERT_EQ(::kill(cups.pid(), SIGSTOP), 0);
    auto thaw = [&] { ::kill(cups.pid(), SIGCONT); };
    x.type(*window, 600, 780, "Tab");
    x.type(*window, 600, 780, "space");
    bool started = false;
    for (int tries = 0; tries < 100 && !started; ++tries) {
        started = running({"cupsenable", "Office"}, cups);
        std::this_thread::sleep_for(100ms);
    }
    if (!started)
        thaw();
    ASSERT_TRUE(started) << app.output();

    auto pressed = std::chrono::steady_clock::now();
    x.type(*window, 600, 780, "ctrl+q");
    int status = app.wait();
    auto took = std::chrono::steady_clock::now() - pressed;
    // The tool went with the window, the print service still frozen.
    bool toolLeft = true;
    for (int tries = 0; tries < 30 && toolLeft; ++tries) {
        toolLeft = running({"cupsenable", "Office"}, cups);
        std::this_thread::sleep_for(100ms);
    }
    thaw();
    EXPECT_EQ(status, 0) << app.output();
    // The click before the keys takes 300 ms of it; room for a busy machine.
    EXPECT_LT(took, 2500ms);
    EXPECT_FALSE(toolLeft);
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
             {"a Wayland display nobody serves",
              {.set = {{"WAYLAND_DISPLAY", "tonerwise-nobody-0"},
                       {"XDG_RUNTIME_DIR", "/nonexistent/tonerwise-runtime"},
                       {"QT_QPA_PLATFORM", "wayland"}},
              .unset = {"DISPLAY"}}},
         }) {
        auto result = testing::runProgram(
            testing::tonerwiseBinary(),
            {.environment = with(environment, {{"TONERWISE_REPLAY", example("vpn")}})});
        EXPECT_TRUE(result.exited(1)) << what << ": " << testing::describe(result);
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(result.err, noDisplayLine) << what;
    }
}

// A Wayland session without Qt's Wayland plugin has a display: the line says
// what is missing instead.
TEST(Window, AMissingPlatformPluginIsNamed) {
    auto result =
        testing::runProgram(testing::tonerwiseBinary(),
                            {.environment = {.set = {{"TONERWISE_REPLAY", example("vpn")},
                                                     {"WAYLAND_DISPLAY", "tonerwise-nobody-0"},
                                                     {"QT_QPA_PLATFORM", "tonerwise-missing;xcb"}},
                                             .unset = {"DISPLAY"}}});
    EXPECT_TRUE(result.exited(1)) << testing::describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "the window can't open: Qt has no \"tonerwise-missing\" platform plugin "
                          "here (Wayland's comes in the package qt6-wayland); the headless modes "
                          "need none: --check, --dump [--offline], --replay FILE\n");
}

// The line about the display comes from the window's library: the program
// found it, installed as in the build tree.
TEST(Window, TheInstalledProgramFindsItsLibraries) {
    auto prefix = harness::makeTemporaryFolder("tonerwise-install-XXXXXX");
    auto installed =
        harness::runToEnd({"cmake", "--install", TONERWISE_BUILD_DIR, "--prefix", prefix.string()});
    auto result = testing::runProgram(
        (prefix / "bin/tonerwise").string(),
        {.environment = {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}});
    // And the live modes' library: a recording, with no print service to ask.
    auto dump = testing::runProgram(
        (prefix / "bin/tonerwise").string(),
        {.arguments = {"--dump", "--offline"},
         .environment = {.set = {{"CUPS_SERVER", "/nonexistent/tonerwise/cups.sock"}}}});
    std::filesystem::remove_all(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(result.exited(1)) << testing::describe(result);
    EXPECT_EQ(result.err, noDisplayLine);
    EXPECT_TRUE(dump.exited(0)) << testing::describe(dump);
    EXPECT_TRUE(dump.out.starts_with("{")) << dump.out;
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
