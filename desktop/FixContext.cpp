#include "FixContext.h"

#include "Permission.h"
#include "probes/CupsProbe.h"

#include <algorithm>
#include <thread>

namespace tonerwise::Fixes {

namespace {

bool namesDriverlessSetupSoon(const std::string& queue) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + seconds(8);
    do {
        auto now = PrinterAnswer::setting(queue);
        if (now && now->makeAndModel.ends_with(" - IPP Everywhere"))
            return true;
        std::this_thread::sleep_for(milliseconds(200));
    } while (steady_clock::now() < deadline);
    return false;
}

std::set<std::string> namesOf(const std::vector<Queue>& queues) {
    std::set<std::string> names;
    for (const Queue& queue : queues)
        names.insert(queue.name);
    return names;
}

// The jobs the recording counts on the queue: held ones, then ones its driver
// stopped, numbered from 1.
std::vector<JobListing::Job> recordedJobs(const Queue& queue) {
    std::vector<JobListing::Job> jobs;
    auto add = [&](std::int64_t count, JobListing::JobState state, const char* reason) {
        for (std::int64_t i = 0; i < count; ++i)
            jobs.push_back({.id = int(jobs.size()) + 1,
                            .queue = queue.name,
                            .state = state,
                            .reasons = {reason}});
    };
    add(queue.heldJobs, JobListing::JobState::held, "job-hold-until-specified");
    add(queue.failedJobs, JobListing::JobState::stopped, "job-completed-with-errors");
    return jobs;
}

const Queue* named(const std::vector<Queue>& queues, const std::string& name) {
    auto queue =
        std::find_if(queues.begin(), queues.end(), [&](const Queue& q) { return q.name == name; });
    return queue == queues.end() ? nullptr : &*queue;
}

} // namespace

Context live(std::chrono::milliseconds toolLimit) {
    return Permission::orAsk(
        {
            .run =
                [toolLimit](const std::string& path, const std::vector<std::string>& arguments,
                            const std::string& success) {
                    return Tools::run(path, arguments, success, toolLimit);
                },
            .jobs = PrinterAnswer::jobs,
            .setting = PrinterAnswer::setting,
            .printsWithoutDriver = PrinterAnswer::printsWithoutDriver,
            .namesDriverlessSetup = namesDriverlessSetupSoon,
            .queueNames = [] { return namesOf(CupsProbe::readQueues()); },
            .open = [](const std::string& address) { return Workspace::openAndWait(address); },
        },
        toolLimit);
}

Context recorded(const PrinterWorld& world) {
    return {
        .run = [](const std::string&, const std::vector<std::string>&,
                  const std::string& success) { return Outcome::success(success); },
        .jobs =
            [queues = world.queues](const std::string& name) {
                const Queue* queue = named(queues, name);
                return queue ? recordedJobs(*queue) : std::vector<JobListing::Job>{};
            },
        .setting = [queues = world.queues](
                       const std::string& name) -> std::optional<PrinterAnswer::Setting> {
            const Queue* queue = named(queues, name);
            if (!queue)
                return std::nullopt;
            return PrinterAnswer::Setting{queue->deviceURI, queue->makeAndModel};
        },
        // The printer is not there to ask: one at an IPP address answers as
        // one that needs no driver would.
        .printsWithoutDriver = PrinterAnswer::isIppAddress,
        .namesDriverlessSetup = [](const std::string&) { return true; },
        .queueNames = [names = namesOf(world.queues)] { return names; },
        .open = [](const std::string& address) { return Workspace::openAndWait(address); },
    };
}

} // namespace tonerwise::Fixes
