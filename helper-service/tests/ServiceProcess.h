// The real service, started for a test as its own process on 127.0.0.1 with
// a configuration file of the test's own and any port the system gives.
#pragma once

#include "tests/support/ChildProcess.h"

#include <QTemporaryDir>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace helperservice::testing {

class ServiceProcess {
  public:
    // `config` is the file's contents; `arguments` come after --config;
    // `launcher` runs the service (its path and arguments come last).
    explicit ServiceProcess(const nlohmann::json& config,
                            const std::vector<std::string>& arguments = {},
                            const std::vector<std::string>& launcher = {});

    QUrl url(const QString& path = "/") const;
    int port() const { return port_; }
    pid_t pid() const { return process_.pid(); }
    // Everything it has written so far, once `lines` log lines are there.
    std::string log(int lines);
    // Reads what it has written, so that a pipe full of log lines never
    // holds it up.
    void drain();
    // A file in the test's folder, for keys and certificates.
    std::string file(const std::string& name, const std::string& contents) const;

  private:
    QTemporaryDir folder_;
    tonerwise::harness::ChildProcess process_;
    int port_ = 0;
};

// The configuration the tests start from: any port, the upstream at `base`.
nlohmann::json configFor(const std::string& base);

// Runs the service to its end: exit status and output, for start-up errors.
tonerwise::harness::Finished runService(const std::vector<std::string>& arguments);

} // namespace helperservice::testing
