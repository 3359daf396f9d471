// A private Wayland compositor (weston) for tests of the real window on
// Wayland: nested in an X server of the harness, whose keyboard and pointer
// it passes on to its clients, with a runtime folder of its own. Stopped by
// PID when it goes out of scope, or killed with the test process.
//
//   harness::XServer x;
//   harness::WaylandCompositor wayland(x);
//   harness::ChildProcess app({"tonerwise"}, wayland.environment());
//   wayland.type("Tab");
#pragma once

#include "ChildProcess.h"
#include "XServer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tonerwise::harness {

class WaylandCompositor {
  public:
    // Throws std::runtime_error when the compositor does not start.
    explicit WaylandCompositor(const XServer& x);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR set to it, Qt's Wayland platform,
    // and no X display to fall back on.
    Environment environment() const;

    // Types `keys` (xdotool's names, e.g. "ctrl+q") to the client that has
    // the keyboard: the window opened last.
    void type(const std::string& keys) const;

  private:
    const XServer& x_;
    std::filesystem::path runtime_;
    std::unique_ptr<ChildProcess> compositor_;
    std::string output_; // the compositor's window on the X server
};

} // namespace tonerwise::harness
