// An assistant's server, played by a Python HTTP server on 127.0.0.1
// (fake_service.py) that reports every request it receives.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace tonerwise::testing {

class FakeService {
  public:
    explicit FakeService(const QStringList& arguments) {
        // Killed by the kernel if the test dies first, as every harness child.
        process_.setChildProcessModifier([parent = ::getpid()] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
        });
        process_.start("python3", QStringList{TONERWISE_FAKE_SERVICE} + arguments);
        port_ = nextLine().trimmed().toStdString();
    }
    ~FakeService() {
        process_.kill();
        process_.waitForFinished();
    }

    const std::string& port() const { return port_; }
    std::string url(const std::string& path = "", const std::string& scheme = "http") const {
        return scheme + "://localhost:" + port_ + path;
    }

    // The next request received: method, path, headers and body.
    nlohmann::json request() { return nlohmann::json::parse(nextLine().toStdString()); }
    bool receivedAnything(std::chrono::milliseconds wait) {
        return process_.canReadLine() || process_.waitForReadyRead(int(wait.count()));
    }

  private:
    QByteArray nextLine() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10'000))
                throw std::runtime_error("the fake service said nothing");
        return process_.readLine();
    }

    QProcess process_;
    std::string port_;
};

} // namespace tonerwise::testing
