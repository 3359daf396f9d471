/*
 * Writes a scheduler's queue files from fixtures, launches cupsd through a bash script and polls
 * its socket until it answers. The constructor and restart() both go through start(), which lays
 * the files out anew each time. The temporary folder outlives each cupsd process, so a restart
 * works on the same folder, and it is removed when the object is destroyed or its construction
 * fails. Clients are pointed at the socket through environment(), which submitJob() hands to lp
 * and useInThisProcess() applies to the test itself.
 */
#include "CupsServer.h"

#include "TemporaryFolder.h"

#include <chrono>
#include <cups/cups.h>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tonerwise::harness {

namespace {

const std::filesystem::path script = TONERWISE_SUPPORT_DIR "/private-cupsd";

// printers.conf takes the rest of the line as the value; an unescaped "#"
// would start a comment.
std::string attributeList(const std::vector<std::string>& values) {
    // Joins the values with commas: {"#000000", "#00FFFF"} becomes \#000000,\#00FFFF.
    std::string result;
    for (const auto& value : values) {
        if (!result.empty())
            result += ',';
        for (char c : value) {
            if (c == '#')
                result += '\\';
            result += c;
        }
    }
    return result;
}

} // namespace

CupsServer::CupsServer(std::vector<QueueFixture> queues, std::string fakeClock, Access access,
                       Backends backends)
    : queues_(std::move(queues)), access_(access), backends_(backends),
      folder_(makeTemporaryFolder("tonerwise-cups-XXXXXX")) {
    // The destructor does not run when a constructor throws, so a failed start has to remove the
    // folder here.
    try {
        start(fakeClock);
    } catch (...) {
        std::filesystem::remove_all(folder_);
        throw;
    }
}

CupsServer::~CupsServer() {
    // cupsd has to end before its folder goes, or it could still be writing there. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void CupsServer::layOut() const {
    std::filesystem::create_directories(folder_ / "etc/ppd");
    // Opening the file truncates it, so queue changes that cupsd saved during an earlier run are
    // replaced by the fixtures on restart.
    std::ofstream conf(folder_ / "etc/printers.conf");
    for (const auto& q : queues_) {
        const char* tag = q.isDefault ? "DefaultPrinter" : "Printer";
        conf << '<' << tag << ' ' << q.name << ">\n";
        if (!q.info.empty())
            conf << "Info " << q.info << '\n';
        conf << "DeviceURI " << q.deviceURI << '\n';
        conf << "State " << (q.stopped ? "Stopped" : "Idle") << '\n';
        for (const auto& reason : q.reasons)
            conf << "Reason " << reason << '\n';
        conf << "Accepting " << (q.accepting ? "Yes" : "No") << '\n';
        if (q.locked)
            conf << "OpPolicy locked\n";
        if (!q.errorPolicy.empty())
            conf << "ErrorPolicy " << q.errorPolicy << '\n';
        if (!q.paper.empty())
            conf << "Option media " << q.paper << '\n';
        if (!q.markerNames.empty())
            conf << "Attribute marker-names " << attributeList(q.markerNames) << '\n';
        if (!q.markerColors.empty())
            conf << "Attribute marker-colors " << attributeList(q.markerColors) << '\n';
        if (!q.markerLevels.empty())
            conf << "Attribute marker-levels " << attributeList(q.markerLevels) << '\n';
        conf << "</" << tag << ">\n";

        // cupsd finds a queue's PPD by its name, "Office" giving Office.ppd. The old file is
        // removed first so that a queue without makeAndModel does not keep one left from an
        // earlier run.
        auto ppd = folder_ / "etc/ppd" / (q.name + ".ppd");
        std::filesystem::remove(ppd);
        if (!q.makeAndModel.empty()) {
            // Without a filter line cupsd reports cups-missing-filter-warning.
            std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n*NickName: \"" << q.makeAndModel
                               << "\"\n*cupsFilter: \"" << q.filter << "\"\n";
        }
    }
}

void CupsServer::start(const std::string& fakeClock) {
    layOut();
    Environment environment;
    // Unsetting matters as much as setting: a FAKETIME inherited from the test's own environment
    // would otherwise reach a cupsd meant to run on the real clock.
    if (fakeClock.empty())
        environment.unset.push_back("FAKETIME");
    else
        environment.set.emplace_back("FAKETIME", fakeClock);
    environment.set.emplace_back("PRIVATE_CUPSD_ACCESS",
                                 access_ == Access::passwordOnly ? "password" : "open");
    environment.set.emplace_back("PRIVATE_CUPSD_DNSSD",
                                 backends_ == Backends::withDnssd ? "yes" : "no");
    environment.set.emplace_back("PRIVATE_CUPSD_REFUSING",
                                 backends_ == Backends::withRefusing ? "yes" : "no");
    // The script lays out the rest and execs cupsd, which keeps this PID.
    cupsd_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"bash", script, "run", folder_}, environment);
    // The socket is tried before the process and the deadline are checked, so a cupsd that ends
    // early is reported at once instead of after ten seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!socketAnswers(socket())) {
        if (!cupsd_->running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("harness: cupsd did not start: " + cupsd_->output() +
                                     "; see " + (folder_ / "log").string());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CupsServer::stop() {
    if (cupsd_)
        cupsd_->stop();
    // With the pointer cleared, pid() returns -1 and a second stop() does nothing, as when the
    // destructor follows an explicit stop().
    cupsd_.reset();
}

void CupsServer::restart(std::string fakeClock) {
    stop();
    start(fakeClock);
}

Environment CupsServer::environment() const {
    // PRINTER and LPDEST would override the server's default queue, and the user's real HOME could
    // bring in saved lpoptions.
    Environment environment{.set = {{"CUPS_SERVER", socket()}, {"HOME", folder_ / "home"}},
                            .unset = {"PRINTER", "LPDEST"}};
    if (access_ == Access::passwordOnly)
        environment.set.emplace_back("CUPS_USER", "tonerwise-visitor");
    else
        environment.unset.push_back("CUPS_USER");
    return environment;
}

void CupsServer::refuse(bool refusing) const {
    // The file's existence is the whole state; removing one that is not there is no error, so
    // either call can be repeated.
    if (refusing)
        std::ofstream(folder_ / "printer-refuses") << "refusing\n";
    else
        std::filesystem::remove(folder_ / "printer-refuses");
}

void CupsServer::useInThisProcess() const {
    // The environment changes first, so that the lookup after the reset finds the new CUPS_SERVER.
    environment().apply();
    cupsSetServer(nullptr);
}

int CupsServer::submitJob(const std::string& queue, const std::vector<std::string>& options,
                          const std::filesystem::path& document) {
    auto text = folder_ / "job.txt";
    if (document.empty())
        std::ofstream(text) << "A test job.\n";
    std::vector<std::string> argv{"lp", "-d", queue};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(document.empty() ? text : document);
    auto result = runToEnd(argv, environment());
    // "request id is Office-3 (1 file(s))"
    auto at = result.output.find("request id is ");
    // Searching backwards from " (" copes with dashes in the queue name: "Front-Desk-3 (1
    // file(s))" gives the dash before 3. If the phrase was not found, both searches still run
    // harmlessly and the check below rejects the result.
    auto dash = result.output.find_last_of('-', result.output.find(" (", at));
    if (result.status != 0 || at == std::string::npos || dash == std::string::npos)
        throw std::runtime_error("harness: lp failed: " + result.output);
    // stoi stops at the first character that is not a digit, so "3 (1 file(s))" yields 3.
    return std::stoi(result.output.substr(dash + 1));
}

} // namespace tonerwise::harness
