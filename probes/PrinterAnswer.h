// What a fix needs to know at the moment it runs: how a queue is set up now,
// and whether the printer behind it prints without a driver of its own.
// Each call is bounded in time and safe on any thread.
#pragma once

#include "JobListing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::PrinterAnswer {

struct Setting {
    std::string deviceURI;
    std::string makeAndModel;
    bool operator==(const Setting&) const = default;
};

// The queue as the print service has it now; none when it has no such queue
// or cannot be asked.
std::optional<Setting> setting(const std::string& queue);

// The driver (PPD file) the print service serves for the queue now, asked for
// with CUPS-Get-PPD; none for a queue without one, one larger than
// `largestDriverFile`, or when the service cannot be asked.
inline constexpr std::size_t largestDriverFile = 16 * 1024 * 1024;
std::optional<std::string> driverFile(const std::string& queue);

// The queue's jobs not yet completed; none when the service cannot be asked.
std::vector<JobListing::Job> jobs(const std::string& queue);

// True for the address of an IPP printer: ipp, ipps, or dnssd naming an IPP
// service.
bool isIppAddress(std::string_view uri);

// True when the address is one of an IPP printer (ipp, ipps, or dnssd naming
// an IPP service) and the printer answers Get-Printer-Attributes with a page
// format the print service can make without any driver.
bool printsWithoutDriver(const std::string& deviceURI);

} // namespace tonerwise::PrinterAnswer
