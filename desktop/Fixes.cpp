#include "Fixes.h"

#include "FirewallFix.h"
#include "KeptDriver.h"
#include "NameLookupFix.h"
#include "NetworkFixes.h"
#include "PaperFix.h"
#include "QueueChange.h"
#include "TestPage.h"
#include "Tools.h"
#include "Workspace.h"
#include "appinfo/AppInfo.h"
#include "catalogue/Catalogue.h"
#include "rules/GenericDrivers.h"
#include "rules/Overloaded.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <optional>

namespace tonerwise::Fixes {

namespace {

constexpr const char* cupsenable = "/usr/sbin/cupsenable";
constexpr const char* cancel = "/usr/bin/cancel";
constexpr const char* lpoptions = "/usr/bin/lpoptions";
constexpr const char* lp = "/usr/bin/lp";
constexpr const char* cupsaccept = "/usr/sbin/cupsaccept";

using Tools::lpadmin;
using Tools::refuseOptionLike;

// lpoptions keeps the default in a file where a blank ends the name: it
// reports success for a name with blanks, but the default then names no queue.
std::optional<Outcome> refuseUnkeptDefault(const std::string& queue) {
    if (queue.find_first_of(" \t\n\v\f\r") == std::string::npos)
        return std::nullopt;
    return Outcome::failed(queue + ": not passed to " + lpoptions +
                           ", which cannot keep a default whose name has blanks in it");
}

Outcome runOnQueue(const Context& context, const char* tool, const std::string& queue,
                   const std::vector<std::string>& arguments, const std::string& success) {
    if (auto refused = refuseOptionLike(tool, queue))
        return *refused;
    return context.run(tool, arguments, success);
}

bool isWebAddress(const std::string& address) {
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The page at `address`, then `said` once it is open.
Outcome openPage(const Context& context, const std::string& address, std::string said) {
    auto opening = context.open(address);
    if (const auto* unopened = std::get_if<Workspace::Unopened>(&opening))
        return Outcome::unopened(address, unopened->reason);
    return Outcome::success(std::move(said));
}

// Settings pages have no fixed address here; the information file names them.
Outcome openSettingsPage(const Context& context, const char* key, std::string said) {
    if (auto address = AppInfo::string(key); address && !address->empty())
        return openPage(context, *address, std::move(said));
    return Outcome::failed(std::string(key) + " in the information file names no page");
}

Outcome printTestPage(const Context& context, const std::string& queue) {
    if (queue.empty())
        return Outcome::failed("I couldn't work out which printer to send it to.");
    if (auto refused = refuseOptionLike(lp, queue))
        return *refused;
    // A page that could not be written safely is not printed: the path might
    // then lead somewhere else.
    auto page = TestPage::write();
    if (const auto* unwritten = std::get_if<TestPage::Unwritten>(&page))
        return Outcome::failed(unwritten->reason);
    return context.run(lp, {"-d", queue, std::get<TestPage::Written>(page).path},
                       Catalogue::tr("I've sent a test page."));
}

Outcome findDriver(const Context& context, const Fix::FindDriver& fix) {
    if (fix.maker && isWebAddress(fix.maker->driverURL)) {
        return openPage(context, fix.maker->driverURL,
                        // TRANSLATORS: after a fix opened a web page; {maker} is
                        // the printer's maker, e.g. "HP".
                        Catalogue::fill(Catalogue::tr("{maker}'s support page is open. Find your "
                                                      "model, download the software, then come "
                                                      "back and press \"Check again\"."),
                                        {{"maker", fix.maker->name}}));
    }
    return openPage(context, detail::searchAddress(fix.query),
                    Catalogue::tr("I don't recognise the make, so that's a search rather than "
                                  "their own page \u2014 look for the maker's own website in the "
                                  "results."));
}

bool stillWaits(const Context& context, const std::string& queue, int id,
                bool (*wanted)(const JobListing::Job&)) {
    auto jobs = context.jobs(queue);
    return std::any_of(jobs.begin(), jobs.end(),
                       [&](const JobListing::Job& job) { return job.id == id && wanted(job); });
}

// Every job of the queue the check would count, let go one by one with `how`
// ("resume" for a held job, "restart" for one its driver stopped). Jobs this
// account may not touch are left; only when it may touch none is that a
// refusal.
Outcome letGo(const Context& context, const std::string& queue,
              bool (*wanted)(const JobListing::Job&), const char* how, const std::string& success) {
    bool released = false;
    std::optional<Outcome> refusal;
    for (const auto& job : context.jobs(queue)) {
        if (!wanted(job))
            continue;
        Outcome outcome = context.run(lp, {"-i", std::to_string(job.id), "-H", how}, success);
        // A job the service moved on by itself meanwhile needs nothing more.
        if (outcome.is<Outcome::Failed>() && stillWaits(context, queue, job.id, wanted))
            return outcome;
        // The user turned the password question down: the other jobs are not
        // asked about again.
        if (outcome.is<Outcome::Cancelled>())
            return released ? Outcome::success(success) : outcome;
        if (outcome.is<Outcome::NotPermitted>())
            refusal = outcome;
        else
            released = true;
    }
    return refusal && !released ? *refusal : Outcome::success(success);
}

Outcome releaseJobs(const Context& context, const std::string& queue) {
    if (auto refused = refuseOptionLike(lp, queue))
        return *refused;
    return letGo(
        context, queue, [](const JobListing::Job& job) { return job.isHeld(); }, "resume",
        Catalogue::tr("It's printing now."));
}

// The name a driver file gives itself ("*NickName:"), or empty.
std::string nickName(const std::string& driver) {
    constexpr std::string_view key = "*NickName:";
    auto at = driver.find(key);
    if (at == std::string::npos)
        return {};
    auto end = driver.find_first_of("\r\n", at);
    return driver.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
}

// Jobs the old driver stopped stay stopped until started afresh; held ones
// are let go too.
Outcome sendWhatWaited(const Context& context, const std::string& queue,
                       const std::string& success) {
    Outcome restarted = letGo(
        context, queue,
        [](const JobListing::Job& job) {
            return job.failedInDriver() && job.state == JobListing::JobState::stopped;
        },
        "restart", success);
    if (!restarted.is<Outcome::Success>())
        return restarted;
    return letGo(
        context, queue, [](const JobListing::Job& job) { return job.isHeld(); }, "resume", success);
}

// What the print service serves counts, not the make-and-model it reports:
// after a change of driver it may go on reporting the old one for good.
constexpr std::chrono::seconds servedWithin{20};
// Long enough for the print service to take a new driver up when it does.
constexpr std::chrono::seconds takenUpWithin{4};

// The old driver is kept before anything changes, and the replacement runs
// once: a second run would overwrite the print service's own backup of it.
Outcome setUpDriverless(const Context& context, const std::string& queue) {
    if (auto refused = refuseOptionLike(lpadmin, queue))
        return *refused;
    auto setting = context.setting(queue);
    if (!setting || !context.printsWithoutDriver(setting->deviceURI)) {
        std::string makeAndModel = setting ? setting->makeAndModel : "";
        return findDriver(context, Fix::FindDriver{Maker::identify(makeAndModel),
                                                   Rules::driverQuery(makeAndModel)});
    }
    auto old = context.driverFile(queue);
    if (!old)
        return Outcome::failed(queue +
                               ": the print service served no driver file to keep, so it was "
                               "left as it is");
    auto kept = context.keepDriver(queue, *old);
    if (const auto* unkept = std::get_if<KeptDriver::Unkept>(&kept))
        return Outcome::failed(unkept->reason);
    const std::string keptPath = std::get<KeptDriver::Kept>(kept).path;
    const std::string success =
        Catalogue::tr("It's set up again. I'll send your waiting pages now.");
    Outcome outcome = context.run(lpadmin, {"-p", queue, "-m", "everywhere", "-E"}, success);
    if (!outcome.is<Outcome::Success>())
        return outcome;
    // The print service builds the new driver in the background.
    bool served = context.awaitDriver(
        queue,
        [](const std::string& driver, const std::string&) {
            return nickName(driver).find("IPP Everywhere") != std::string::npos;
        },
        servedWithin);
    if (!served)
        return Outcome::failed(queue +
                               ": still served its old driver after lpadmin -m everywhere; the "
                               "old one is kept in " +
                               keptPath);
    // Now and then it writes the new driver but goes on running the old one,
    // whose make-and-model it keeps reporting: handing it the driver it
    // serves makes it take the driver up.
    const std::string oldModel = setting->makeAndModel;
    auto takenUp = [&] {
        return oldModel.ends_with(" - IPP Everywhere") ||
               context.awaitDriver(
                   queue,
                   [&](const std::string&, const std::string& makeAndModel) {
                       return makeAndModel != oldModel;
                   },
                   takenUpWithin);
    };
    if (!takenUp()) {
        auto built = context.driverFile(queue);
        auto scratch = built
                           ? context.keepDriver(queue + "-built-in", *built)
                           : KeptDriver::Outcome(KeptDriver::Unkept{queue + ": no driver served"});
        if (const auto* unkept = std::get_if<KeptDriver::Unkept>(&scratch))
            return Outcome::failed(unkept->reason + "; the old driver is kept in " + keptPath);
        const std::string builtPath = std::get<KeptDriver::Kept>(scratch).path;
        Outcome loaded = context.run(lpadmin, {"-p", queue, "-P", builtPath}, success);
        std::error_code ignored;
        std::filesystem::remove(builtPath, ignored);
        if (!loaded.is<Outcome::Success>())
            return loaded;
        if (!takenUp())
            return Outcome::failed(queue + ": still runs its old driver; the old one is kept in " +
                                   keptPath);
    }
    Outcome sent = sendWhatWaited(context, queue, success);
    if (!sent.is<Outcome::Success>())
        return sent;
    return Outcome::success(success, Fix::restoreDriver(queue, keptPath));
}

Outcome restoreDriver(const Context& context, const Fix::RestoreDriver& fix) {
    auto kept = fix.file.starts_with('/') ? context.readKeptDriver(fix.file) : std::nullopt;
    if (!kept)
        return Outcome::failed(fix.file + ": the kept printer software could not be read");
    const std::string success = Catalogue::tr("The old printer software is back.");
    Outcome outcome = changeQueue(context, fix.queue, {"-P", fix.file}, success);
    if (!outcome.is<Outcome::Success>())
        return outcome;
    const std::string wanted = nickName(*kept);
    if (!context.awaitDriver(
            fix.queue,
            [&](const std::string& driver, const std::string&) {
                return nickName(driver) == wanted;
            },
            servedWithin))
        return Outcome::failed(fix.queue + ": not serving " + fix.file + " after lpadmin -P");
    return outcome;
}

// The address the queue prints to now, kept so that the fix can be undone.
std::optional<std::string> currentAddress(const Context& context, const std::string& queue) {
    auto setting = context.setting(queue);
    if (!setting || setting->deviceURI.empty())
        return std::nullopt;
    return setting->deviceURI;
}

Outcome pointAt(const Context& context, const std::string& queue, const std::string& uri,
                const std::string& success, const std::optional<std::string>& old) {
    if (auto refused = refuseNetworkURI(uri))
        return *refused;
    Outcome outcome = changeQueue(context, queue, {"-v", uri}, success);
    if (!outcome.is<Outcome::Success>() || !old)
        return outcome;
    return Outcome::success(success, Fix::restoreAddress(queue, *old));
}

Outcome useOtherPrinter(const Context& context, const Fix::UseOtherPrinter& fix) {
    if (auto refused = refuseUnchangeable(context, fix.queue))
        return *refused;
    auto old = currentAddress(context, fix.queue);
    if (!old)
        return Outcome::failed(fix.queue +
                               ": its address could not be read to keep, so it was left as it is");
    // TRANSLATORS: after a queue was pointed at another printer; {printer} is
    // that printer's announced name, {address} where the user's printer was.
    return pointAt(context, fix.queue, fix.uri,
                   Catalogue::fill(Catalogue::tr("Your printing goes to {printer} now. I've kept "
                                                 "the old address, {address}, in case you want it "
                                                 "back."),
                                   {{"printer", fix.printerName}, {"address", fix.oldAddress}}),
                   old);
}

Outcome restoreAddress(const Context& context, const Fix::RestoreAddress& fix) {
    if (fix.uri.empty() || fix.uri.starts_with('-'))
        return Outcome::failed(fix.uri + ": not passed to " + lpadmin + ", not an address");
    return changeQueue(context, fix.queue, {"-v", fix.uri},
                       Catalogue::tr("It's back at its old address."));
}

} // namespace

Outcome apply(const Fix& fix, std::chrono::milliseconds toolLimit) {
    return Fixes::apply(fix, live(toolLimit));
}

Outcome apply(const Fix& fix, const Context& context) {
    return std::visit(
        Overloaded{
            [&](const Fix::ResumeQueue& f) {
                return runOnQueue(context, cupsenable, f.queue, {f.queue},
                                  Catalogue::tr("Printing has started again."));
            },
            [&](const Fix::CancelJobs& f) {
                return runOnQueue(context, cancel, f.queue, {"-a", f.queue},
                                  Catalogue::tr("The stuck pages have been thrown away."));
            },
            [&](const Fix::MakeDefault& f) {
                if (auto refused = refuseUnkeptDefault(f.queue))
                    return *refused;
                return runOnQueue(
                    context, lpoptions, f.queue, {"-d", f.queue},
                    // TRANSLATORS: {printer} is the printer's name.
                    Catalogue::fill(
                        Catalogue::tr("{printer} is now the one your printing goes to."),
                        {{"printer", f.displayName}}));
            },
            [&](const Fix::DeleteQueue& f) {
                return runOnQueue(context, lpadmin, f.queue, {"-x", f.queue},
                                  // TRANSLATORS: {printer} is the name of the listing removed.
                                  Catalogue::fill(Catalogue::tr("The duplicate listing for "
                                                                "{printer} is gone. Your printer "
                                                                "is untouched."),
                                                  {{"printer", f.displayName}}));
            },
            [&](const Fix::PrintTestPage& f) { return printTestPage(context, f.queue); },
            [&](const Fix::FindDriver& f) { return findDriver(context, f); },
            [&](const Fix::FindCartridges& f) {
                return openPage(context, detail::searchAddress(f.query), "");
            },
            [&](const Fix::OpenSoftwareUpdate&) {
                return openSettingsPage(
                    context, AppInfo::softwareUpdateURLKey,
                    Catalogue::tr("Software Update is open. If it offers anything for your printer "
                                  "it will say "
                                  "so \u2014 install it, then press \"Check again\"."));
            },
            [&](const Fix::AllowLocalNetwork&) {
                return openSettingsPage(context, AppInfo::localNetworkURLKey,
                                        Catalogue::tr("The page that opened explains how to let "
                                                      "this computer see your network. Once "
                                                      "that's done, press \"Check again\"."));
            },
            [](const Fix::Guidance&) { return Outcome::success(""); },
            [](const Fix::LookAgain&) { return Outcome::success(""); },
            [&](const Fix::AcceptJobs& f) {
                return runOnQueue(context, cupsaccept, f.queue, {f.queue},
                                  Catalogue::tr("It's taking printing again."));
            },
            [&](const Fix::SetUpDriverless& f) { return setUpDriverless(context, f.queue); },
            [&](const Fix::ReleaseJobs& f) { return releaseJobs(context, f.queue); },
            [&](const Fix::UseAddress& f) {
                return pointAt(context, f.queue, f.uri,
                               Catalogue::tr("Found it. Try printing again."),
                               currentAddress(context, f.queue));
            },
            [&](const Fix::SetUpPrinter& f) { return setUpPrinter(context, f); },
            [&](const Fix::UsePaper& f) { return usePaper(context, f); },
            [&](const Fix::AllowDiscovery& f) { return allowDiscovery(context.run, f); },
            [&](const Fix::UseOtherPrinter& f) { return useOtherPrinter(context, f); },
            [&](const Fix::RestoreAddress& f) { return restoreAddress(context, f); },
            [&](const Fix::RestoreDriver& f) { return restoreDriver(context, f); },
            [&](const Fix::AddNameLookup& f) { return addNameLookup(context, f); },
        },
        fix.action);
}

namespace detail {

std::string searchAddress(const std::string& text) {
    // Everything but the unreserved characters is escaped, "+" too: a search
    // engine reads a bare "+" in a query as a blank.
    QUrl url(QStringLiteral("https://duckduckgo.com/"));
    // The text is escaped before it becomes part of the query, so "a+b c" gives q=a%2Bb%20c, and
    // an "&" in it cannot start a second parameter.
    url.setQuery(QStringLiteral("q=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text))),
                 QUrl::StrictMode);
    // FullyEncoded keeps the escapes; the default form would turn %20 back into a blank.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace detail

} // namespace tonerwise::Fixes
