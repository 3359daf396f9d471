/*
 * Builds the two contexts that fixes work through, offering the same functions in both. live()
 * connects them to the tools, queues and drivers of this computer and passes them through
 * Permission::orAsk, while recorded() answers from a PrinterWorld and reports success without
 * running a tool. The recorded functions hold their own copies of what they need, so that context
 * can outlive its world. Opening an address goes to Workspace::openAndWait in both.
 */
#include "FixContext.h"

#include "PackageInstaller.h"
#include "Permission.h"
#include "probes/CupsProbe.h"

#include <algorithm>
#include <thread>

namespace tonerwise::Fixes {

namespace {

// Asks again every 200 ms until `done` accepts the driver and the make-and-model together, or the
// time is up. The deadline is checked after a try, so there is at least one even when `within` is
// zero, and the wait can exceed the limit by a pause and the time the questions take.
bool awaitDriverSoon(const std::string& queue, const Context::DriverNow& done,
                     std::chrono::milliseconds within) {
    using namespace std::chrono;
    // The steady clock keeps the wait right when the computer's time is changed meanwhile.
    auto deadline = steady_clock::now() + within;
    for (;;) {
        auto driver = PrinterAnswer::driverFile(queue);
        auto setting = PrinterAnswer::setting(queue);
        // A missing driver or setting counts as not ready yet, not as a failure.
        if (driver && setting && done(*driver, setting->makeAndModel))
            return true;
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(200));
    }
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
    // The number comes from the size of the shared list, so it runs on from one call to the next:
    // two held jobs and one failed give 1 and 2 held, then 3 stopped. A count of zero adds
    // nothing.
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

// The pointer leads into `queues` and holds only while that vector lives unchanged. It is null for
// an unknown name; with equal names the first queue is taken.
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
                    // The limit is captured by value because the function is called after live()
                    // has returned.
                    return Tools::run(path, arguments, success, toolLimit);
                },
            .jobs = PrinterAnswer::jobs,
            .setting = PrinterAnswer::setting,
            .printsWithoutDriver = PrinterAnswer::printsWithoutDriver,
            .driverFile = PrinterAnswer::driverFile,
            .keepDriver = KeptDriver::keep,
            .readKeptDriver = KeptDriver::read,
            .awaitDriver = awaitDriverSoon,
            .queueNames = [] { return namesOf(CupsProbe::readQueues()); },
            .install =
                [](const std::vector<std::string>& packages, const std::string& success) {
                    return PackageInstaller::install(packages, success);
                },
            .open = [](const std::string& address) { return Workspace::openAndWait(address); },
        },
        toolLimit);
}

Context recorded(const PrinterWorld& world) {
    // Tools, installs and waits for a driver all answer at once with success, whatever they are
    // asked for, and the outcome carries the caller's own success text.
    return {
        .run = [](const std::string&, const std::vector<std::string>&,
                  const std::string& success) { return Outcome::success(success); },
        .jobs =
            [queues = world.queues](const std::string& name) {
                const Queue* queue = named(queues, name);
                // An unknown queue has no jobs, whereas its setting and driver below come back as
                // nullopt.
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
        // The recording's driver is named by its make-and-model; keeping a
        // copy of it writes nothing on this computer.
        .driverFile = [queues =
                           world.queues](const std::string& name) -> std::optional<std::string> {
            // A queue recorded without a make-and-model is taken to have no driver.
            const Queue* queue = named(queues, name);
            if (!queue || queue->makeAndModel.empty())
                return std::nullopt;
            // Just enough of a PPD to carry the name: a make-and-model of "Example 100" becomes
            // the line *NickName: "Example 100".
            return "*PPD-Adobe: \"4.3\"\n*NickName: \"" + queue->makeAndModel + "\"\n";
        },
        .keepDriver = [](const std::string&, const std::string&) -> KeptDriver::Outcome {
            return KeptDriver::Kept{KeptDriver::folder() + "/recorded.ppd"};
        },
        .readKeptDriver = [](const std::string&) { return std::optional<std::string>(""); },
        .awaitDriver = [](const std::string&, const Context::DriverNow&,
                          std::chrono::milliseconds) { return true; },
        .queueNames = [names = namesOf(world.queues)] { return names; },
        .install = [](const std::vector<std::string>&, const std::string& success)
            -> std::optional<Outcome> { return Outcome::success(success); },
        .open = [](const std::string& address) { return Workspace::openAndWait(address); },
    };
}

} // namespace tonerwise::Fixes
