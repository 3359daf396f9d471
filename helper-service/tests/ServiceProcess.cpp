/*
 * Writes a test's configuration into a temporary folder, starts the service on it and learns the
 * chosen port from the first output line. Later calls read the child's output through the same
 * process object, either to wait for log lines or to keep the pipe from filling.
 */
#include "ServiceProcess.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace helperservice::testing {

namespace {
std::vector<std::string> startArguments(const QTemporaryDir& folder, const nlohmann::json& config,
                                        const std::vector<std::string>& arguments,
                                        std::vector<std::string> argv) {
    auto path = folder.filePath("service.json").toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the process starts.
    std::ofstream(path) << config.dump();
    argv.insert(argv.end(), {TONERWISE_HELPER_SERVICE, "--config", path});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}
} // namespace

// Each inner pair starts with a string, so the JSON library builds an object, to which tests then
// add their own keys.
nlohmann::json configFor(const std::string& base) {
    return {{"port", 0}, {"upstream", base}, {"model", "test-model"}};
}

// The folder is declared before the process, so it exists when the arguments are built and is
// removed only after the process object is destroyed.
ServiceProcess::ServiceProcess(const nlohmann::json& config,
                               const std::vector<std::string>& arguments,
                               const std::vector<std::string>& launcher)
    : process_(startArguments(folder_, config, arguments, launcher)) {
    if (!process_.waitForText("\n", std::chrono::seconds(20)))
        throw std::runtime_error("the service did not start: " + process_.output());
    std::smatch match;
    if (!std::regex_search(process_.output(), match, std::regex("listening on [^ ]+:(\\d+)\n")))
        throw std::runtime_error("the service did not start: " + process_.output());
    port_ = std::stoi(match[1]);
}

QUrl ServiceProcess::url(const QString& path) const {
    return QUrl("http://127.0.0.1:" + QString::number(port_) + path);
}

std::string ServiceProcess::log(int lines) {
    auto count = [&] {
        return int(std::count(process_.output().begin(), process_.output().end(), '\n'));
    };
    // The first line says where it listens; every later one is a request's.
    // The needle never comes: each wait reads what there is for a while.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With `lines` at 2 this waits for three newlines, the start-up line included. After ten
    // seconds it returns whatever has come, so callers must check the contents.
    while (count() < lines + 1 && std::chrono::steady_clock::now() < deadline)
        process_.waitForText("\x01", std::chrono::milliseconds(100));
    return process_.output();
}

void ServiceProcess::drain() {
    process_.waitForText("\x01", std::chrono::milliseconds(50));
}

std::string ServiceProcess::file(const std::string& name, const std::string& contents) const {
    auto path = folder_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << contents;
    return path;
}

// No configuration is written or added here; the caller passes every argument after the program's
// path.
tonerwise::harness::Finished runService(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TONERWISE_HELPER_SERVICE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tonerwise::harness::runToEnd(argv);
}

} // namespace helperservice::testing
