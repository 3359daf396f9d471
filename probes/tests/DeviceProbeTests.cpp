/*
 * Tests how a printer's device URI is turned into an answer of present, absent or not checked, the
 * last being an empty optional. The USB rows lay out a fake device tree and put the same question
 * and root to UsbProbe and DeviceProbe, which must agree on USB URIs. Network URIs are tried
 * against a loopback socket that is first open and then closed, and against a name server that
 * stays silent, in a forked child. The last test needs no devices: it feeds resolved services in
 * and compares the printer list that comes out.
 */
#include "probes/AddressProbe.h"
#include "probes/Announcements.h"
#include "probes/DeviceProbe.h"
#include "probes/UsbProbe.h"
#include "tests/support/TemporaryFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A small /sys/bus/usb/devices: one folder per device and per interface,
// each attribute a file with a line feed, as the kernel writes them.
class UsbDevices {
  public:
    UsbDevices() : root_(harness::makeTemporaryFolder("usb-devices-XXXXXX")) {}
    ~UsbDevices() { fs::remove_all(root_); }

    // Interfaces become siblings of the device folder, not children. Device "1-2" with classes
    // {"ff", "07"} gives "1-2", "1-2:1.0" holding ff and "1-2:1.1" holding 07.
    void device(const std::string& name, std::map<std::string, std::string> attributes,
                const std::vector<std::string>& interfaceClasses) {
        write(name, attributes);
        for (std::size_t i = 0; i < interfaceClasses.size(); ++i)
            write(name + ":1." + std::to_string(i), {{"bInterfaceClass", interfaceClasses[i]}});
    }
    const fs::path& root() const { return root_; }

  private:
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before a probe reads them.
    void write(const std::string& folder, const std::map<std::string, std::string>& attributes) {
        fs::create_directories(root_ / folder);
        for (const auto& [key, value] : attributes)
            std::ofstream(root_ / folder / key) << value << "\n";
    }
    fs::path root_;
};

// The space is escaped here but plain in the product attribute, so a match depends on decoding the
// URI first.
const char* const brotherURI = "usb://Brother/HL-L2350DW%20series?serial=E78234K9N123456";

TEST(UsbProbe, FindsTheAttachedPrinterTheURINames) {
    struct Case {
        const char* what;
        std::function<void(UsbDevices&)> lay;
        const char* uri;
        bool attached;
    };
    // Class 09 is a hub. It sits beside the devices of the other layouts, so a probe has to pass
    // over it to reach them.
    auto hub = [](UsbDevices& d) {
        d.device("usb1", {{"manufacturer", "Linux xhci-hcd"}, {"product", "xHCI Host Controller"}},
                 {"09"});
    };
    auto brother = [hub](UsbDevices& d) {
        hub(d);
        d.device("1-1.4",
                 {{"manufacturer", "Brother"},
                  {"product", "HL-L2350DW series"},
                  {"serial", "E78234K9N123456"}},
                 {"07"});
    };
    // The printer class 07 is on the second interface, behind a vendor-specific one, so looking at
    // the first interface alone would miss this printer.
    auto noSerial = [hub](UsbDevices& d) {
        hub(d);
        d.device("1-2", {{"manufacturer", "Brother"}, {"product", "HL-L2350DW series"}},
                 {"ff", "07"});
    };
    // The manufacturer attribute is spelled out while the URIs below say HP, and the product
    // repeats the make in front of the model. Both spellings must lead to the same device.
    auto another = [hub](UsbDevices& d) {
        hub(d);
        d.device("1-3",
                 {{"manufacturer", "Hewlett-Packard"},
                  {"product", "HP LaserJet 1020"},
                  {"serial", "KJ0X1"}},
                 {"07"});
    };
    // Differs from the Brother layout only in the interface class, 08 for mass storage, so
    // matching strings alone must not be enough.
    auto sameNotPrinter = [hub](UsbDevices& d) {
        hub(d);
        d.device("1-1.4",
                 {{"manufacturer", "Brother"},
                  {"product", "HL-L2350DW series"},
                  {"serial", "E78234K9N123456"}},
                 {"08"});
    };
    // A serial decides only when both sides have one: OTHER against E78234K9N123456 is a mismatch,
    // but a serial missing from the URI or from the device leaves make and model to decide. These
    // must still agree, so HL-L2370DW does not match an attached HL-L2350DW.
    const std::vector<Case> cases{
        {"attached, with its serial", brother, brotherURI, true},
        {"attached, another serial", brother, "usb://Brother/HL-L2350DW%20series?serial=OTHER",
         false},
        {"attached, the URI without a serial", brother, "usb://Brother/HL-L2350DW%20series", true},
        {"attached without a serial", noSerial, brotherURI, true},
        {"attached without a serial, another model", noSerial, "usb://Brother/HL-L2370DW%20series",
         false},
        {"another printer", another, brotherURI, false},
        {"another printer, by its make", another, "usb://HP/HP%20LaserJet%201020?serial=KJ0X1",
         true},
        {"another printer, by make and model", another, "usb://HP/HP%20LaserJet%201020?interface=1",
         true},
        {"the same strings, but a storage device", sameNotPrinter, brotherURI, false},
        {"none", hub, brotherURI, false},
        {"nothing at all", [](UsbDevices&) {}, brotherURI, false},
        {"not a USB URI", brother, "file:///dev/usb/lp0", false},
    };
    for (const auto& c : cases) {
        UsbDevices devices;
        c.lay(devices);
        EXPECT_EQ(UsbProbe::attached(c.uri, devices.root()), c.attached) << c.what;
        // For the file URI the two probes differ on purpose: UsbProbe says false, while
        // DeviceProbe says nothing is known.
        EXPECT_EQ(DeviceProbe::found(c.uri, devices.root()),
                  DeviceURI::isUsb(c.uri) ? std::optional(c.attached) : std::nullopt)
            << c.what;
    }
    // A missing device tree reads as no printer attached, not as an error.
    EXPECT_FALSE(UsbProbe::attached(brotherURI, "/nonexistent/usb/devices"));
}

// A listening socket on loopback, closed when the test ends.
class Listener {
  public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. Nothing calls
    // accept: the kernel completes connections into the backlog of 4, so no server thread is
    // needed.
    Listener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{
            .sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 4) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { stop(); }
    // Setting the descriptor to -1 makes a second call harmless. The destructor calls this again
    // after a test has stopped the listener, and by then the old number could belong to another
    // file.
    void stop() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    std::uint16_t port() const { return port_; }

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

TEST(AddressProbe, AnswersWhenAConnectionOpens) {
    Listener listener;
    DeviceURI::Endpoint at{"127.0.0.1", listener.port()};
    EXPECT_EQ(AddressProbe::answers(at), true);
    EXPECT_EQ(DeviceProbe::found("socket://127.0.0.1:" + std::to_string(listener.port()), "/"),
              true);
    // With the listener gone, the kernel refuses connections to that port. The endpoint kept its
    // own copy of the port number, so the same address is asked again.
    listener.stop();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AddressProbe::answers(at), false);
    EXPECT_EQ(DeviceProbe::found("ipp://127.0.0.1:" + std::to_string(at.port) + "/ipp/print", "/"),
              false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "a refusal is an answer at once";
    // A service name and a queue on localhost are reported as not checked, which differs from the
    // false given for a refused connection.
    EXPECT_EQ(DeviceProbe::found("dnssd://Office._ipp._tcp.local/", "/"), std::nullopt);
    EXPECT_EQ(DeviceProbe::found("ipp://localhost:631/printers/x", "/"), std::nullopt);
}

// In a child with a network and mounts of its own, where the only name
// server is a socket on its own loopback that never answers: the printer's
// name cannot be looked up, so nothing is known about it, which is not the
// same as nothing answering. The child's exit status is the verdict: 0 when
// the probe said "not checked" in time.
int lookUpWithASilentNameServer(const fs::path& folder) {
    // The fork keeps the new namespaces and mounts away from the test process. The child leaves
    // through _exit, so it does not run the exit handlers it inherited from the test program.
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Mounts are made private first, or the bind mounts below could spread to the host's /etc.
        // A new network namespace starts with its loopback down, hence the ip command. Statuses 10
        // to 12 mean the setup failed, 3 a late answer and 4 a wrong one.
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            std::system("ip link set lo up") != 0)
            ::_exit(10);
        // Bound but never read, so queries vanish without a reply. With no socket on port 53 the
        // kernel would report the port unreachable and the lookup could fail at once.
        int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{
            .sin_family = AF_INET, .sin_port = htons(53), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (silent < 0 || ::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            ::_exit(11);
        const auto resolv = folder / "resolv.conf";
        const auto nsswitch = folder / "nsswitch.conf";
        // The resolver would wait 10 s for its single attempt, so only the probe's own limit of 1
        // s can bring the answer in under 3 s.
        std::ofstream(resolv) << "nameserver 127.0.0.1\noptions timeout:10 attempts:1\n";
        std::ofstream(nsswitch) << "hosts: dns\n";
        if (::mount(resolv.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nsswitch.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(12);
        auto start = std::chrono::steady_clock::now();
        auto answered = AddressProbe::answers({"printer.example", 631}, 1000ms);
        bool inTime = std::chrono::steady_clock::now() - start < 3s;
        auto found = DeviceProbe::found("ipp://printer.example/ipp/print", "/");
        ::_exit(!inTime ? 3 : answered == std::nullopt && found == std::nullopt ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, as a failed fork does, so neither can pass for the
    // verdict 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AddressProbe, ALookupThatNeverAnswersIsNotChecked) {
    auto folder = harness::makeTemporaryFolder("silent-dns-XXXXXX");
    EXPECT_EQ(lookUpWithASilentNameServer(folder), 0);
    fs::remove_all(folder);
}

TEST(Announcements, ListsEachIppPrinterOnceInNameOrder) {
    using ServiceBrowser::Resolved;
    std::vector<Resolved> services{
        {"Office Laser",
         "_ipps._tcp",
         "local",
         {"txtvers=1", "ty=Acme Laser 100", "UUID=0a1b-22", "pdl=application/pdf,image/urf"},
         false,
         "192.0.2.9"},
        {"Office Laser",
         "_ipp._tcp",
         "local",
         {"txtvers=1", "ty=Acme Laser 100", "UUID=0a1b-22", "pdl=application/pdf,image/urf"},
         false,
         "fe80::1"},
        {"Office Laser",
         "_ipp._tcp",
         "local", // again, on another interface
         {"ty=Acme Laser 100", "UUID=0a1b-22"},
         false,
         "192.0.2.7"},
        {"Büro (2)", "_ipps._tcp", "local.", {"ty=Acme Jet", "pdl=image/PWG-Raster"}},
        {"Airy", "_ipp._tcp", "local", {"URF=W8,SRGB24", "pdl=application/pdf", "uuid=x"}},
        {"Old", "_ipp._tcp", "local", {"ty=Acme Old", "pdl=application/postscript,image/urfx"}},
        {"Scanner", "_uscan._tcp", "local", {"ty=Acme Scan"}},
    };
    // Airy shows that the uuid key matches in either case and that a missing ty leaves the make
    // empty. "local." and "local" give the same URI ending. Old gets false because image/urfx must
    // not pass for image/urf.
    EXPECT_EQ(
        Announcements::printers(services),
        (std::vector<Announced>{
            {"Airy", "", "x", "dnssd://Airy._ipp._tcp.local/?uuid=x", true},
            {"Büro (2)", "Acme Jet", "", "dnssd://B%C3%BCro%20%282%29._ipps._tcp.local/", true},
            {"Office Laser", "Acme Laser 100", "0a1b-22",
             "dnssd://Office%20Laser._ipp._tcp.local/?uuid=0a1b-22", true, false, "192.0.2.7"},
            {"Old", "Acme Old", "", "dnssd://Old._ipp._tcp.local/", false},
        }));
}

} // namespace
} // namespace tonerwise
