#include "Fixes.h"

#include "FirewallFix.h"
#include "NetworkFixes.h"
#include "PaperFix.h"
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
#include <optional>

namespace tonerwise::Fixes {

namespace {

constexpr const char* cupsenable = "/usr/sbin/cupsenable";
constexpr const char* cancel = "/usr/bin/cancel";
constexpr const char* lpoptions = "/usr/bin/lpoptions";
constexpr const char* lpadmin = "/usr/sbin/lpadmin";
constexpr const char* lp = "/usr/bin/lp";
constexpr const char* cupsaccept = "/usr/sbin/cupsaccept";

// A queue name beginning with "-" would be read as an option, so it never
// reaches a tool.
std::optional<Outcome> refuseOptionLike(const char* tool, const std::string& queue) {
    if (!queue.starts_with('-'))
        return std::nullopt;
    return Outcome::failed(queue + ": not passed to " + tool +
                           ", a queue name beginning with \"-\" would be read as an option");
}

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

Outcome setUpDriverless(const Context& context, const std::string& queue) {
    if (auto refused = refuseOptionLike(lpadmin, queue))
        return *refused;
    auto setting = context.setting(queue);
    if (!setting || !context.printsWithoutDriver(setting->deviceURI)) {
        std::string makeAndModel = setting ? setting->makeAndModel : "";
        return findDriver(context, Fix::FindDriver{Maker::identify(makeAndModel),
                                                   Rules::driverQuery(makeAndModel)});
    }
    const std::string success =
        Catalogue::tr("It's set up again. I'll send your waiting pages now.");
    constexpr int attempts = 3;
    bool done = false;
    for (int attempt = 0; attempt < attempts && !done; ++attempt) {
        Outcome outcome = context.run(lpadmin, {"-p", queue, "-m", "everywhere", "-E"}, success);
        if (!outcome.is<Outcome::Success>())
            return outcome;
        // The print service builds the new setup in the background and, now
        // and then, keeps the old driver: the setup counts only once the
        // queue names the new one.
        done = context.namesDriverlessSetup(queue);
    }
    if (!done)
        return Outcome::failed(queue + ": still set up with its old driver after " +
                               std::to_string(attempts) + " runs of lpadmin -m everywhere");
    // A job the old driver stopped stays stopped until it is started afresh.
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
                if (auto refused = refuseNetworkURI(f.uri))
                    return *refused;
                return runOnQueue(context, lpadmin, f.queue, {"-p", f.queue, "-v", f.uri},
                                  Catalogue::tr("Found it. Try printing again."));
            },
            [&](const Fix::SetUpPrinter& f) { return setUpPrinter(context, f); },
            [&](const Fix::UsePaper& f) { return usePaper(context, f); },
            [&](const Fix::AllowDiscovery& f) { return allowDiscovery(context.run, f); },
        },
        fix.action);
}

namespace detail {

std::string searchAddress(const std::string& text) {
    // Everything but the unreserved characters is escaped, "+" too: a search
    // engine reads a bare "+" in a query as a blank.
    QUrl url(QStringLiteral("https://duckduckgo.com/"));
    url.setQuery(QStringLiteral("q=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text))),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace detail

} // namespace tonerwise::Fixes
