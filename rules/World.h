// The world: one immutable snapshot of everything the probes learned about
// printing on this computer. It is the only input of the rule engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tonerwise {

// IPP printer-state values.
enum class QueueState : std::int64_t { idle = 3, processing = 4, stopped = 5 };

std::optional<QueueState> queueStateFromRaw(std::int64_t raw);
std::int64_t rawValue(QueueState state);

// Ordered lowest first: report < warning < error.
enum class ReasonSeverity { report, warning, error };

std::optional<ReasonSeverity> reasonSeverityFromRaw(std::string_view raw);
std::string_view rawValue(ReasonSeverity severity);

// One printer-state-reasons keyword, split into its kind and severity suffix.
struct StateReason {
    std::string kind;
    ReasonSeverity severity = ReasonSeverity::report;
    std::string raw;

    // Classifies a keyword: strips one "-error", "-warning" or "-report" suffix,
    // tried in that order, case-sensitively.
    explicit StateReason(std::string raw);

    // A reason as a recording wrote it: kind and severity are taken as they are.
    static StateReason recorded(std::string kind, ReasonSeverity severity, std::string raw);

    bool operator==(const StateReason&) const = default;

  private:
    StateReason() = default;
};

// One supply: cartridge, toner, drum, waste box...
struct Marker {
    std::string name;
    std::string colorHex;              // empty when the print service gave none
    std::optional<std::int64_t> level; // per cent, or a negative "not known" code

    bool operator==(const Marker&) const = default;
};

// What local-network service discovery found. One case is held at a time.
// notChecked: no browse ran, because the user asked for none (offlineReason)
// or because none could run (the reason says why, e.g. "avahi-daemon is not
// running").
struct NotChecked {
    std::string reason;
    bool operator==(const NotChecked&) const = default;
};
struct SawNothing {
    bool operator==(const SawNothing&) const = default;
};
struct SawOthersNotPrinter {
    std::int64_t othersFound = 0;
    bool operator==(const SawOthersNotPrinter&) const = default;
};
struct SawPrinter {
    bool operator==(const SawPrinter&) const = default;
};
using Discovery = std::variant<NotChecked, SawNothing, SawOthersNotPrinter, SawPrinter>;

// The reason the command line records when the user asked for no browse.
inline constexpr std::string_view offlineReason = "--offline";

enum class LinkKind { wifi, ethernet, unknown };

std::optional<LinkKind> linkKindFromRaw(std::string_view raw);
std::string_view rawValue(LinkKind kind);

struct Link {
    LinkKind kind = LinkKind::unknown;
    bool vpnActive = false;

    bool operator==(const Link&) const = default;
};

// The firewall that decides what reaches this computer from the network.
enum class FirewallKind { firewalld, ufw };

std::optional<FirewallKind> firewallKindFromRaw(std::string_view raw);
std::string_view rawValue(FirewallKind kind);

struct Firewall {
    FirewallKind kind = FirewallKind::firewalld;
    // Whether it lets in the multicast DNS that printers announce themselves
    // with (UDP port 5353).
    bool allowsDiscovery = true;
    // firewalld's zone for the interface the default route uses; empty for ufw.
    std::string zone;

    bool operator==(const Firewall&) const = default;
};

struct Queue {
    std::string name;        // the print service's identifier, used by every command
    std::string displayName; // what the user calls the printer
    bool isDefault = false;
    QueueState state = QueueState::idle;
    std::vector<StateReason> reasons; // in reported order
    std::string deviceURI;            // empty when unknown
    std::string makeAndModel;         // empty when unknown
    std::vector<Marker> markers;
    std::int64_t pendingJobs = 0;
    std::optional<double> oldestJobAge; // seconds; absent when no job is waiting
    bool acceptingJobs = true;          // printer-is-accepting-jobs
    std::string stateMessage;           // printer-state-message, as the service gives it
    // Jobs not yet completed: held for any reason but a password; held for a
    // password (cups-held-for-authentication); stopped by the driver.
    std::int64_t heldJobs = 0;
    std::int64_t jobsWaitingForPassword = 0;
    std::int64_t failedJobs = 0;
    // Jobs that were being sent when the queue stopped and wait for it to go
    // again (printer-stopped): the mark of a queue the print service stopped
    // itself after an error, which a queue paused by hand does not leave.
    std::int64_t jobsStoppedWithQueue = 0;
    // Whether the device the queue prints to is there now (a printer on the
    // USB cable, or something answering at the URI's address); absent when
    // not checked.
    std::optional<bool> deviceFound;
    // The paper it prints on unless told otherwise (media-default), as an
    // IPP media name; empty when the print service gives none.
    std::string paper;
    // Only for the default queue whose printer's host name ends in ".local":
    // whether this computer's own resolver (getaddrinfo, which follows
    // /etc/nsswitch.conf) found an address for it within 2 s, and whether
    // Avahi resolved the same name over multicast DNS in that time. Absent
    // when not checked (no such queue, --offline, or no Avahi to ask).
    std::optional<bool> nameResolves;
    std::optional<bool> nameFoundByAvahi;

    // True when some reason has exactly this kind (no case folding).
    bool has(std::string_view kind) const;

    bool operator==(const Queue&) const = default;
};

// An IPP printer announcing itself on the local network, as resolved.
struct Announced {
    std::string name;         // the DNS-SD service-instance name
    std::string makeAndModel; // its TXT "ty"
    std::string uuid;         // its TXT "UUID"; empty when it gave none
    std::string uri;          // the dnssd:// URI the print service uses for it
    bool driverless = false;  // prints IPP Everywhere or AirPrint raster
    // Announced by this computer itself, at a loopback address: ipp-usb offers
    // the USB printers it holds this way.
    bool onThisComputer = false;
    std::string address; // the numeric address it resolved to; empty when unknown
    bool operator==(const Announced&) const = default;
};

struct PrinterWorld {
    std::vector<Queue> queues; // in the order the print service listed them
    Discovery discovery = SawNothing{};
    Link link;
    // Why the print service could not be asked (no connection, no answer), in
    // technical words; absent when it answered, with or without queues.
    std::optional<std::string> printServiceUnanswered;
    std::vector<Announced> announced; // in name order
    // Whether cups-browsed, which sets up queues for the printers it sees
    // (implicitclass://), runs; read only when such a queue is set up.
    std::optional<bool> cupsBrowsedRuns;
    // Whether ipp-usb, which takes USB printers over and offers them on this
    // computer as network printers, runs; read only when the default queue
    // prints to a USB printer.
    std::optional<bool> ippUsbRuns;
    // The paper this computer is set to use (/etc/papersize, else the
    // locale's), as an IPP media name; empty when neither says.
    std::string paper;
    // The firewall that is on (firewalld running, else ufw enabled); absent
    // when neither is, or when nobody looked.
    std::optional<Firewall> firewall;
    // This computer's distribution as os-release names it: its ID, then the
    // IDs of its ID_LIKE in order ("linuxmint", "ubuntu", "debian"). Read
    // only when a printer's name was looked up; empty when not read or not
    // known.
    std::vector<std::string> distribution;

    // The first queue marked default, else the first queue; none without queues.
    const Queue* defaultQueue() const;

    bool operator==(const PrinterWorld&) const = default;
};

} // namespace tonerwise
