/*
 * Puts questions to the print service, or to a printer directly, through libcups and gives up on
 * each after a fixed time. The public functions hand a blocking ask function to Abandonable::run
 * with a deadline, and turn a missing answer into none, false or an empty list. Work that misses
 * its deadline may still be running, so each lambda holds its own copy of the queue name or
 * address.
 */
#include "PrinterAnswer.h"

#include "Abandonable.h"
#include "rules/DeviceURI.h"

#include <array>
#include <chrono>
#include <cups/cups.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonerwise::PrinterAnswer {

namespace {

// Long enough for a printer waking from sleep, short enough for someone
// waiting at a button.
constexpr auto answerLimit = std::chrono::seconds(15);
// Less than answerLimit, so that a connection made at the last moment still leaves about five
// seconds for the request.
constexpr int connectMilliseconds = 10000;

// Counted from the moment of the call, so each question gets the full limit.
auto deadline() {
    return std::chrono::steady_clock::now() + answerLimit;
}

// Returning null tells libcups to give up on authentication. Its default callback would prompt on
// the terminal and block. libcups keeps the callback per thread, so it is set again inside each
// piece of work.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

// The formats CUPS's driverless setup knows how to make pages in.
bool hasDriverlessFormat(ipp_t* response) {
    constexpr std::array<std::string_view, 3> formats{"image/pwg-raster", "image/urf",
                                                      "application/pdf"};
    // A missing attribute counts as zero values, so a printer that does not list its formats gives
    // false.
    ipp_attribute_t* supported =
        ippFindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE);
    for (int i = 0; i < ippGetCount(supported); ++i)
        for (std::string_view format : formats)
            if (const char* offered = ippGetString(supported, i, nullptr); offered == format)
                return true;
    return false;
}

bool askPrinter(const std::string& deviceURI) {
    cupsSetPasswordCB2(noPassword, nullptr);
    // A destination made up on the stack, with the device URI as its one option: together with
    // CUPS_DEST_FLAGS_DEVICE it makes libcups connect to the printer itself, not to a queue of the
    // service. The casts are there because the structs have non-const members.
    cups_option_t option{const_cast<char*>("device-uri"), const_cast<char*>(deviceURI.c_str())};
    cups_dest_t dest{const_cast<char*>("printer"), nullptr, 0, 1, &option};
    char resource[1024] = "";
    http_t* http = cupsConnectDest(&dest, CUPS_DEST_FLAGS_DEVICE, connectMilliseconds, nullptr,
                                   resource, sizeof resource, nullptr, nullptr);
    if (!http)
        return false;
    char uri[1024];
    httpAssembleURI(
        HTTP_URI_CODING_ALL, uri, sizeof uri, deviceURI.starts_with("ipps:") ? "ipps" : "ipp",
        nullptr, httpGetHostname(http, nullptr, 0), httpAddrPort(httpGetAddress(http)), resource);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "document-format-supported");
    ipp_t* response = cupsDoRequest(http, request, resource);
    // IPP's success codes run from 0 up to this one, so an answer that merely ignored some
    // attribute still counts.
    bool answered =
        cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE && hasDriverlessFormat(response);
    ippDelete(response);
    httpClose(http);
    return answered;
}

std::optional<Setting> askService(const std::string& queue) {
    cupsSetPasswordCB2(noPassword, nullptr);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest)
        return std::nullopt;
    // Gives a copy, since the option values belong to dest and go with it at cupsFreeDests. An
    // option that is not set becomes an empty string.
    auto option = [&](const char* name) {
        const char* value = cupsGetOption(name, dest->num_options, dest->options);
        return std::string(value ? value : "");
    };
    Setting found{option("device-uri"), option("printer-make-and-model")};
    cupsFreeDests(1, dest);
    return found;
}

// The PPD follows the answer's attributes; cupsDoIORequest writes it to a
// file, here one in memory that goes with the descriptor.
std::optional<std::string> askDriverFile(const std::string& queue) {
    cupsSetPasswordCB2(noPassword, nullptr);
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                connectMilliseconds, nullptr);
    if (!http)
        return std::nullopt;
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PPD);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    int file = memfd_create("tonerwise-driver", MFD_CLOEXEC);
    if (file < 0) {
        // Deleted by hand only on this path, where the request is never sent; cupsDoIORequest
        // frees it otherwise.
        ippDelete(request);
        httpClose(http);
        return std::nullopt;
    }
    ipp_t* response = cupsDoIORequest(http, request, "/", -1, file);
    bool served = response && ippGetStatusCode(response) == IPP_STATUS_OK;
    ippDelete(response);
    httpClose(http);
    std::optional<std::string> text;
    struct stat size {};
    // An empty file or one over largestDriverFile gives none, and the size is checked before any
    // memory is set aside for the text.
    if (served && fstat(file, &size) == 0 && size.st_size > 0 &&
        std::size_t(size.st_size) <= largestDriverFile) {
        std::string read(std::size_t(size.st_size), '\0');
        // Reads from offset 0 whatever the descriptor's position, which writing has left at the
        // end. A short read gives none rather than half a PPD.
        if (pread(file, read.data(), read.size(), 0) == size.st_size)
            text = std::move(read);
    }
    close(file);
    return text;
}

} // namespace

// run wraps the optional in another one; value_or flattens them, so a late answer and a queue
// without a PPD look the same to the caller.
std::optional<std::string> driverFile(const std::string& queue) {
    return Abandonable::run([queue] { return askDriverFile(queue); }, deadline())
        .value_or(std::nullopt);
}

bool isIppAddress(std::string_view uri) {
    if (uri.starts_with("ipp://") || uri.starts_with("ipps://"))
        return true;
    return uri.starts_with("dnssd://") && (uri.find("._ipp._tcp") != std::string_view::npos ||
                                           uri.find("._ipps._tcp") != std::string_view::npos);
}

std::optional<Setting> setting(const std::string& queue) {
    return Abandonable::run([queue] { return askService(queue); }, deadline())
        .value_or(std::nullopt);
}

// An empty list can mean no jobs or no answer in time.
std::vector<JobListing::Job> jobs(const std::string& queue) {
    auto listed = Abandonable::run(
        [queue] {
            cupsSetPasswordCB2(noPassword, nullptr);
            return JobListing::notCompleted(queue);
        },
        deadline());
    return listed ? std::move(*listed) : std::vector<JobListing::Job>{};
}

bool printsWithoutDriver(const std::string& deviceURI) {
    // Settled from the address first, so other devices cost no connection and no wait.
    if (!DeviceURI::reachesIppPrinter(deviceURI))
        return false;
    return Abandonable::run([deviceURI] { return askPrinter(deviceURI); }, deadline())
        .value_or(false);
}

} // namespace tonerwise::PrinterAnswer
