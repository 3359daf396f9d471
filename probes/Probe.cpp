#include "Probe.h"

#include "CupsProbe.h"
#include "Daemons.h"
#include "DeviceProbe.h"
#include "DiscoveryProbe.h"
#include "FirewallProbe.h"
#include "LinkProbe.h"
#include "NameProbe.h"
#include "OsRelease.h"
#include "PaperProbe.h"
#include "RouteLookup.h"
#include "UsbProbe.h"
#include "rules/AutomaticSetUp.h"
#include "rules/DeviceURI.h"
#include "rules/Overloaded.h"

#include <algorithm>
#include <future>

namespace tonerwise::Probe {

PrinterWorld world(const DiscoveryPolicy& policy) {
    // The firewall matters only to what a browse sees, so it is asked only
    // when one runs (no bus is touched otherwise), beside the print service.
    std::future<std::optional<Firewall>> firewall;
    if (std::holds_alternative<Allowed>(policy))
        firewall = std::async(std::launch::async,
                              [] { return FirewallProbe::read(RouteLookup::internetInterface()); });
    auto printService = CupsProbe::read();
    PrinterWorld world{.link = LinkProbe::read(), .paper = PaperProbe::systemPaper()};
    std::visit(Overloaded{[&](std::vector<Queue>& queues) { world.queues = std::move(queues); },
                          [&](CupsProbe::Unanswered& why) {
                              world.printServiceUnanswered = std::move(why.reason);
                          }},
               printService);
    // The programs that set printers up by themselves, asked about only where
    // a queue depends on them; a look at this computer's processes, never the network.
    if (std::any_of(world.queues.begin(), world.queues.end(), Rules::isAutomatic))
        world.cupsBrowsedRuns = Daemons::running("cups-browsed");
    if (const Queue* q = world.defaultQueue(); q && DeviceURI::isUsb(q->deviceURI))
        world.ippUsbRuns = Daemons::running("ipp-usb");
    if (const auto* skip = std::get_if<Skip>(&policy)) {
        world.discovery = NotChecked{skip->reason};
        return world;
    }
    std::optional<std::string> name;
    Queue* target = world.queues.empty()
                        ? nullptr
                        : &world.queues[std::size_t(world.defaultQueue() - world.queues.data())];
    std::future<std::optional<bool>> found;
    // A printer's ".local" name, looked up both ways beside the browse: the
    // system's way and Avahi's.
    std::optional<std::string> host =
        target ? DeviceURI::localHostName(target->deviceURI) : std::nullopt;
    std::future<bool> bySystem;
    std::future<std::optional<bool>> byAvahi;
    if (host) {
        bySystem = std::async(std::launch::async,
                              [name = *host] { return NameProbe::systemResolves(name); });
        byAvahi = std::async(std::launch::async,
                             [name = *host] { return NameProbe::avahiResolves(name); });
    }
    if (target) {
        name = DiscoveryProbe::serviceName(target->deviceURI);
        // Beside the browse, so that it adds nothing to the time a check takes.
        found = std::async(std::launch::async, [uri = target->deviceURI] {
            return DeviceProbe::found(uri, UsbProbe::devicesFolder);
        });
    }
    auto survey = DiscoveryProbe::survey(name, discoveryTimeout);
    world.discovery = std::move(survey.discovery);
    world.announced = std::move(survey.announced);
    if (target)
        target->deviceFound = found.get();
    if (host) {
        target->nameResolves = bySystem.get();
        target->nameFoundByAvahi = byAvahi.get();
        world.distribution = OsRelease::distribution();
    }
    world.firewall = firewall.get();
    return world;
}

std::variant<PrinterWorld, Uncollected> collect(const DiscoveryPolicy& policy) {
    // Collection never fails by design; anything that escapes it (memory,
    // threads that cannot start inside it) means there is no world.
    try {
        return world(policy);
    } catch (const std::exception& error) {
        return Uncollected{error.what()};
    } catch (...) {
        return Uncollected{"unknown failure"};
    }
}

} // namespace tonerwise::Probe
