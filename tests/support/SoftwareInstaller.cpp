/*
 * Starts a private session bus and, for most answers, a script on it that plays the desktop's
 * installer. The answer decides the setup: it is passed to the script as a word, or it leaves the
 * script out, with or without a service file that cannot succeed. The script starts after the bus
 * socket answers, because it connects through environment(). Its standard output then carries both
 * the "ready" line the constructor waits for and the JSON lines that calls() collects.
 */
#include "SoftwareInstaller.h"

#include "TemporaryFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tonerwise::harness {

namespace {

using namespace std::chrono_literals;

const std::filesystem::path installerScript = TONERWISE_SUPPORT_DIR "/fake-software-installer";

// The word is the script's only argument. The answers none and brokenActivation share the branch
// of silent just to complete the switch; the constructor returns before it would ask for their
// word.
const char* word(SoftwareInstaller::Answer answer) {
    switch (answer) {
    case SoftwareInstaller::Answer::installed:
        return "installed";
    case SoftwareInstaller::Answer::cancelled:
        return "cancelled";
    case SoftwareInstaller::Answer::forbidden:
        return "forbidden";
    case SoftwareInstaller::Answer::failed:
        return "failed";
    case SoftwareInstaller::Answer::silent:
    case SoftwareInstaller::Answer::none:
    case SoftwareInstaller::Answer::brokenActivation:
        break;
    }
    return "silent";
}

// A session bus that lets anyone own and call anything, as a desktop's does,
// and starts services from `services`.
void writeSessionConfiguration(const std::filesystem::path& file,
                               const std::filesystem::path& socket,
                               const std::filesystem::path& services) {
    std::ofstream(file)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)"
        << socket.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)"
        << services.string() << R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

} // namespace

SoftwareInstaller::SoftwareInstaller(Answer answer)
    : folder_(makeTemporaryFolder("tonerwise-session-XXXXXX")) {
    try {
        auto socket = folder_ / "bus";
        auto services = folder_ / "services";
        std::filesystem::create_directories(services);
        // /bin/false exits at once without taking the name, so the bus knows a service for
        // PackageKit but every attempt to start it fails. The file is in place before the daemon
        // starts and reads the folder.
        if (answer == Answer::brokenActivation)
            std::ofstream(services / "org.freedesktop.PackageKit.service")
                << "[D-BUS Service]\nName=org.freedesktop.PackageKit\nExec=/bin/false\n";
        writeSessionConfiguration(folder_ / "bus.conf", socket, services);
        bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(), "--nofork",
            "--nopidfile"});
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Clients may connect as soon as the constructor returns, so it waits for an accepted
        // connection. A daemon that has already exited ends the wait early.
        while (!socketAnswers(socket)) {
            if (!bus_->running() || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("harness: dbus-daemon did not start: " + bus_->output());
            std::this_thread::sleep_for(2ms);
        }
        // Leaves installer_ null, a state calls() has to allow for; the bus alone is the whole
        // setup for these two answers.
        if (answer == Answer::none || answer == Answer::brokenActivation)
            return;
        installer_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{installerScript.string(), word(answer)}, environment());
        // Waiting for this line keeps a test from calling before the script says it can answer.
        if (!installer_->waitForText("ready\n", 15s))
            throw std::runtime_error("harness: the fake installer did not start: " +
                                     installer_->output());
    } catch (...) {
        // The destructor does not run when the constructor throws, so the same teardown is done
        // here: the installer, then its bus, then the folder.
        installer_.reset();
        bus_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

SoftwareInstaller::~SoftwareInstaller() {
    installer_.reset();
    bus_.reset();
    // With an error code, remove_all reports a failure to delete there and does not throw it out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Environment SoftwareInstaller::environment() const {
    return {.set = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_ / "bus").string()}}};
}

// Returns as soon as enough calls are there, or at the limit with what has come: asking for 2 when
// 1 arrives waits out the limit and returns 1. With the default of 0 the loop body does not run,
// so the limit plays no part. Without an installer the list is empty, at once.
std::vector<std::string> SoftwareInstaller::calls(std::size_t atLeast,
                                                  std::chrono::milliseconds limit) {
    // Goes through the output from its start on each pass, so the count is a total and not just
    // the new calls. Only lines starting with "{" count, which leaves out "ready".
    auto received = [&] {
        std::vector<std::string> lines;
        if (!installer_)
            return lines;
        std::istringstream output(installer_->output());
        for (std::string line; std::getline(output, line);)
            if (line.starts_with("{"))
                lines.push_back(line);
        return lines;
    };
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The time is checked between reads of up to 100 ms, so the wait can run slightly past the
    // limit.
    while (installer_ && received().size() < atLeast && std::chrono::steady_clock::now() < deadline)
        // Nothing prints this byte: reads what comes for a tenth of a second.
        installer_->waitForText("\x01", 100ms);
    return received();
}

} // namespace tonerwise::harness
