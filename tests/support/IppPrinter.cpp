/*
 * Runs a private dbus-daemon and then ippeveprinter as child processes, both working out of one
 * temporary folder. The constructor goes in a fixed order: bus configuration, bus, print command,
 * printer. The printer comes last because its environment names the bus socket, which has to
 * answer by then. The port found for the printer is kept for uri(), and printed() counts the files
 * that the print command leaves in the folder. Teardown goes the other way round, both in the
 * destructor and when the constructor fails.
 */
#include "IppPrinter.h"

#include "AvahiNetwork.h"
#include "FreePort.h"
#include "TemporaryFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tonerwise::harness {

namespace {

using namespace std::chrono_literals;

bool portAnswers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool answered =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return answered;
}

} // namespace

IppPrinter::IppPrinter(Access access) : folder_(makeTemporaryFolder("tonerwise-ipp-XXXXXX")) {
    try {
        auto socket = folder_ / "bus";
        writeBusConfiguration(folder_ / "bus.conf", socket);
        bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(), "--nofork",
            "--nopidfile"});
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Asks for an accepted connection, not just for a socket file. Checking running() as well
        // makes a daemon that exits early fail at once, with its output in the message, and not
        // after the full ten seconds.
        while (!socketAnswers(socket)) {
            if (!bus_->running() || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("harness: dbus-daemon did not start: " + bus_->output());
            std::this_thread::sleep_for(2ms);
        }

        std::filesystem::create_directories(folder_ / "printed");
        std::filesystem::create_directories(folder_ / "spool");
        auto command = folder_ / "print";
        // The script gets the document's file name as $1. The shell replaces $$ with its own PID
        // before exec, so a job handled by process 4711 is copied to printed/4711 and jobs do not
        // share a fixed name. The stream is a temporary, closed at the semicolon, so the script is
        // complete before anything runs it.
        std::ofstream(command) << "#!/bin/sh\nexec cp \"$1\" \"" << (folder_ / "printed").string()
                               << "/$$\"\n";
        // A file made through ofstream has no execute bit; owner_all adds it so that the script
        // can be started as a command.
        std::filesystem::permissions(command, std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
        Environment environment{
            .set = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket.string()}}};
        // The port may be taken between choosing it and binding it: choose again.
        for (int attempt = 0; attempt < 5 && !printer_; ++attempt) {
            // Overwritten on each attempt, so after the loop it holds the port of the attempt that
            // succeeded, the one uri() reports.
            port_ = freeLoopbackPort();
            // Its log goes to a file: a pipe nobody reads would fill and stop it.
            std::vector<std::string> argv{"sh",
                                          "-c",
                                          "exec \"$@\" >\"$0\" 2>&1",
                                          folder_ / "log",
                                          "ippeveprinter",
                                          "-r",
                                          "off",
                                          "-n",
                                          "localhost",
                                          "-p",
                                          std::to_string(port_),
                                          "-f",
                                          "image/jpeg,image/pwg-raster",
                                          "-c",
                                          command,
                                          "-d",
                                          folder_ / "spool"};
            if (access == Access::password)
                argv.emplace_back("-A");
            // The printer's name is the one argument that is not an option, so it goes after the
            // optional -A.
            argv.emplace_back("Test Printer");
            // After the script text, sh takes the next argument, the log path, as $0 and the rest
            // as "$@". Because of exec, ippeveprinter takes over the shell's PID, so the child
            // watched here is the printer itself.
            auto started = std::make_unique<ChildProcess>(argv, environment);
            auto until = std::chrono::steady_clock::now() + 10s;
            while (started->running() && !portAnswers(port_) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
            // The wait also ends on an early exit or at the time limit, so both conditions are
            // asked again. An answer alone is not enough: it could come from another process that
            // took the port while this child failed to bind it.
            if (started->running() && portAnswers(port_))
                printer_ = std::move(started);
        }
        // Each attempt's redirection truncates the log, so the message shows what the last attempt
        // said.
        if (!printer_)
            throw std::runtime_error(
                "harness: ippeveprinter did not start: " +
                std::string(std::istreambuf_iterator<char>(std::ifstream(folder_ / "log").rdbuf()),
                            {}));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the processes are stopped here,
        // before the folder they use is removed.
        printer_.reset();
        bus_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

IppPrinter::~IppPrinter() {
    printer_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string IppPrinter::uri() const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
}

int IppPrinter::printed() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder_ / "printed"))
        ++count;
    return count;
}

} // namespace tonerwise::harness
