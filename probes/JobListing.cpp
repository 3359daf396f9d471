/*
 * Sends the print service one IPP Get-Jobs request and turns the flat run of attributes in its
 * answer into Job records. notCompleted builds the request and walks the answer, take files each
 * attribute into the job being gathered, and a separator closes that job. The Job predicates work
 * only from the stored state, reasons, message and sent flag, so they ask the service nothing
 * more.
 */
#include "JobListing.h"

#include "PercentEncoding.h"

#include <algorithm>
#include <array>
#include <cups/cups.h>
#include <optional>

namespace tonerwise::JobListing {

namespace {

bool hasReason(const Job& job, std::string_view wanted) {
    return std::find(job.reasons.begin(), job.reasons.end(), wanted) != job.reasons.end();
}

// The library names a job's queue by the last part of its printer URI, with
// its escapes: "a b" comes as "a%20b".
std::string queueOf(const char* printerURI) {
    std::string_view uri = printerURI;
    auto slash = uri.rfind('/');
    std::string last(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
    return PercentEncoding::decoded(last).value_or(last);
}

// Attributes may come in any order, and names not listed here are passed over. An absent one
// leaves its field at the default, so a job without an id stays at 0 and notCompleted drops it.
// time-at-processing counts only as an integer above 0, because IPP gives a job that has not
// started a no-value tag instead.
void take(Job& job, ipp_attribute_t* attribute) {
    std::string_view name = ippGetName(attribute);
    if (name == "job-id")
        job.id = ippGetInteger(attribute, 0);
    else if (name == "job-printer-uri" && ippGetString(attribute, 0, nullptr))
        job.queue = queueOf(ippGetString(attribute, 0, nullptr));
    else if (name == "time-at-creation")
        job.created = ippGetInteger(attribute, 0);
    else if (name == "job-state")
        job.state = static_cast<JobState>(ippGetInteger(attribute, 0));
    else if (name == "job-state-reasons")
        for (int i = 0; i < ippGetCount(attribute); ++i) {
            if (const char* reason = ippGetString(attribute, i, nullptr))
                job.reasons.emplace_back(reason);
        }
    else if (name == "time-at-processing")
        job.sent = ippGetValueTag(attribute) == IPP_TAG_INTEGER && ippGetInteger(attribute, 0) > 0;
    else if (name == "job-printer-state-message" && ippGetString(attribute, 0, nullptr))
        job.message = ippGetString(attribute, 0, nullptr);
}

} // namespace

bool Job::waitsForPassword() const {
    return state == JobState::held && hasReason(*this, "cups-held-for-authentication");
}

// A held job answers true to exactly one of waitsForPassword and isHeld.
bool Job::isHeld() const {
    return state == JobState::held && !waitsForPassword();
}

// One sign is enough, whatever the job's state. The message has to match exactly, while a reason
// need only begin with the prefix.
bool Job::failedInDriver() const {
    return hasReason(*this, "job-completed-with-errors") || message == "Filter failed" ||
           std::any_of(reasons.begin(), reasons.end(),
                       [](const std::string& r) { return r.starts_with("cups-filter-"); });
}

bool Job::stoppedWithQueue() const {
    return state == JobState::pending && sent && hasReason(*this, "printer-stopped");
}

std::vector<Job> notCompleted(const std::string& queue) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    std::string uri = "ipp://localhost/";
    if (!queue.empty()) {
        char assembled[1024];
        httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr,
                         "localhost", 0, "/printers/%s", queue.c_str());
        uri = assembled;
    }
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    static constexpr std::array<const char*, 7> wanted{
        "job-id",    "job-printer-uri",   "time-at-creation",         "time-at-processing",
        "job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());

    std::vector<Job> jobs;
    // cupsDoRequest frees the request, so only the response is deleted below. Without a response
    // the loop has nothing to walk and the list stays empty.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Jobs come one after another, each ended by a separator or the end.
    std::optional<Job> current;
    // Also called after the loop, since the last job may have no separator behind it. With no job
    // open it adds nothing, so breaks in a row do no harm.
    auto finish = [&] {
        if (current && current->id > 0)
            jobs.push_back(std::move(*current));
        current.reset();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Separators have no name, and the operation attributes at the head of the answer are in
        // another group.
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) {
            finish();
            continue;
        }
        if (!current)
            current.emplace();
        take(*current, a);
    }
    finish();
    ippDelete(response);
    return jobs;
}

} // namespace tonerwise::JobListing
