// Installing packages through the desktop's software installer on the
// session bus (PackageKit's session interface, which GNOME Software and KDE
// Discover provide): it asks the user, shows its progress and installs.
#pragma once

#include "Outcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::PackageInstaller {

inline constexpr const char* service = "org.freedesktop.PackageKit";
inline constexpr const char* objectPath = "/org/freedesktop/PackageKit";
inline constexpr const char* interface = "org.freedesktop.PackageKit.Modify2";

// How long the installer's own questions and work may take before the fix
// stops waiting: the installer goes on by itself after that.
constexpr std::chrono::minutes answerTime{5};

// InstallPackageNames(packages, "hide-finished", our desktop id, {}): `success`
// when the installer says they are installed; `Cancelled` when the user
// closed its question; `NotPermitted` when it was refused; `Failed` with the
// installer's error otherwise; when no answer came within `limit`, a success
// that says the installer is still open. None when no installer is on the
// session bus (neither running nor startable there, one that cannot be
// started, or one without this interface).
std::optional<Fixes::Outcome> install(const std::vector<std::string>& packages,
                                      const std::string& success,
                                      std::chrono::milliseconds limit = answerTime);

} // namespace tonerwise::PackageInstaller
