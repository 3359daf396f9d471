/*
 * Starts Xvfb on a display number the server picks itself, then drives it with command-line tools.
 * The constructor returns only once that number is known, and display_ then goes to each tool as
 * DISPLAY. Windows are found by searching xwininfo's text, and the id that waitForWindow returns
 * is what type uses to aim the click.
 */
#include "XServer.h"

#include <regex>
#include <stdexcept>
#include <thread>

namespace tonerwise::harness {

namespace {

std::string x11(const std::string& display, std::vector<std::string> argv) {
    // The exit status is dropped, so a tool that fails looks to the callers like text without a
    // match.
    return runToEnd(std::move(argv), {.set = {{"DISPLAY", display}}}).output;
}

} // namespace

XServer::XServer() {
    // The number it took, on a line of its own on standard output.
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    // The closing newline is required so that a number read in part is not taken: "9" keeps
    // waiting, "99\n" gives ":99".
    static const std::regex number("(^|\\n)([0-9]+)\\n");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::smatch found;
    while (!std::regex_search(server_->output(), found, number)) {
        if (std::chrono::steady_clock::now() > deadline || !server_->running())
            throw std::runtime_error("Xvfb did not start: " + server_->output());
        // Reads what arrives meanwhile: the text looked for never comes.
        server_->waitForText("\x01", std::chrono::milliseconds(200));
    }
    // Group 2 is the digits. The match points into the server's output, so it is read before more
    // can arrive.
    display_ = ":" + found[2].str();
}

Environment XServer::environment() const {
    return {.set = {{"DISPLAY", display_}}, .unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};
}

int XServer::countWindows(const std::string& title) const {
    auto tree = x11(display_, {"xwininfo", "-root", "-tree"});
    int count = 0;
    // Both quotes belong to the search, so "Tonerwise" does not count a window titled "Tonerwise
    // Help".
    for (auto at = tree.find("\"" + title + "\""); at != std::string::npos;
         at = tree.find("\"" + title + "\"", at + 1))
        ++count;
    return count;
}

std::optional<XServer::Window> XServer::waitForWindow(const std::string& title,
                                                      std::chrono::milliseconds limit) const {
    static const std::regex id("Window id: (0x[0-9a-f]+)");
    static const std::regex width("Width: ([0-9]+)");
    static const std::regex height("Height: ([0-9]+)");
    static const std::regex viewable("Map State: IsViewable");
    auto deadline = std::chrono::steady_clock::now() + limit;
    // A window that is missing or not yet viewable is asked for again; a limit of zero returns
    // none without asking.
    while (std::chrono::steady_clock::now() < deadline) {
        auto info = x11(display_, {"xwininfo", "-name", title});
        std::smatch i, w, h;
        if (std::regex_search(info, viewable) && std::regex_search(info, i, id) &&
            std::regex_search(info, w, width) && std::regex_search(info, h, height))
            return Window{i[1].str(), std::stoi(w[1].str()), std::stoi(h[1].str())};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

void XServer::type(const Window& window, int x, int y, const std::string& keys) const {
    x11(display_, {"xdotool", "mousemove", "--window", window.id, std::to_string(x),
                   std::to_string(y), "click", "1"});
    // The click gives the window the keyboard once the server has passed it on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x11(display_, {"xdotool", "key", keys});
}

} // namespace tonerwise::harness
