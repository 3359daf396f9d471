#include "Fixes.h"

#include "RunTool.h"
#include "TestPage.h"
#include "Workspace.h"
#include "appinfo/AppInfo.h"
#include "rules/Overloaded.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace tonerwise::Fixes {

namespace {

constexpr const char* cupsenable = "/usr/sbin/cupsenable";
constexpr const char* cancel = "/usr/bin/cancel";
constexpr const char* lpoptions = "/usr/bin/lpoptions";
constexpr const char* lpadmin = "/usr/sbin/lpadmin";
constexpr const char* lp = "/usr/bin/lp";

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

Outcome runOnQueue(const ToolRunner& run, const char* tool, const std::string& queue,
                   const std::vector<std::string>& arguments, const std::string& success) {
    if (auto refused = refuseOptionLike(tool, queue))
        return *refused;
    return run(tool, arguments, success);
}

bool isWebAddress(const std::string& address) {
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Settings pages have no fixed address here; the information file names them.
void openSettingsPage(const char* key) {
    if (auto address = AppInfo::string(key); address && !address->empty())
        Workspace::open(*address);
}

Outcome printTestPage(const ToolRunner& run, const std::string& queue) {
    if (queue.empty())
        return Outcome::failed("I couldn't work out which printer to send it to.");
    if (auto refused = refuseOptionLike(lp, queue))
        return *refused;
    // A page that could not be written safely is not printed: the path might
    // then lead somewhere else.
    auto page = writeTestPage();
    if (!page.problem.empty())
        return Outcome::failed(page.problem);
    return run(lp, {"-d", queue, page.path}, "I've sent a test page.");
}

Outcome findDriver(const Fix::FindDriver& fix) {
    if (fix.maker && isWebAddress(fix.maker->driverURL)) {
        Workspace::open(fix.maker->driverURL);
        return Outcome::success(fix.maker->name +
                                "'s support page is open. Find your model, download the software, "
                                "then come back and press \"Check again\".");
    }
    Workspace::open(detail::searchAddress(fix.query));
    return Outcome::success("I don't recognise the make, so that's a search rather than their own "
                            "page \u2014 look for the maker's own website in the results.");
}

} // namespace

Outcome apply(const Fix& fix) {
    return Fixes::apply(fix, ToolRunner(runTool));
}

Outcome apply(const Fix& fix, const ToolRunner& run) {
    return std::visit(
        Overloaded{
            [&](const Fix::ResumeQueue& f) {
                return runOnQueue(run, cupsenable, f.queue, {f.queue},
                                  "Printing has started again.");
            },
            [&](const Fix::CancelJobs& f) {
                return runOnQueue(run, cancel, f.queue, {"-a", f.queue},
                                  "The stuck pages have been thrown away.");
            },
            [&](const Fix::MakeDefault& f) {
                if (auto refused = refuseUnkeptDefault(f.queue))
                    return *refused;
                return runOnQueue(run, lpoptions, f.queue, {"-d", f.queue},
                                  f.displayName + " is now the one your printing goes to.");
            },
            [&](const Fix::DeleteQueue& f) {
                return runOnQueue(run, lpadmin, f.queue, {"-x", f.queue},
                                  "The duplicate listing for " + f.displayName +
                                      " is gone. Your printer is untouched.");
            },
            [&](const Fix::PrintTestPage& f) { return printTestPage(run, f.queue); },
            [](const Fix::FindDriver& f) { return findDriver(f); },
            [](const Fix::FindCartridges& f) {
                Workspace::open(detail::searchAddress(f.query));
                return Outcome::success("");
            },
            [](const Fix::OpenSoftwareUpdate&) {
                openSettingsPage(AppInfo::softwareUpdateURLKey);
                return Outcome::success(
                    "Software Update is open. If it offers anything for your printer it will say "
                    "so \u2014 install it, then press \"Check again\".");
            },
            [](const Fix::AllowLocalNetwork&) {
                openSettingsPage(AppInfo::localNetworkURLKey);
                return Outcome::success(
                    "The page that opened explains how to let this computer see your network. Once "
                    "that's done, press \"Check again\".");
            },
            [](const Fix::Guidance&) { return Outcome::success(""); },
            [](const Fix::LookAgain&) { return Outcome::success(""); },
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
