// Everything a fix reads or starts while it is carried out, in one place: the
// program fills it from this computer, a demonstration from a recording, so a
// replayed fix never asks this computer's print service.
#pragma once

#include "KeptDriver.h"
#include "Outcome.h"
#include "Tools.h"
#include "Workspace.h"
#include "probes/JobListing.h"
#include "probes/PrinterAnswer.h"
#include "rules/World.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tonerwise::Fixes {

struct Context {
    // Starts one of the print system's tools.
    ToolRunner run;
    // The queue's jobs not yet completed.
    std::function<std::vector<JobListing::Job>(const std::string& queue)> jobs;
    // How the queue is set up now; none when there is no such queue.
    std::function<std::optional<PrinterAnswer::Setting>(const std::string& queue)> setting;
    // Whether the printer at the address prints without a driver of its own.
    std::function<bool(const std::string& deviceURI)> printsWithoutDriver;
    // The driver (PPD file) the print service serves for the queue now.
    std::function<std::optional<std::string>(const std::string& queue)> driverFile;
    // Keeps a copy of a driver before it is replaced, and reads one back.
    std::function<KeptDriver::Outcome(const std::string& queue, const std::string& text)>
        keepDriver;
    std::function<std::optional<std::string>(const std::string& path)> readKeptDriver;
    // Waits, `within` at most, until `done` holds for the driver the print
    // service serves for the queue and the make-and-model it reports (it
    // builds a new driver in the background); whether it came to hold.
    using DriverNow =
        std::function<bool(const std::string& driver, const std::string& makeAndModel)>;
    std::function<bool(const std::string& queue, const DriverNow& done,
                       std::chrono::milliseconds within)>
        awaitDriver;
    // The names of every queue there is.
    std::function<std::set<std::string>()> queueNames;
    // Installs packages through the desktop's software installer, `success`
    // being the message when it did; none when there is no installer.
    std::function<std::optional<Outcome>(const std::vector<std::string>& packages,
                                         const std::string& success)>
        install;
    // Opens a page, a settings page or a message for the user.
    std::function<Workspace::Opening(const std::string& address)> open;
};

// This computer: its print service and printers, the real tools (each given
// `toolLimit`) and the desktop.
Context live(std::chrono::milliseconds toolLimit = Tools::timeLimit);

// The recording: its queues answer every look-up (a recording counts the
// jobs held and stopped, which stand for the jobs), each tool and the
// software installer report what they say when they work, and pages still
// open on this desktop.
Context recorded(const PrinterWorld& world);

} // namespace tonerwise::Fixes
