// A private X server (Xvfb) for tests of the real window: it takes the first
// free display number, has no network listener, and is stopped by PID when it
// goes out of scope (or killed with the test process).
//
//   harness::XServer x;
//   harness::ChildProcess app({"tonerwise"}, x.environment());
//   x.waitForWindow("Tonerwise", 20s);
#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tonerwise::harness {

class XServer {
  public:
    // Throws std::runtime_error when the server does not start.
    XServer();

    // ":N"
    const std::string& display() const { return display_; }
    // DISPLAY set to it, and nothing that would choose another platform.
    Environment environment() const;

    struct Window {
        std::string id; // "0x20000c"
        int width = 0;
        int height = 0;
    };
    // The top-level windows titled exactly `title`, as the server lists them.
    int countWindows(const std::string& title) const;
    // Waits until a window titled `title` is mapped; none when the limit passes.
    std::optional<Window> waitForWindow(const std::string& title,
                                        std::chrono::milliseconds limit) const;
    // Clicks into the window at (x, y) of its own, so that it has the
    // keyboard, then types `keys` (xdotool's names, e.g. "ctrl+q").
    void type(const Window& window, int x, int y, const std::string& keys) const;

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

} // namespace tonerwise::harness
