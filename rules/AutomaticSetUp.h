// The rule family of set-ups this computer made by itself: queues cups-browsed
// made for printers it saw (implicitclass://), and USB printers ipp-usb took
// over and offers on this computer as network printers.
#pragma once

#include "Finding.h"
#include "World.h"

#include <vector>

namespace tonerwise::Rules {

// Whether cups-browsed set the queue up (its device URI is implicitclass://).
bool isAutomatic(const Queue& q);

// The announced printer an automatic queue stands for: the one whose service
// name or model cups-browsed made the queue's name from, else the one whose
// model the queue's make and model begins with; none when none or several.
const Announced* standsFor(const PrinterWorld& world, const Queue& q);

// Whether a queue's device URI names the announced printer: the same URI, or
// the same UUID.
bool printsTo(const Queue& q, const Announced& printer);

// Whether the default queue is an automatic one that broke (cups-browsed gone,
// or the queue stopped for want of it) and its printer can be set up without
// a driver: properly, or by using a queue already set up for it by hand.
bool automaticQueueBroken(const PrinterWorld& world);

// The announcement on this computer under which ipp-usb offers the default
// queue's USB printer while it holds it; none when ipp-usb does not run or
// offers no printer that is the queue's.
const Announced* usbRoute(const PrinterWorld& world);

namespace families {

std::vector<Finding> automaticSetUp(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
