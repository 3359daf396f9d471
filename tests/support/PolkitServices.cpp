/*
 * Builds a folder with a bus configuration, an optional service file for the helper and one rules
 * file, then starts dbus-daemon and polkitd on it. All files are written before the process that
 * reads them starts, and polkitd starts only once the bus has given its address. The processes and
 * the test's clients find the bus through environment(). What happened is read back indirectly: a
 * marker file shows that the helper was started, and lines in polkitd's output name the actions
 * asked about.
 */
#include "PolkitServices.h"

#include "TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tonerwise::harness {

namespace {

using namespace std::chrono_literals;

// Joined by string literal concatenation, so the macro has to expand to a quoted string.
const std::filesystem::path agentScript = TONERWISE_SUPPORT_DIR "/polkit-test-agent";
constexpr const char* mechanism = "/usr/lib/x86_64-linux-gnu/cups-pk-helper-mechanism";

// The word is pasted after "polkit.Result." in the rules script, so it must be spelled exactly as
// polkit's JavaScript constant.
const char* result(PolkitRule rule) {
    switch (rule) {
    case PolkitRule::allow:
        return "YES";
    case PolkitRule::deny:
        return "NO";
    case PolkitRule::ask:
        return "AUTH_ADMIN_KEEP";
    }
    // Reached only by a value outside the enumeration, which then counts as a denial. Leaving out
    // a default case lets the compiler warn when a new enumerator is not handled.
    return "NO";
}

// The word is the agent script's first argument, so both sides must agree on the spelling.
const char* word(AgentAnswer answer) {
    switch (answer) {
    case AgentAnswer::yes:
        return "yes";
    case AgentAnswer::no:
        return "no";
    case AgentAnswer::cancel:
        return "cancel";
    }
    return "no";
}

// The temporary stream is closed at the end of the statement, so the text is on file before a
// daemon started afterwards reads it.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

} // namespace

// The CUPS server is used only for its socket path, which goes into the service file. The helper
// starts later, on demand, so the server must still be running when a test triggers it.
PolkitServices::PolkitServices(const CupsServer& cups, PolkitRule rule, Helper helper)
    : folder_(makeTemporaryFolder("tonerwise-polkit-XXXXXX")) {
    try {
        start(cups, rule, helper);
    } catch (...) {
        polkitd_.reset();
        bus_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

void PolkitServices::start(const CupsServer& cups, PolkitRule rule, Helper helper) {
    std::filesystem::create_directories(folder_ / "services");
    std::filesystem::create_directories(folder_ / "rules");
    // environment() builds this same path by itself; a change of name has to be made in both
    // places.
    const auto socket = folder_ / "system_bus_socket";
    // Everyone may talk to everyone: the test is about polkit's answers, not
    // the bus's.
    write(folder_ / "bus.conf", "<busconfig>\n"
                                "  <type>system</type>\n"
                                "  <listen>unix:path=" +
                                    socket.string() +
                                    "</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <servicedir>" +
                                    (folder_ / "services").string() +
                                    "</servicedir>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow user=\"*\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "    <allow send_type=\"method_call\"/>\n"
                                    "    <allow send_type=\"method_return\"/>\n"
                                    "    <allow send_type=\"error\"/>\n"
                                    "    <allow send_type=\"signal\"/>\n"
                                    "    <allow receive_type=\"method_call\"/>\n"
                                    "    <allow receive_type=\"method_return\"/>\n"
                                    "    <allow receive_type=\"error\"/>\n"
                                    "    <allow receive_type=\"signal\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n");
    // The marker file tells whether the helper was ever started.
    if (helper == Helper::installed)
        write(folder_ / "services/org.opensuse.CupsPkHelper.Mechanism.service",
              "[D-BUS Service]\n"
              "Name=org.opensuse.CupsPkHelper.Mechanism\n"
              "Exec=/bin/sh -c 'touch " +
                  (folder_ / "helper-started").string() +
                  " && exec env CUPS_SERVER=" + cups.socket().string() + " " + mechanism +
                  "'\n"
                  "User=root\n");
    // polkit goes through rules files by name and takes the first definite answer, so the low
    // number puts this one early. Actions other than the helper's get NOT_HANDLED and pass on to
    // later rules. With PolkitRule::ask the script ends in "return
    // polkit.Result.AUTH_ADMIN_KEEP;". The logged text must match the marker in actionsAsked().
    write(folder_ / "rules/10-tonerwise-test.rules",
          std::string("polkit.addAdminRule(function(action, subject) {\n"
                      "    return [\"unix-user:0\"];\n"
                      "});\n"
                      "polkit.addRule(function(action, subject) {\n"
                      "    if (action.id.indexOf(\"org.opensuse.cupspkhelper.mechanism.\") != 0)\n"
                      "        return polkit.Result.NOT_HANDLED;\n"
                      "    polkit.log(\"rule asked about \" + action.id);\n"
                      "    return polkit.Result.") +
              result(rule) + ";\n});\n");

    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(),
                                 "--nofork", "--nopidfile", "--print-address"});
    // Because of --print-address, the daemon writes its address to standard output, and that text
    // serves as the sign that it is up.
    if (!bus_->waitForText("unix:path=", 5s))
        throw std::runtime_error("the private system bus did not start: " + bus_->output());
    // The bind mount needs a mount namespace with private propagation; otherwise it could cover
    // the rules of the whole machine. The rules folder arrives as $0. If the mount fails, && keeps
    // polkitd from starting with the machine's own rules. stdbuf makes output line-buffered, since
    // a pipe would otherwise hold back the lines that waitForText() and actionsAsked() look for.
    polkitd_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                 "mount --bind \"$0\" /etc/polkit-1/rules.d && exec stdbuf -oL "
                                 "/usr/lib/polkit-1/polkitd",
                                 (folder_ / "rules").string()},
        environment());
    if (!polkitd_->waitForText("Acquired the name org.freedesktop.PolicyKit1", 10s))
        throw std::runtime_error("polkitd did not start: " + polkitd_->output());
}

PolkitServices::~PolkitServices() {
    // Agents and polkitd are clients of the bus, so they end before it does, and the folder goes
    // last.
    agents_.clear();
    polkitd_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// Worked out from folder_ alone, so start() can already use it for polkitd. The second, empty list
// means that no variable is unset.
Environment PolkitServices::environment() const {
    return {{{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder_ / "system_bus_socket").string()}},
            {}};
}

// The agent is kept only after it has registered; on a throw the local pointer destroys it. The
// vector holds pointers, so a returned reference stays valid when later agents make the vector
// grow, until this object is destroyed.
ChildProcess& PolkitServices::agentFor(pid_t pid, AgentAnswer answer) {
    auto agent = std::make_unique<ChildProcess>(
        std::vector<std::string>{agentScript.string(), word(answer), std::to_string(pid)},
        environment());
    if (!agent->waitForText("registered\n", 10s))
        throw std::runtime_error("the test agent did not register: " + agent->output());
    agents_.push_back(std::move(agent));
    return *agents_.back();
}

bool PolkitServices::helperStarted() const {
    // The service's shell touches the file before it runs the mechanism, so this is true even if
    // the mechanism then fails. Nothing here removes the file, so it stays true.
    return std::filesystem::exists(folder_ / "helper-started");
}

// The awaited byte is not expected in the output, so the wait serves to read for a tenth of a
// second. A line's text before the marker is dropped: "... rule asked about
// org.opensuse.cupspkhelper.mechanism.job-edit" yields only the action's name. An action asked
// about twice is listed twice, in order.
std::vector<std::string> PolkitServices::actionsAsked() {
    // Whatever polkitd has written by now.
    polkitd_->waitForText("\x01", 100ms);
    std::vector<std::string> actions;
    std::istringstream lines(polkitd_->output());
    const std::string marker = "rule asked about ";
    for (std::string line; std::getline(lines, line);)
        if (auto at = line.find(marker); at != std::string::npos)
            actions.push_back(line.substr(at + marker.size()));
    return actions;
}

} // namespace tonerwise::harness
