#include "Probe.h"

#include "CupsProbe.h"
#include "DiscoveryProbe.h"
#include "LinkProbe.h"

namespace tonerwise::Probe {

PrinterWorld world(const DiscoveryPolicy& policy) {
    auto printService = CupsProbe::read();
    PrinterWorld world{.queues = std::move(printService.queues),
                       .link = LinkProbe::read(),
                       .printService = std::move(printService.problem)};
    if (const auto* skip = std::get_if<Skip>(&policy)) {
        world.discovery = NotChecked{skip->reason};
        return world;
    }
    std::optional<std::string> name;
    if (const Queue* target = world.defaultQueue())
        name = DiscoveryProbe::serviceName(target->deviceURI);
    world.discovery = DiscoveryProbe::look(name, discoveryTimeout);
    return world;
}

} // namespace tonerwise::Probe
