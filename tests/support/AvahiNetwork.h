// A private local network for DNS-SD tests: a network namespace of its own
// (only its loopback, so no packet leaves it), a private D-Bus system bus and
// an avahi-daemon on it. Clients reach the daemon through environment()'s
// DBUS_SYSTEM_BUS_ADDRESS; anything that browses directly runs inside().
// Everything is stopped by PID and the namespace deleted when it goes out of
// scope; the daemons die with the test process if it crashes. libdbus reads
// the bus address once per process: one network per test process.
//
//   harness::AvahiNetwork network;
//   auto names = network.publish({{"Office Laser", "_ipp._tcp"}});  // as established
//   network.environment().apply();    // libavahi-client now talks to it
//   harness::runToEnd(network.inside({"tonerwise", "--check"}), env);
#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::harness {

// A network namespace with its loopback up, or with no interface up at all,
// where nothing can be sent even to this namespace's own addresses; deleted on
// destruction, or by the next one made after its test process died.
// A D-Bus system bus configuration listening on `socket`, for Avahi and
// for anything that only needs a bus to connect to.
void writeBusConfiguration(const std::filesystem::path& file, const std::filesystem::path& socket);

class NetworkNamespace {
  public:
    enum class Loopback { up, down };

    explicit NetworkNamespace(Loopback loopback = Loopback::up);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    const std::string& name() const { return name_; }
    // argv run inside the namespace ("ip netns exec NAME ...", which also
    // gives it a /sys of the namespace).
    std::vector<std::string> inside(std::vector<std::string> argv) const;
    // Runs a command inside; throws when it fails.
    void run(std::vector<std::string> argv) const;

  private:
    std::string name_;
};

class AvahiNetwork {
  public:
    enum class Daemon { running, absent };

    // Throws std::runtime_error when the bus or the daemon does not start.
    explicit AvahiNetwork(Daemon daemon = Daemon::running);
    ~AvahiNetwork();
    AvahiNetwork(const AvahiNetwork&) = delete;
    AvahiNetwork& operator=(const AvahiNetwork&) = delete;

    struct Service {
        std::string name;
        std::string type;
        int port = 631;
        std::vector<std::string> txt; // "key=value" records
    };
    // Announces the services (all at once) until destruction and returns the
    // names they were established under (the daemon renames on a collision).
    std::vector<std::string> publish(const std::vector<Service>& services);
    // Announces a host name ("NAME.local") at an address until destruction,
    // as a printer announces its own.
    void publishAddress(const std::string& hostName, const std::string& address);

    // Kills avahi-daemon (SIGKILL, by its PID) and waits for its end; the bus
    // stays.
    void killDaemon();

    Environment environment() const;
    std::vector<std::string> inside(std::vector<std::string> argv) const {
        return namespace_.inside(std::move(argv));
    }
    const NetworkNamespace& networkNamespace() const { return namespace_; }
    // The folder the daemon sees as /run, with its socket in avahi-daemon/:
    // mounted over /run, a process in another mount namespace reaches this
    // daemon there as nss-mdns does.
    std::filesystem::path runFolder() const { return folder_ / "run"; }
    // The avahi-daemon's own process (to freeze it, say); -1 when absent.
    pid_t daemonPid() const { return avahi_ ? avahi_->pid() : -1; }

  private:
    // Starts each publisher and waits for the name each was established under.
    std::vector<std::string> established(const std::vector<std::vector<std::string>>& argvs);

    std::filesystem::path folder_;
    NetworkNamespace namespace_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> avahi_;
    std::vector<std::unique_ptr<ChildProcess>> publishers_;
};

// A bus socket that accepts connections and never answers: a client that
// waits for the bus's greeting waits for ever.
class SilentBus {
  public:
    SilentBus();
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    Environment environment() const;
    // Whether some client has connected (and is waiting for an answer).
    bool wasCalled() const;

  private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

} // namespace tonerwise::harness
