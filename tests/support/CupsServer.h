// A private CUPS scheduler for one test: it lays out queues from a
// description, runs cupsd on a socket in a temporary folder of its own (config,
// spool, cache, logs; Browsing off, no network listener) and stops it by PID
// when it goes out of scope. If the test process dies, the kernel kills cupsd.
//
//   harness::CupsServer cups({{.name = "Office", .info = "Office Laser",
//                              .stopped = true, .isDefault = true}});
//   cups.useInThisProcess();      // CUPS_SERVER and HOME set, PRINTER/LPDEST unset
//   cups.submitJob("Office");     // held, as the queue is stopped
//   // libcups and cupsenable, cancel, lpoptions, lpadmin, lp now use it
//
// An aged job: start with a fake clock, submit, restart on the real clock:
//   harness::CupsServer cups(queues, "-2d");
//   cups.submitJob("Office");
//   cups.restart();
//
// libcups reads HOME once per thread: call useInThisProcess before the thread's
// first libcups call. Construct the server on the thread that outlives it (the parent-death signal
// is tied to the creating thread). From bash: tests/support/private-cupsd.
#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tonerwise::harness {

struct QueueFixture {
    std::string name;
    std::string info; // empty: no Info line, so cupsd reports the name
    std::string deviceURI = "file:///dev/null";
    bool stopped = false;
    std::vector<std::string> reasons; // printer-state-reasons keywords
    bool isDefault = false;           // the server's default (one at most)
    std::string makeAndModel;         // non-empty: a PPD with this *NickName
    std::vector<std::string> markerNames;
    std::vector<std::string> markerColors; // "#000000"; escaped when written
    std::vector<std::string> markerLevels;
    bool accepting = true;
    bool locked = false; // operator operations and cancels are refused, even to root
    // With a PPD, its driver line: "*/* 0 -" passes everything through;
    // "text/plain 0 /path/program" runs that program on text.
    std::string filter = "*/* 0 -";
    std::string errorPolicy; // empty: cupsd's own choice
    std::string paper;       // media-default, as lpadmin -o media-default writes it
};

class CupsServer {
  public:
    enum class Access {
        open,
        // Every request needs a signed-in user, and environment() names a user
        // the socket's peer credentials cannot vouch for: libcups must ask for
        // a password, and anything that cannot answers 401.
        passwordOnly,
    };

    enum class Backends {
        installed,
        // A dnssd backend besides the installed ones, as Debian's cups-daemon
        // has none, and a usb one that finds no device.
        withDnssd,
        // A refusing backend besides them: a queue at refusing://NAME/ fails
        // every page with an error while refuse(true) holds, and prints it
        // (into nothing) otherwise.
        withRefusing,
    };

    // Starts at once; fakeClock (a FAKETIME value such as "-2d") runs cupsd
    // under libfaketime. Throws std::runtime_error when cupsd does not answer.
    explicit CupsServer(std::vector<QueueFixture> queues, std::string fakeClock = {},
                        Access access = Access::open, Backends backends = Backends::installed);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Stops cupsd and starts it again from the fixture's printers.conf (jobs
    // in the spool survive).
    void restart(std::string fakeClock = {});
    void stop();

    // What a client needs: CUPS_SERVER, an empty HOME, no PRINTER or LPDEST.
    Environment environment() const;
    // Applies environment() here and makes this thread's libcups, which keeps
    // the server it first used, look it up again.
    void useInThisProcess() const;
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path socket() const { return folder_ / "run/cups.sock"; }
    pid_t pid() const { return cupsd_ ? cupsd_->pid() : -1; }

    // Whether the refusing backend fails pages (Backends::withRefusing).
    void refuse(bool refusing) const;

    // "lp -d queue [options] document" as this process's user; returns the
    // job id. No document: a line of text.
    int submitJob(const std::string& queue, const std::vector<std::string>& options = {},
                  const std::filesystem::path& document = {});

  private:
    void layOut() const;
    void start(const std::string& fakeClock);

    std::vector<QueueFixture> queues_;
    Access access_;
    Backends backends_;
    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> cupsd_;
};

} // namespace tonerwise::harness
