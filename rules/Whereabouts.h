// Findings about where the default printer is: on its cable, at its address,
// or announced somewhere else on the network.
#pragma once

#include "DeviceURI.h"
#include "Finding.h"
#include "World.h"

#include <string>

namespace tonerwise::Rules::whereabouts {

// "announced: NAME (MAKE AND MODEL)".
std::string announcedLine(const Announced& printer);

// The one announced printer that may be this queue's. Only the UUID of the
// queue's own printer (its URI's uuid=) proves it is; without one known, a
// printer of the same make and model (letter case ignored) is only of the
// same kind, as a colleague's identical one would be. None when no printer or
// several match, or when the queue's UUID is known and nothing announces it.
struct Match {
    const Announced* printer = nullptr;
    bool sameUUID = false;
};
Match movedTo(const PrinterWorld& world, const Queue& queue);

Finding notConnected(const Queue& queue);
Finding printerMoved(const Queue& queue, const DeviceURI::Endpoint& at, const Announced& printer);
// Nothing answers at the queue's address; a printer that only claims the same
// make and model is announced: pointing the queue at it asks first.
Finding sameKindPrinter(const Queue& queue, const DeviceURI::Endpoint& at,
                        const Announced& printer);

// "Q: nothing answers at HOST:PORT".
std::string nothingAnswers(const Queue& queue, const DeviceURI::Endpoint& at);

} // namespace tonerwise::Rules::whereabouts
