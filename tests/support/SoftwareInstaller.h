// The desktop's software installer for one test: a private D-Bus session bus
// and, on it, the stand-in installer (fake-software-installer) answering
// InstallPackageNames as it is told, or none at all. Clients reach it through
// environment()'s DBUS_SESSION_BUS_ADDRESS. Both are stopped by PID when it
// goes out of scope, and die with the test process if it crashes.
//
//   harness::SoftwareInstaller installer(harness::SoftwareInstaller::Answer::installed);
//   installer.environment().apply();
//   ... the fix runs ...
//   installer.calls()  // one JSON line per InstallPackageNames received
#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::harness {

class SoftwareInstaller {
  public:
    enum class Answer {
        installed,
        cancelled,
        forbidden,
        failed,
        silent,
        // Nobody owns the name, and the bus cannot start anyone for it.
        none,
        // The bus lists the name as startable, but what it starts fails.
        brokenActivation,
    };

    // Throws std::runtime_error when the bus or the installer does not start.
    explicit SoftwareInstaller(Answer answer);
    ~SoftwareInstaller();
    SoftwareInstaller(const SoftwareInstaller&) = delete;
    SoftwareInstaller& operator=(const SoftwareInstaller&) = delete;

    Environment environment() const;
    // The calls received so far, one JSON text each, waiting up to `limit`
    // for at least `atLeast` of them.
    std::vector<std::string> calls(std::size_t atLeast = 0,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> installer_;
};

} // namespace tonerwise::harness
