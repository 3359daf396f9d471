// A private system bus for one test with the real polkitd and the real
// cups-pk-helper on it: the bus accepts everyone, polkitd reads only rules
// the test chose (it runs in a mount namespace of its own, with the rules
// folder bound over /etc/polkit-1/rules.d), and the bus starts
// cups-pk-helper-mechanism on demand, pointed at the test's cupsd.
//
//   harness::CupsServer cups({{.name = "Office", .stopped = true}});
//   harness::PolkitServices polkit(cups, harness::PolkitRule::ask);
//   polkit.environment().apply();          // DBUS_SYSTEM_BUS_ADDRESS
//   auto& agent = polkit.agentFor(pid, harness::AgentAnswer::yes);
//   // ... the process `pid` asks; agent.output() holds "asked ACTION" lines
//
// Every process it starts is stopped when it goes out of scope; if the test
// dies, the bus dies with it and takes polkitd and the helper along (both end
// when their bus goes away).
#pragma once

#include "ChildProcess.h"
#include "CupsServer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::harness {

// What polkit says to every cups-pk-helper action.
enum class PolkitRule {
    allow,
    deny,
    // An administrator's password, kept for a while as Debian's rules do for
    // active sessions; root is the administrator.
    ask,
};

enum class AgentAnswer { yes, no, cancel };

// Whether the bus can start cups-pk-helper, as when its package is installed.
enum class Helper { installed, missing };

class PolkitServices {
  public:
    // Starts the bus and polkitd; throws std::runtime_error when either does
    // not come up.
    PolkitServices(const CupsServer& cups, PolkitRule rule, Helper helper = Helper::installed);
    ~PolkitServices();
    PolkitServices(const PolkitServices&) = delete;
    PolkitServices& operator=(const PolkitServices&) = delete;

    // DBUS_SYSTEM_BUS_ADDRESS for the bus.
    Environment environment() const;

    // Starts the test agent for the process `pid`; returns once polkit has
    // registered it. Throws when it does not.
    ChildProcess& agentFor(pid_t pid, AgentAnswer answer);

    // Whether the bus has started cups-pk-helper.
    bool helperStarted() const;
    // The actions polkit's rules were asked about so far, one a line.
    std::vector<std::string> actionsAsked();

  private:
    void start(const CupsServer& cups, PolkitRule rule, Helper helper);

    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> polkitd_;
    std::vector<std::unique_ptr<ChildProcess>> agents_;
};

} // namespace tonerwise::harness
