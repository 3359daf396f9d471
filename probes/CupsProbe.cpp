#include "CupsProbe.h"

#include "Abandonable.h"
#include "JobListing.h"
#include "OptionText.h"
#include "PercentEncoding.h"

#include <array>
#include <chrono>
#include <cups/cups.h>
#include <map>
#include <strings.h>

namespace tonerwise::CupsProbe {

namespace {

struct Jobs {
    std::int64_t count = 0;
    std::optional<time_t> oldest;
    std::int64_t held = 0;
    std::int64_t waitingForPassword = 0;
    std::int64_t failed = 0;
    std::int64_t stoppedWithQueue = 0;
};

// Queue names are matched without regard to case by the print service.
struct CaseInsensitive {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};
using JobsByQueue = std::map<std::string, Jobs, CaseInsensitive>;

// One query for the active jobs of all users on every queue, grouped by the
// queue each job was sent to: the same counts and oldest times as one query
// per queue, without a round trip per queue.
JobsByQueue readJobs() {
    JobsByQueue result;
    for (const JobListing::Job& job : JobListing::notCompleted()) {
        if (job.queue.empty())
            continue;
        Jobs& jobs = result[job.queue];
        ++jobs.count;
        if (!jobs.oldest || job.created < *jobs.oldest)
            jobs.oldest = job.created;
        jobs.held += job.isHeld() ? 1 : 0;
        jobs.waitingForPassword += job.waitsForPassword() ? 1 : 0;
        jobs.failed += job.failedInDriver() ? 1 : 0;
        jobs.stoppedWithQueue += job.stoppedWithQueue() ? 1 : 0;
    }
    return result;
}

// printer-state-message is not among what the destination list carries.
using MessageByQueue = std::map<std::string, std::string, CaseInsensitive>;

MessageByQueue readMessages() {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static constexpr std::array<const char*, 2> wanted{"printer-name", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    MessageByQueue result;
    std::string name;
    std::string message;
    auto finish = [&] {
        if (!name.empty())
            result[name] = message;
        name.clear();
        message.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !ippGetName(a)) {
            finish();
            continue;
        }
        const char* text = ippGetString(a, 0, nullptr);
        if (!text)
            continue;
        if (std::string_view(ippGetName(a)) == "printer-name")
            name = text;
        else if (std::string_view(ippGetName(a)) == "printer-state-message")
            message = text;
    }
    finish();
    ippDelete(response);
    return result;
}

std::optional<std::string_view> option(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    if (!value || !*value)
        return std::nullopt;
    return value;
}

double secondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Queue queue(const cups_dest_t& dest, const JobsByQueue& allJobs, const MessageByQueue& messages,
            double now) {
    std::string name = dest.name ? dest.name : "";
    auto found = allJobs.find(name);
    Jobs jobs = found == allJobs.end() ? Jobs{} : found->second;
    auto message = messages.find(name);
    return {
        .name = name,
        .displayName = std::string(option(dest, "printer-info").value_or(name)),
        .isDefault = dest.is_default != 0,
        .state = OptionText::state(option(dest, "printer-state")),
        .reasons = OptionText::reasons(option(dest, "printer-state-reasons")),
        .deviceURI = std::string(option(dest, "device-uri").value_or("")),
        .makeAndModel = std::string(option(dest, "printer-make-and-model").value_or("")),
        .markers = OptionText::markers(option(dest, "marker-names"), option(dest, "marker-colors"),
                                       option(dest, "marker-levels")),
        .pendingJobs = jobs.count,
        // Not clamped: a job stamped in the future has a negative age.
        .oldestJobAge =
            jobs.oldest ? std::optional(now - static_cast<double>(*jobs.oldest)) : std::nullopt,
        .acceptingJobs = option(dest, "printer-is-accepting-jobs") != "false",
        .stateMessage = message == messages.end() ? "" : message->second,
        .heldJobs = jobs.held,
        .jobsWaitingForPassword = jobs.waitingForPassword,
        .failedJobs = jobs.failed,
        .jobsStoppedWithQueue = jobs.stoppedWithQueue,
        // The destination list carries every *-default without its suffix.
        .paper = std::string(option(dest, "media").value_or("")),
    };
}

// The print service's own destinations only. cupsGetDests would also browse
// the local network for printers nobody has added (for a second, or without
// end on a bus that never answers), even when the caller asked for no network
// discovery; with the mask below the library skips that browse.
struct DestinationList {
    int count = 0;
    cups_dest_t* dests = nullptr;
    ipp_status_t status = IPP_STATUS_OK; // of the enumeration
};

int keep(void* userData, unsigned, cups_dest_t* dest) {
    auto* list = static_cast<DestinationList*>(userData);
    list->count = cupsCopyDest(dest, list->count, &list->dests); // kept in the library's order
    return 1;
}

DestinationList readDestinations() {
    DestinationList list;
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, 0, nullptr, 0, CUPS_PRINTER_DISCOVERED, keep, &list);
    list.status = cupsLastError();
    // The enumeration marks the server's default (or PRINTER/LPDEST); the
    // user's own (lpoptions -d) comes from the named lookup, which asks the
    // server but never the network. One destination is marked, as cupsGetDests
    // would.
    if (cups_dest_t* userDefault = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
        for (int i = 0; i < list.count; ++i) {
            const cups_dest_t& d = list.dests[i];
            bool sameInstance = d.instance && userDefault->instance
                                    ? strcasecmp(d.instance, userDefault->instance) == 0
                                    : !d.instance && !userDefault->instance;
            list.dests[i].is_default = strcasecmp(d.name, userDefault->name) == 0 && sameInstance;
        }
        cupsFreeDests(1, userDefault);
    }
    return list;
}

// A scheduler that takes requests and never answers (stopped, wedged) would
// hold libcups, and with it the check, for ever; one listing thousands of
// queues answers well within this.
constexpr auto answerLimit = std::chrono::seconds(10);

// libcups' own answer to a scheduler that asks who is there prompts on the
// terminal and waits for a reply; a check never signs in, so it gives none
// and the request is refused at once.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

Reading readAll() {
    // The callback belongs to the thread that sets it: this one.
    cupsSetPasswordCB2(noPassword, nullptr);
    DestinationList list = readDestinations();
    Reading result;
    if (list.dests && list.count >= 1) {
        JobsByQueue jobs = readJobs();
        MessageByQueue messages = readMessages();
        double now = secondsSince1970();
        std::vector<Queue> queues;
        for (int i = 0; i < list.count; ++i)
            queues.push_back(queue(list.dests[i], jobs, messages, now));
        result = std::move(queues);
    } else if (list.status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        // How libcups says that it got no connection, or lost it: no socket,
        // nobody listening, the scheduler gone mid-answer. (Its error text then
        // is a stale errno.) A service with no queues answers "not found".
        result = Unanswered{"cannot connect to the print service at " + std::string(cupsServer())};
    }
    cupsFreeDests(list.count, list.dests);
    return result;
}

} // namespace

Reading read() {
    // A fresh thread also has libcups read its settings (server, HOME) afresh.
    if (auto reading = Abandonable::run(readAll, std::chrono::steady_clock::now() + answerLimit))
        return std::move(*reading);
    return Unanswered{"the print service at " + std::string(cupsServer()) +
                      " did not answer within " + std::to_string(answerLimit.count()) + " seconds"};
}

std::vector<Queue> readQueues() {
    auto reading = read();
    if (auto* queues = std::get_if<std::vector<Queue>>(&reading))
        return std::move(*queues);
    return {};
}

} // namespace tonerwise::CupsProbe
