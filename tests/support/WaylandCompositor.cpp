#include "WaylandCompositor.h"

#include "TemporaryFolder.h"

#include <stdexcept>
#include <thread>

namespace tonerwise::harness {

namespace {
constexpr const char* socket = "wayland-tonerwise";
constexpr const char* outputTitle = "Weston Compositor - screen0";
} // namespace

WaylandCompositor::WaylandCompositor(const XServer& x)
    : x_(x), runtime_(makeTemporaryFolder("tonerwise-wayland-XXXXXX")) {
    // Clients insist on a runtime folder only its owner may enter.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    // No screen lock: a test's window would open behind it.
    compositor_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so",
                                 std::string("--socket=") + socket, "--width=1000", "--height=900",
                                 "--idle-time=0"},
        Environment{.set = {{"DISPLAY", x.display()}, {"XDG_RUNTIME_DIR", runtime_.string()}},
                    .unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"}});
    // The socket comes once the compositor's output is up; what it says
    // meanwhile is read, for the reason should it end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(runtime_ / socket) && compositor_->running() &&
           std::chrono::steady_clock::now() < deadline)
        compositor_->waitForText("\x01", std::chrono::milliseconds(100));
    auto window = std::filesystem::exists(runtime_ / socket)
                      ? x.waitForWindow(outputTitle, std::chrono::seconds(30))
                      : std::nullopt;
    if (!window) {
        compositor_->waitForText("\x01", std::chrono::milliseconds(100));
        std::string said = compositor_->output();
        compositor_.reset();
        std::filesystem::remove_all(runtime_);
        throw std::runtime_error("weston did not start: " + said);
    }
    output_ = window->id;
}

WaylandCompositor::~WaylandCompositor() {
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
}

Environment WaylandCompositor::environment() const {
    return {.set = {{"WAYLAND_DISPLAY", socket},
                    {"XDG_RUNTIME_DIR", runtime_.string()},
                    {"QT_QPA_PLATFORM", "wayland"}},
            .unset = {"DISPLAY"}};
}

void WaylandCompositor::type(const std::string& keys) const {
    // The X server sends keys to the window under the pointer: the
    // compositor's, which hands them to the client it gave the keyboard. The
    // pointer rests in a corner no window of a test covers.
    runToEnd({"xdotool", "mousemove", "--window", output_, "2", "898"},
             {.set = {{"DISPLAY", x_.display()}}});
    runToEnd({"xdotool", "key", keys}, {.set = {{"DISPLAY", x_.display()}}});
}

} // namespace tonerwise::harness
