/*
 * Runs a firewalld in an AvahiNetwork's namespace, on that network's private bus and with a copied
 * configuration. The constructor sets up a default route, starts the daemon and returns once
 * firewall-cmd reports it running. The network is held by reference and must outlive this object,
 * since later commands use its bus and namespace.
 */
#include "Firewalld.h"

#include "TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tonerwise::harness {

namespace {

using namespace std::chrono_literals;

std::vector<std::string> withEnvironment(const Environment& environment,
                                         std::vector<std::string> argv) {
    // Passing the variables through env puts them on the command line, so {A=1} and {"sh", "-c"}
    // become env A=1 sh -c.
    std::vector<std::string> out{"env"};
    for (const auto& [name, value] : environment.set)
        out.push_back(name + "=" + value);
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

} // namespace

Firewalld::Firewalld(const AvahiNetwork& network, const std::string& defaultZone)
    : network_(network), folder_(makeTemporaryFolder("tonerwise-firewalld-XXXXXX")) {
    try {
        const auto& place = network.networkNamespace();
        place.run(
            {"ip", "link", "add", routeInterface, "type", "veth", "peer", "name", "tw-route-peer"});
        place.run({"ip", "addr", "add", "192.0.2.1/24", "dev", routeInterface});
        place.run({"ip", "link", "set", routeInterface, "up"});
        place.run({"ip", "link", "set", "tw-route-peer", "up"});
        place.run({"ip", "route", "add", "default", "via", "192.0.2.254", "dev", routeInterface});

        std::filesystem::copy("/etc/firewalld", folder_ / "etc",
                              std::filesystem::copy_options::recursive);
        // The bind mount below needs this folder to exist. It reaches the shell script as $1,
        // because the "sh" after the script fills $0.
        std::filesystem::create_directories(folder_ / "run");
        // The default zone, and no waiting for other services at start.
        std::ofstream(folder_ / "etc/firewalld.conf")
            << "DefaultZone=" << defaultZone
            << "\nFirewallBackend=nftables\nCleanupOnExit=yes\nIPv6_rpfilter=no\n";

        // Its own /run (the bind mount is private to the namespace's exec), so
        // nothing of the machine's firewalld state is touched.
        daemon_ = std::make_unique<ChildProcess>(place.inside(withEnvironment(
            network.environment(),
            {"sh", "-c",
             "mount --bind \"$1\" /run && exec firewalld --nofork --nopid --log-target console "
             "--system-config \"$2\"",
             "sh", (folder_ / "run").string(), (folder_ / "etc").string()})));
        auto deadline = std::chrono::steady_clock::now() + 30s;
        // The output must match exactly, as "not running" also contains the word.
        while (command({"--state"}).output != "running\n") {
            if (!daemon_->running() || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("harness: firewalld did not start: " + daemon_->output());
            std::this_thread::sleep_for(100ms);
        }
    } catch (...) {
        // The destructor will not run after a throw, so the daemon is ended here before its folder
        // is removed.
        daemon_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

Firewalld::~Firewalld() {
    daemon_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Finished Firewalld::command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"firewall-cmd"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A failing firewall-cmd does not throw; callers get its status and output.
    return runToEnd(argv, network_.environment());
}

std::filesystem::path Firewalld::permanentZone(const std::string& zone) const {
    return folder_ / "etc/zones" / (zone + ".xml");
}

std::string Firewalld::ruleset() const {
    // nftables rules belong to a network namespace, so nft has to run inside it.
    return runToEnd(network_.inside({"nft", "list", "ruleset"})).output;
}

void Firewalld::stop() {
    // The object is kept, so its output stays readable and ruleset() can still be called
    // afterwards.
    if (daemon_)
        daemon_->stop();
}

} // namespace tonerwise::harness
