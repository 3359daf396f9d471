#include "Probe.h"

#include "CupsProbe.h"
#include "DiscoveryProbe.h"
#include "LinkProbe.h"

namespace tonerwise::Probe {

PrinterWorld world(const DiscoveryPolicy& policy) {
    PrinterWorld world{.queues = CupsProbe::readQueues(), .link = LinkProbe::read()};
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
