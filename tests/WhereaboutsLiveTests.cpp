// A printer at a fixed address and one that is not set up yet, against real
// components: an IPP Everywhere printer (ippeveprinter) announced through a
// private Avahi, on the far side of a veth pair between two namespaces made
// here, and a private cupsd. Every packet stays inside those namespaces or on
// loopback.
#include "desktop/Fixes.h"
#include "rules/Recording.h"
#include "rules/Rules.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/FreePort.h"
#include "tests/support/LiveRun.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using harness::AvahiNetwork;
using harness::ChildProcess;
using harness::CupsServer;
using harness::Environment;
using harness::freeLoopbackPort;
using harness::NetworkNamespace;
using testing::combined;
using testing::describe;
using testing::ProgramResult;
using testing::tonerwiseInside;

constexpr const char* printerAddress = "192.0.2.20";
constexpr const char* printerPort = "8631";

// The Avahi network's namespace (192.0.2.1) wired to a second one
// (192.0.2.20) where the printer lives.
class FarSide {
  public:
    explicit FarSide(const AvahiNetwork& network) : near_(network.networkNamespace()) {
        auto wired = harness::runToEnd({"ip", "-n", near_.name(), "link", "add", "near0", "type",
                                        "veth", "peer", "name", "far0", "netns", far_.name()});
        if (wired.status != 0)
            throw std::runtime_error("cannot make the veth pair: " + wired.output);
        near_.run({"ip", "addr", "add", "192.0.2.1/24", "dev", "near0"});
        near_.run({"ip", "link", "set", "near0", "up"});
        far_.run({"ip", "addr", "add", std::string(printerAddress) + "/24", "dev", "far0"});
        far_.run({"ip", "link", "set", "far0", "up"});
    }
    const NetworkNamespace& far() const { return far_; }

    // TCP connections the near side has begun (its kernel's ActiveOpens).
    // Not the wire's packet count: the kernel sends on a fresh link by itself
    // (IPv6 neighbour discovery).
    long connectionsBegun() const {
        auto read = harness::runToEnd(near_.inside({"cat", "/proc/net/snmp"}));
        std::istringstream lines(read.output);
        std::string names, values;
        while (std::getline(lines, names) && std::getline(lines, values))
            if (names.starts_with("Tcp:")) {
                std::istringstream name(names), value(values);
                std::string key, number;
                while (name >> key && value >> number)
                    if (key == "ActiveOpens")
                        return std::stol(number);
            }
        throw std::runtime_error("no TCP counters in /proc/net/snmp: " + read.output);
    }

  private:
    const NetworkNamespace& near_;
    NetworkNamespace far_;
};

// Where the printer keeps the pages it takes; gone with the test, whatever
// becomes of it.
struct Spool {
    fs::path path = harness::makeTemporaryFolder("tonerwise-spool-XXXXXX");
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// ippeveprinter "Office Laser" (Acme Laser 100, IPP Everywhere), announced
// through the network's Avahi, once it accepts connections at the address
// as seen from `from`; stopped by its PID.
std::unique_ptr<ChildProcess> startPrinter(std::vector<std::string> where,
                                           const AvahiNetwork& network, const fs::path& spool,
                                           const std::vector<std::string>& listen,
                                           std::vector<std::string> from, const std::string& host,
                                           const std::string& port) {
    std::vector<std::string> argv = std::move(where);
    argv.insert(argv.end(), {"ippeveprinter", "-M", "Acme", "-m", "Laser 100", "-f",
                             "image/jpeg,image/pwg-raster", "-d", spool.string(), "-k"});
    argv.insert(argv.end(), listen.begin(), listen.end());
    argv.push_back("Office Laser");
    auto printer = std::make_unique<ChildProcess>(argv, network.environment());
    from.insert(from.end(), {"bash", "-c", "exec 3<>/dev/tcp/" + host + "/" + port});
    for (int tries = 0; harness::runToEnd(from).status != 0; ++tries) {
        if (tries == 100 || !printer->running())
            throw std::runtime_error("ippeveprinter did not start: " + printer->output());
        std::this_thread::sleep_for(100ms);
    }
    return printer;
}

std::string lpstat(const CupsServer& cups, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "lpstat");
    return harness::runToEnd(arguments, cups.environment()).output;
}

// Waits (a browse at a time) until a dump shows what `ready` wants.
nlohmann::json dumpUntil(const NetworkNamespace& place, const Environment& environment,
                         const std::function<bool(const nlohmann::json&)>& ready) {
    nlohmann::json last;
    for (int tries = 0; tries < 5; ++tries) {
        auto dump = tonerwiseInside(place, {"--dump"}, environment);
        if (!dump.exited(0))
            throw std::runtime_error(describe(dump));
        last = nlohmann::json::parse(dump.out);
        if (ready(last))
            break;
    }
    return last;
}

// The default queue "Office" prints to the URI, on a cupsd that knows dnssd:
// URIs too, so that a fix may point the queue at an announcement.
std::unique_ptr<CupsServer> officeAt(const std::string& uri) {
    return std::make_unique<CupsServer>(
        std::vector<harness::QueueFixture>{{.name = "Office",
                                            .info = "Office Laser",
                                            .deviceURI = uri,
                                            .isDefault = true,
                                            .makeAndModel = "Acme Laser 100"}},
        "", CupsServer::Access::open, CupsServer::Backends::withDnssd);
}

TEST(WhereaboutsLive, APrinterAtAnAddressAnswersStopsAndMoves) {
    AvahiNetwork network;
    FarSide wire(network);
    Spool spool;
    auto printer = startPrinter(wire.far().inside({}), network, spool.path, {"-p", printerPort},
                                network.inside({}), printerAddress, printerPort);
    const std::string at = std::string(printerAddress) + ":" + printerPort;
    const std::vector<std::string> uris{"ipp://" + at + "/ipp/print", "socket://" + at};

    auto announcedOnce = [](const nlohmann::json& dump) { return dump.contains("announced"); };
    for (const auto& uri : uris) {
        auto cups = officeAt(uri);
        auto environment = combined({cups->environment(), network.environment()});
        auto dump = dumpUntil(network.networkNamespace(), environment, announcedOnce);
        EXPECT_EQ(dump["queues"][0]["deviceFound"], true) << uri;
        ASSERT_EQ(dump["announced"].size(), 1u) << dump.dump(2);
        EXPECT_EQ(dump["announced"][0]["name"], "Office Laser");
        EXPECT_EQ(dump["announced"][0]["makeAndModel"], "Acme Laser 100");
        EXPECT_EQ(dump["announced"][0]["driverless"], true);
        EXPECT_TRUE(dump["announced"][0]["uri"].get<std::string>().starts_with(
            "dnssd://Office%20Laser._ipp._tcp.local/?uuid="));

        if (!uri.starts_with("ipp:")) // cupsd stops a queue whose backend it lacks
            continue;
        auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
        EXPECT_EQ(check.out, "Your printer looks fine to me.\n");
    }

    printer->stop();
    printer.reset();
    // The same make and model announced again, at another port of the far side.
    auto published =
        network.publish({{"Office Laser",
                          "_ipp._tcp",
                          8632,
                          {"ty=Acme Laser 100", "UUID=4f6e3b2a-0000-4000-8000-0000000000a1",
                           "pdl=image/pwg-raster"}}});
    ASSERT_EQ(published, std::vector<std::string>{"Office Laser"}) << "the old one is still there";
    const std::string uuid = "4f6e3b2a-0000-4000-8000-0000000000a1";
    const std::string announcedURI = "dnssd://Office%20Laser._ipp._tcp.local/?uuid=" + uuid;
    // Only the same make and model: perhaps a colleague's printer of the same
    // kind. Pointing the queue at it asks first, and the old address is kept.
    for (const auto& uri : uris) {
        auto cups = officeAt(uri);
        auto environment = combined({cups->environment(), network.environment()});
        auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
        if (uri.starts_with("ipp:"))
            EXPECT_NE(check.out.find("Your printer isn't answering, but one of the same kind is"),
                      std::string::npos)
                << check.out;
        EXPECT_EQ(check.out.find("moved"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("[ Print to Office Laser instead ]"), std::string::npos)
            << check.out;

        auto dump = dumpUntil(network.networkNamespace(), environment,
                              [](const nlohmann::json& d) { return d.contains("announced"); });
        ASSERT_EQ(dump["announced"].size(), 1u) << dump.dump(2);
        const std::string address = dump["announced"][0].value("address", "");
        EXPECT_FALSE(address.empty()) << dump.dump(2);
        // cupsd stops a queue whose backend it lacks: that one blocks first.
        auto all = Rules::diagnose(Recording::decode(dump.dump())).all();
        auto similar = std::find_if(all.begin(), all.end(),
                                    [](const Finding& f) { return f.id == "same-kind-printer"; });
        ASSERT_TRUE(similar != all.end() && similar->fix);
        const Fix ask = *similar->fix;
        EXPECT_TRUE(ask.asksFirst());
        EXPECT_EQ(ask.reassurance(), "Print to Office Laser (at " + address +
                                         ") instead of Office Laser (at " + printerAddress +
                                         ")? If it isn't your printer, your pages would go to "
                                         "someone else's.");

        cups->useInThisProcess();
        auto outcome = Fixes::apply(ask);
        EXPECT_EQ(outcome, Fixes::Outcome::success(
                               "Your printing goes to Office Laser now. I've kept the old "
                               "address, " +
                                   std::string(printerAddress) + ", in case you want it back.",
                               Fix::restoreAddress("Office", uri)));
        EXPECT_EQ(lpstat(*cups, {"-v", "Office"}), "device for Office: " + announcedURI + "\n");
        ASSERT_TRUE(outcome.is<Fixes::Outcome::Success>());
        if (!uri.starts_with("ipp:")) // this cupsd has no socket backend to take it back
            continue;
        EXPECT_EQ(Fixes::apply(*outcome.as<Fixes::Outcome::Success>()->putBack),
                  Fixes::Outcome::success("It's back at its old address."));
        EXPECT_EQ(lpstat(*cups, {"-v", "Office"}), "device for Office: " + uri + "\n");
    }
    // The queue's own printer, by the UUID its address carries: one press.
    const std::string own = uris[0] + "?uuid=" + uuid;
    auto cups = officeAt(own);
    auto environment = combined({cups->environment(), network.environment()});
    auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    EXPECT_NE(check.out.find("Your printer has moved to a new address"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("[ Find it at its new address ]"), std::string::npos);
    cups->useInThisProcess();
    EXPECT_EQ(Fixes::apply(Fix::useAddress("Office", announcedURI)),
              Fixes::Outcome::success("Found it. Try printing again.",
                                      Fix::restoreAddress("Office", own)));
    EXPECT_EQ(lpstat(*cups, {"-v", "Office"}), "device for Office: " + announcedURI + "\n");
    cups.reset();

    // Nothing announced and nothing answering: the printer is asleep or off.
    network.killDaemon();
    CupsServer silent({{.name = "Office", .deviceURI = uris[0], .isDefault = true}});
    environment = combined({silent.environment(), network.environment()});
    check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    EXPECT_NE(check.out.find("Your printer isn't answering"), std::string::npos) << check.out;
}

// --dump --offline sends nothing, not even to the printer's address.
TEST(WhereaboutsLive, AnOfflineDumpMakesNoConnection) {
    AvahiNetwork network;
    FarSide wire(network);
    Spool spool;
    auto printer = startPrinter(wire.far().inside({}), network, spool.path, {"-p", printerPort},
                                network.inside({}), printerAddress, printerPort);
    CupsServer cups({{.name = "Office",
                      .deviceURI = "socket://" + std::string(printerAddress) + ":" + printerPort,
                      .isDefault = true}});
    auto environment = combined({cups.environment(), network.environment()});

    long before = wire.connectionsBegun();
    auto dump = tonerwiseInside(network.networkNamespace(), {"--dump", "--offline"}, environment);
    ASSERT_TRUE(dump.exited(0)) << describe(dump);
    EXPECT_EQ(wire.connectionsBegun(), before);
    EXPECT_EQ(dump.out.find("deviceFound"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("announced"), std::string::npos) << dump.out;

    // Allowed, the same dump connects.
    auto allowed = dumpUntil(network.networkNamespace(), environment,
                             [](const nlohmann::json& d) { return d.contains("announced"); });
    EXPECT_GT(wire.connectionsBegun(), before);
    EXPECT_EQ(allowed["queues"][0]["deviceFound"], true);
}

// No printer set up, an IPP Everywhere one announced: its fix sets it up as
// the default, and a page then reaches the printer.
TEST(WhereaboutsLive, ADriverlessPrinterIsSetUpInOneStep) {
    AvahiNetwork network;
    Spool spool;
    // On this machine's loopback, where the private cupsd reaches it too.
    const std::string port = std::to_string(freeLoopbackPort());
    const std::string uri = "ipp://localhost:" + port + "/ipp/print";
    auto printer = startPrinter({}, network, spool.path, {"-n", "localhost", "-p", port}, {},
                                "127.0.0.1", port);
    CupsServer cups({});
    auto environment = combined({cups.environment(), network.environment()});
    auto check = tonerwiseInside(network.networkNamespace(), {"--check"}, environment);
    EXPECT_NE(check.out.find("I found a printer on your network that isn't set up yet: "),
              std::string::npos)
        << check.out;

    cups.useInThisProcess();
    EXPECT_EQ(Fixes::apply(Fix::setUpPrinter("Office Laser", uri)),
              Fixes::Outcome::success("It's set up. Try printing again."));
    EXPECT_EQ(lpstat(cups, {"-d"}), "system default destination: Office_Laser\n");
    // The driver is made in the background.
    auto ppd = cups.folder() / "etc/ppd/Office_Laser.ppd";
    for (int i = 0; i < 100 && !fs::exists(ppd); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(ppd));

    // A JPEG passes without filters, which this machine lacks.
    auto page = cups.folder() / "page.jpg";
    const unsigned char jpeg[] = {
        0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x00,
        0x48, 0x00, 0x48, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4,
        0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x10};
    std::ofstream(page, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
    auto sent = harness::runToEnd({"lp", page.string()}, cups.environment());
    ASSERT_EQ(sent.status, 0) << sent.output;
    bool arrived = false;
    for (int i = 0; i < 150 && !arrived; ++i) {
        for (const auto& entry : fs::directory_iterator(spool.path))
            arrived = arrived || entry.path().extension() == ".jpg";
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(arrived) << "the page never reached the printer";
}

} // namespace
} // namespace tonerwise
