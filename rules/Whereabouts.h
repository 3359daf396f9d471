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

// The one announced printer that is this queue's (the same UUID, else the
// same make and model, letter case ignored); none when no printer or several
// match.
const Announced* movedTo(const PrinterWorld& world, const Queue& queue);

Finding notConnected(const Queue& queue);
Finding printerMoved(const Queue& queue, const DeviceURI::Endpoint& at, const Announced& printer);

// "Q: nothing answers at HOST:PORT".
std::string nothingAnswers(const Queue& queue, const DeviceURI::Endpoint& at);

} // namespace tonerwise::Rules::whereabouts
