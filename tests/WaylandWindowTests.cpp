// The real tonerwise window on Wayland: weston, nested in the harness's X
// server, which passes on the keyboard.
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaylandCompositor.h"
#include "tests/support/XServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::ChildProcess;

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether `check` comes true within `limit`.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& check) {
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms))
        if (check())
            return true;
    return check();
}

std::string maps(pid_t pid) {
    return contents("/proc/" + std::to_string(pid) + "/maps");
}

// A window drawn by Qt Quick's software renderer goes to the compositor in
// shared memory: no OpenGL driver is loaded for it. The keyboard walks and
// presses its buttons, and Ctrl+Q ends it.
TEST(WaylandWindow, OpensWithoutOpenGLAndAnswersTheKeyboard) {
    harness::XServer x;
    harness::WaylandCompositor wayland(x);
    auto folder = harness::makeTemporaryFolder("tonerwise-wayland-pages-XXXXXX");
    // The desktop's opener, noting each address it is given.
    std::ofstream(folder / "xdg-open") << "#!/bin/sh\necho \"$1\" >>\"$0.opened\"\n";
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    auto environment = wayland.environment();
    environment.set.insert(
        environment.set.end(),
        {{"TONERWISE_REPLAY", testing::sourceDirectory() + "/examples/low-ink-brother.json"},
         {"PATH", folder.string() + ":" + std::getenv("PATH")},
         // Qt's Wayland layer keeps what it got from the compositor past the
         // leak check; the offscreen window tests check ours.
         {"LSAN_OPTIONS", "detect_leaks=0"}});
    environment.unset.push_back("QT_QUICK_BACKEND");
    environment.unset.push_back("QSG_RHI_BACKEND");
    ChildProcess app({testing::tonerwiseBinary()}, environment);

    // The icons are read as the first frame is made.
    ASSERT_TRUE(within(30s, [&] { return maps(app.pid()).find("libqsvg") != std::string::npos; }))
        << app.output();
    std::this_thread::sleep_for(500ms);
    const auto loaded = maps(app.pid());
    EXPECT_NE(loaded.find("libQt6WaylandClient"), std::string::npos);
    for (const char* driver : {"libEGL_mesa", "/dri/", "libLLVM", "libGL.so"})
        EXPECT_EQ(loaded.find(driver), std::string::npos) << driver << " is loaded";

    // The first Tab reaches the one finding's button; past "Check again",
    // "Things to try anyway", "Ask a question" and "Show me what I checked",
    // Tab comes round to it again, and Space opens its page.
    const auto opened = folder / "xdg-open.opened";
    for (int i = 0; i < 6; ++i)
        wayland.type("Tab");
    wayland.type("space");
    EXPECT_TRUE(within(
        10s,
        [&] {
            return contents(opened) ==
                   "https://duckduckgo.com/?q=Brother%20Inkjet%20Model%20J4335%20ink%20cartridge\n";
        }))
        << contents(opened) << app.output();

    wayland.type("ctrl+q");
    EXPECT_EQ(app.wait(), 0) << app.output();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tonerwise
