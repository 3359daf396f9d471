// firewalld for one test, inside the network namespace of an AvahiNetwork and
// on its private system bus: its rules (nftables) are the namespace's own, its
// configuration a copy of the installed one in a folder of its own, and the
// namespace has a default route on a veth pair of its own (nothing is ever
// sent on it) so that "the interface the default route uses" exists. Stopped
// by PID when it goes out of scope; it dies with the test process.
//
//   harness::AvahiNetwork network;
//   harness::Firewalld firewall(network);           // default zone "public"
//   firewall.command({"--zone=home", "--change-interface=" + harness::Firewalld::routeInterface});
#pragma once

#include "AvahiNetwork.h"
#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::harness {

class Firewalld {
  public:
    // The interface the namespace's default route uses.
    static constexpr const char* routeInterface = "tw-route";

    // Throws std::runtime_error when firewalld does not come up.
    explicit Firewalld(const AvahiNetwork& network, const std::string& defaultZone = "public");
    ~Firewalld();
    Firewalld(const Firewalld&) = delete;
    Firewalld& operator=(const Firewalld&) = delete;

    // firewall-cmd with the arguments, on the network's bus, to its end.
    Finished command(const std::vector<std::string>& arguments) const;
    // The zone's permanent settings file, as firewall-cmd --permanent writes it.
    std::filesystem::path permanentZone(const std::string& zone) const;
    // nft list ruleset, inside the namespace.
    std::string ruleset() const;
    // Stops firewalld (TERM) and waits for its end.
    void stop();

  private:
    const AvahiNetwork& network_;
    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> daemon_;
};

} // namespace tonerwise::harness
