/*
 * Builds a private network for tests of printer discovery: a network namespace, a D-Bus system bus
 * on a socket in a temporary folder, and an Avahi daemon that talks over loopback only.
 * AvahiNetwork starts them in that order, since the daemon needs the bus and the publishers need
 * the daemon, and takes them down in reverse. Clients, the publishers included, stay outside the
 * namespace and reach the daemon through the bus address that environment() hands out. SilentBus
 * instead offers a bus that accepts connections and never replies. Failures while setting up are
 * thrown as std::runtime_error after cleaning up.
 */
#include "AvahiNetwork.h"

#include "TemporaryFolder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tonerwise::harness {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view namespacePrefix = "tonerwise-";

// Unique among all harness instances running at once: pid and a counter.
std::string freshNamespaceName() {
    // In process 4711 the first two names are tonerwise-4711-0 and tonerwise-4711-1. The pid must
    // directly follow the prefix, because deleteOrphanedNamespaces() reads it back from there.
    static std::atomic<int> counter{0};
    return std::string(namespacePrefix) + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

// A test process that crashed could not delete its namespaces (its daemons
// died with it): delete those whose process is gone.
void deleteOrphanedNamespaces() {
    std::error_code error;
    // With an error code, a missing /run/netns gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
        auto name = entry.path().filename().string();
        if (!name.starts_with(namespacePrefix))
            continue;
        // atoi stops at the next dash, so tonerwise-4711-1 gives 4711. A name without a number
        // gives 0, which is skipped below: kill would take 0 as the caller's own process group.
        auto owner = std::atoi(name.c_str() + namespacePrefix.size());
        // Signal 0 only tests whether the process exists. ESRCH is checked because kill also
        // fails, with EPERM, for a live process of another user, whose namespace must stay.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
            runToEnd({"ip", "netns", "del", name});
    }
}

// Announcements stay on lo, and the workstation and host records are off so that they do not mix
// with the services a test publishes. The temporary stream closes the file at the end of the
// statement, before the daemon reads it.
void writeAvahiConfiguration(const std::filesystem::path& file) {
    std::ofstream(file) << R"([server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
[reflector]
enable-reflector=no
)";
}

std::string busAddress(const std::filesystem::path& socket) {
    return "unix:path=" + socket.string();
}

} // namespace

// The listening address must equal what busAddress() gives for the same socket. Method calls are
// denied by default; the root policy is applied after the default one, so its rules win and let
// root own and call the Avahi name.
void writeBusConfiguration(const std::filesystem::path& file, const std::filesystem::path& socket) {
    std::ofstream(file)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)"
        << socket.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
  </policy>
  <policy user="root">
    <allow own="org.freedesktop.Avahi"/>
    <allow send_destination="org.freedesktop.Avahi"/>
    <allow receive_sender="org.freedesktop.Avahi"/>
    <allow own="org.fedoraproject.FirewallD1"/>
    <allow own="org.fedoraproject.FirewallD1.config"/>
    <allow send_destination="org.fedoraproject.FirewallD1"/>
    <allow send_destination="org.fedoraproject.FirewallD1.config"/>
    <allow receive_sender="org.fedoraproject.FirewallD1"/>
  </policy>
</busconfig>
)";
}

NetworkNamespace::NetworkNamespace(Loopback loopback) : name_(freshNamespaceName()) {
    deleteOrphanedNamespaces();
    auto added = runToEnd({"ip", "netns", "add", name_});
    if (added.status != 0)
        throw std::runtime_error("harness: ip netns add failed: " + added.output);
    if (loopback == Loopback::down)
        return;
    // The destructor does not run when a constructor throws, so the namespace just added is
    // deleted here. Loopback starts down and without the multicast flag, and mDNS needs both
    // changed.
    try {
        run({"ip", "link", "set", "lo", "up"});
        run({"ip", "link", "set", "lo", "multicast", "on"});
    } catch (...) {
        runToEnd({"ip", "netns", "del", name_});
        throw;
    }
}

NetworkNamespace::~NetworkNamespace() {
    runToEnd({"ip", "netns", "del", name_});
}

// Turns {"ip", "link"} into {"ip", "netns", "exec", name_, "ip", "link"}. The command also gets a
// mount namespace of its own, which the bind mount for avahi-daemon relies on.
std::vector<std::string> NetworkNamespace::inside(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"ip", "netns", "exec", name_});
    return argv;
}

void NetworkNamespace::run(std::vector<std::string> argv) const {
    auto result = runToEnd(inside(argv));
    if (result.status != 0)
        throw std::runtime_error("harness: " + argv.at(0) + " failed in " + name_ + ": " +
                                 result.output);
}

AvahiNetwork::AvahiNetwork(Daemon daemon) : folder_(makeTemporaryFolder("tonerwise-avahi-XXXXXX")) {
    try {
        auto socket = folder_ / "system_bus_socket";
        writeBusConfiguration(folder_ / "bus.conf", socket);
        bus_ = std::make_unique<ChildProcess>(
            namespace_.inside({"dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(),
                               "--nofork", "--nopidfile"}));
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Starting the process does not mean its socket exists yet, so it is polled. A bus that
        // exits early ends the wait at once, not after 10 seconds.
        while (!socketAnswers(socket)) {
            if (!bus_->running() || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("harness: dbus-daemon did not start: " + bus_->output());
            std::this_thread::sleep_for(2ms);
        }
        if (daemon == Daemon::absent)
            return;

        writeAvahiConfiguration(folder_ / "avahi.conf");
        std::filesystem::create_directories(folder_ / "run");
        // The bind mount, private to this mount namespace, keeps the daemon's
        // built-in /run/avahi-daemon paths apart from any other daemon's.
        avahi_ = std::make_unique<ChildProcess>(
            namespace_.inside(
                {"sh", "-c",
                 "mount --bind \"$1\" /run && exec avahi-daemon --file=\"$2\" --no-drop-root "
                 "--no-chroot --no-rlimits --no-proc-title",
                 "sh", folder_ / "run", folder_ / "avahi.conf"}),
            environment());
        if (!avahi_->waitForText("Server startup complete", 15s))
            throw std::runtime_error("harness: avahi-daemon did not start: " + avahi_->output());
    } catch (...) {
        // Both processes use the folder, so they are stopped before it is removed.
        avahi_.reset();
        bus_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

// Clients go before the daemon and the daemon before the bus. The error code keeps a failed
// removal from throwing out of the destructor.
AvahiNetwork::~AvahiNetwork() {
    publishers_.clear();
    avahi_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> AvahiNetwork::publish(const std::vector<Service>& services) {
    std::vector<std::vector<std::string>> argvs;
    for (const auto& service : services) {
        // "--": a name may begin with "-".
        std::vector<std::string> argv{"avahi-publish", "-s",         "--",
                                      service.name,    service.type, std::to_string(service.port)};
        argv.insert(argv.end(), service.txt.begin(), service.txt.end());
        argvs.push_back(std::move(argv));
    }
    return established(argvs);
}

void AvahiNetwork::publishAddress(const std::string& hostName, const std::string& address) {
    // -R: no reverse record, so the address may be published more than once.
    established({{"avahi-publish", "-a", "-R", "--", hostName, address}});
}

// Starts all the publishers before waiting for any, so that they register side by side; the names
// come back in the order of argvs. The processes stay in publishers_, because an announcement
// lasts only as long as its publisher runs.
std::vector<std::string>
AvahiNetwork::established(const std::vector<std::vector<std::string>>& argvs) {
    std::vector<ChildProcess*> started;
    for (const auto& argv : argvs)
        started.push_back(
            publishers_.emplace_back(std::make_unique<ChildProcess>(argv, environment())).get());
    constexpr std::string_view marker = "Established under name '";
    std::vector<std::string> names;
    for (auto* publisher : started) {
        const auto& output = publisher->output();
        if (!publisher->waitForText("'\n", 10s) || output.find(marker) == std::string::npos)
            throw std::runtime_error("harness: avahi-publish failed: " + output);
        // The name ends at a quote followed by a line feed, not at the first quote, so
        // "Established under name 'a'b'" gives a'b. It is the name Avahi settled on, which can
        // differ from the requested one after a collision.
        auto start = output.find(marker) + marker.size();
        names.push_back(output.substr(start, output.find("'\n", start) - start));
    }
    return names;
}

// SIGKILL leaves the daemon no chance to withdraw its records, as in a crash. The bus and the
// publisher objects remain, and a second call does nothing.
void AvahiNetwork::killDaemon() {
    if (!avahi_)
        return;
    ::kill(avahi_->pid(), SIGKILL);
    avahi_->wait();
    avahi_.reset();
}

Environment AvahiNetwork::environment() const {
    return {.set = {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress(folder_ / "system_bus_socket")}}};
}

SilentBus::SilentBus() : folder_(makeTemporaryFolder("tonerwise-bus-XXXXXX")) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The rest of the structure is zeroed, and the copy leaves out the last byte, so the path
    // stays NUL-terminated.
    sockaddr_un address{.sun_family = AF_UNIX};
    (folder_ / "socket").string().copy(address.sun_path, sizeof address.sun_path - 1);
    // Connections wait in the backlog: they are accepted by the kernel and
    // never read from or written to.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 64) != 0) {
        close(fd_);
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("harness: cannot listen on a silent bus");
    }
}

SilentBus::~SilentBus() {
    close(fd_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// A waiting connection makes the listening socket readable. Since none is ever accepted, the
// answer stays true after the first one; the zero timeout makes this a check without waiting.
bool SilentBus::wasCalled() const {
    pollfd waiting{.fd = fd_, .events = POLLIN};
    return poll(&waiting, 1, 0) > 0;
}

Environment SilentBus::environment() const {
    return {.set = {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress(folder_ / "socket")}}};
}

} // namespace tonerwise::harness
