// Which firewall is on and whether it lets the printers' announcements in:
// firewalld asked over the system bus, else ufw read from its files.
#pragma once

#include "rules/World.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::FirewallProbe {

// ufw keeps its whole setting in files: whether it is on, its default for what
// comes in, and its rules (iptables-restore lines).
struct UfwFiles {
    std::filesystem::path conf = "/etc/ufw/ufw.conf";
    std::filesystem::path defaults = "/etc/default/ufw";
    std::vector<std::filesystem::path> rules = {"/etc/ufw/before.rules", "/etc/ufw/user.rules"};
};

// How long firewalld has to answer, all questions together: a bus that
// accepts and never answers costs a check no more.
inline constexpr std::chrono::milliseconds busLimit{2000};

// firewalld when it runs (its zone for `interface`, or its default zone when
// that interface is in none or there is no interface); else ufw when its
// conf says ENABLED=yes; else none.
std::optional<Firewall> read(const std::optional<std::string>& interface, const UfwFiles& ufw = {});

// firewalld alone; none when it does not run or does not answer in time.
std::optional<Firewall> firewalld(const std::optional<std::string>& interface);

// ufw alone, from its files; none when it is not enabled.
std::optional<Firewall> ufw(const UfwFiles& files);

} // namespace tonerwise::FirewallProbe
