// An action that can be offered for a finding. Carrying it out is the fix
// runner's job; here it is only named, labelled and compared.
#pragma once

#include "Maker.h"
#include "World.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tonerwise {

struct Fix {
    struct ResumeQueue {
        std::string queue;
        bool operator==(const ResumeQueue&) const = default;
    };
    struct CancelJobs {
        std::string queue;
        bool operator==(const CancelJobs&) const = default;
    };
    struct MakeDefault {
        std::string queue;
        std::string displayName;
        bool operator==(const MakeDefault&) const = default;
    };
    struct DeleteQueue {
        std::string queue;
        std::string displayName;
        bool operator==(const DeleteQueue&) const = default;
    };
    struct FindCartridges {
        std::vector<Marker> markers;
        std::string query;
        bool operator==(const FindCartridges&) const = default;
    };
    struct FindDriver {
        std::optional<Maker> maker;
        std::string query;
        bool operator==(const FindDriver&) const = default;
    };
    struct PrintTestPage {
        std::string queue;
        bool operator==(const PrintTestPage&) const = default;
    };
    struct Guidance {
        std::string key; // e.g. "add-printer"
        bool operator==(const Guidance&) const = default;
    };
    struct LookAgain {
        bool operator==(const LookAgain&) const = default;
    };
    struct OpenSoftwareUpdate {
        bool operator==(const OpenSoftwareUpdate&) const = default;
    };
    struct AllowLocalNetwork {
        bool operator==(const AllowLocalNetwork&) const = default;
    };
    struct AcceptJobs {
        std::string queue;
        bool operator==(const AcceptJobs&) const = default;
    };
    // Whether the printer can do without a driver of its own is learnt when
    // the fix runs, by asking the printer.
    struct SetUpDriverless {
        std::string queue;
        bool operator==(const SetUpDriverless&) const = default;
    };
    struct ReleaseJobs {
        std::string queue;
        bool operator==(const ReleaseJobs&) const = default;
    };
    // Points a queue at the printer's own announcement, which follows it
    // from address to address. An announcement that carries the printer's
    // own UUID is that printer; a route this computer offers to a device it
    // holds (ipp-usb for a USB printer) proves nothing of the kind, so that
    // one is asked about first.
    struct UseAddress {
        std::string queue;
        std::string uri;
        bool throughThisComputer = false;
        bool operator==(const UseAddress&) const = default;
    };
    // Sets up, as the default, a printer announced on the network that
    // needs no driver. Both fields come from the network.
    struct SetUpPrinter {
        std::string name; // the announced service name
        std::string uri;
        bool operator==(const SetUpPrinter&) const = default;
    };
    // Points a queue at another printer that only claims to be of the same
    // kind: it may be someone else's, so both are named when asking.
    struct UseOtherPrinter {
        std::string queue;
        std::string displayName;
        std::string oldAddress;     // the host the queue prints to now
        std::string printerName;    // announced: data, not proof
        std::string printerAddress; // where it was resolved; empty when unknown
        std::string uri;
        bool operator==(const UseOtherPrinter&) const = default;
    };
    // Puts back the device URI a fix replaced.
    struct RestoreAddress {
        std::string queue;
        std::string uri;
        bool operator==(const RestoreAddress&) const = default;
    };
    // Puts back the driver (PPD file) a fix kept before replacing it.
    struct RestoreDriver {
        std::string queue;
        std::string file;
        bool operator==(const RestoreDriver&) const = default;
    };

    // Sets the paper a queue prints on unless told otherwise.
    struct UsePaper {
        std::string queue;
        std::string media; // an IPP media name: A4 or Letter
        bool operator==(const UsePaper&) const = default;
    };

    // Lets multicast DNS into a firewalld zone, now and after a restart.
    struct AllowDiscovery {
        std::string zone;
        bool operator==(const AllowDiscovery&) const = default;
    };

    // Adds the distribution's piece that lets this computer find printers by
    // their ".local" names (nss-mdns), through the desktop's software
    // installer; with no package known, or no installer, a page says how.
    struct AddNameLookup {
        std::string package; // "libnss-mdns" or "nss-mdns"; empty when not known
        bool operator==(const AddNameLookup&) const = default;
    };

    using Action =
        std::variant<ResumeQueue, CancelJobs, MakeDefault, DeleteQueue, FindCartridges, FindDriver,
                     PrintTestPage, Guidance, LookAgain, OpenSoftwareUpdate, AllowLocalNetwork,
                     AcceptJobs, SetUpDriverless, ReleaseJobs, UseAddress, SetUpPrinter, UsePaper,
                     AllowDiscovery, UseOtherPrinter, RestoreAddress, RestoreDriver, AddNameLookup>;
    Action action;

    static Fix resumeQueue(std::string queue) { return {ResumeQueue{std::move(queue)}}; }
    static Fix cancelJobs(std::string queue) { return {CancelJobs{std::move(queue)}}; }
    static Fix makeDefault(std::string queue, std::string displayName) {
        return {MakeDefault{std::move(queue), std::move(displayName)}};
    }
    static Fix deleteQueue(std::string queue, std::string displayName) {
        return {DeleteQueue{std::move(queue), std::move(displayName)}};
    }
    static Fix findCartridges(std::vector<Marker> markers, std::string query) {
        return {FindCartridges{std::move(markers), std::move(query)}};
    }
    static Fix findDriver(std::optional<Maker> maker, std::string query) {
        return {FindDriver{std::move(maker), std::move(query)}};
    }
    static Fix printTestPage(std::string queue) { return {PrintTestPage{std::move(queue)}}; }
    static Fix guidance(std::string key) { return {Guidance{std::move(key)}}; }
    static Fix lookAgain() { return {LookAgain{}}; }
    static Fix openSoftwareUpdate() { return {OpenSoftwareUpdate{}}; }
    static Fix allowLocalNetwork() { return {AllowLocalNetwork{}}; }
    static Fix acceptJobs(std::string queue) { return {AcceptJobs{std::move(queue)}}; }
    static Fix setUpDriverless(std::string queue) { return {SetUpDriverless{std::move(queue)}}; }
    static Fix releaseJobs(std::string queue) { return {ReleaseJobs{std::move(queue)}}; }
    static Fix useAddress(std::string queue, std::string uri) {
        return {UseAddress{std::move(queue), std::move(uri)}};
    }
    static Fix useRouteOnThisComputer(std::string queue, std::string uri) {
        return {UseAddress{std::move(queue), std::move(uri), true}};
    }
    static Fix setUpPrinter(std::string name, std::string uri) {
        return {SetUpPrinter{std::move(name), std::move(uri)}};
    }

    static Fix usePaper(std::string queue, std::string media) {
        return {UsePaper{std::move(queue), std::move(media)}};
    }
    static Fix restoreAddress(std::string queue, std::string uri) {
        return {RestoreAddress{std::move(queue), std::move(uri)}};
    }
    static Fix restoreDriver(std::string queue, std::string file) {
        return {RestoreDriver{std::move(queue), std::move(file)}};
    }

    static Fix allowDiscovery(std::string zone) { return {AllowDiscovery{std::move(zone)}}; }
    static Fix addNameLookup(std::string package) { return {AddNameLookup{std::move(package)}}; }

    template <class Case> const Case* as() const { return std::get_if<Case>(&action); }
    template <class Case> bool is() const { return std::holds_alternative<Case>(action); }

    // The button text.
    std::string label() const;
    // Whether carrying it out throws something away (never the inviting button).
    bool isDestructive() const;
    // Whether it changes the set-up in a way looking again cannot undo, so
    // the user is asked first: it throws something away, replaces a driver,
    // points a queue at another device, sets up a printer as the default,
    // changes the firewall for good or installs software. Putting back what a fix replaced is the
    // answer to that question, so it does not ask again.
    bool asksFirst() const;
    // A repointing to a route this computer offers, not proven to be the
    // queue's own printer.
    bool throughThisComputer() const;
    // Whether carrying it out installs software on this computer.
    bool installsSoftware() const;
    // Shown with a fix that asks first, naming what changes; absent for
    // every other one.
    std::optional<std::string> reassurance() const;

    bool operator==(const Fix&) const = default;
};

} // namespace tonerwise
