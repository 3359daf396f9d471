// helper-service-bench SERVICE: the online assistant's service on loopback in
// front of the fake model answering in 50 ms. The same rounds of requests go
// once straight to the model and once through the service; prints, as JSON,
// the requests per second through the service and the latencies both ways,
// whose difference is what the service adds. Then, on a service of its own,
// a lone client's latency while 1,000 connections trickle a byte a second,
// and the service's peak memory under 1,000 unfinished 255 KiB bodies.
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeService.h"
#include "tests/support/WebClient.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;
using tonerwise::harness::Sent;

constexpr int rounds = 20;
constexpr int atOnce = 100;

struct Figures {
    double perSecond = 0;
    double p50 = 0, p99 = 0; // milliseconds
    int failed = 0;
};

// Rounds of requests sent all at once; `between` runs after each, outside the
// time measured.
Figures measure(const Sent& request, const std::function<void()>& between) {
    std::vector<double> latencies;
    Figures figures;
    std::chrono::duration<double> busy{0};
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        auto received = tonerwise::harness::sendAll(std::vector<Sent>(atOnce, request));
        busy += std::chrono::steady_clock::now() - start;
        for (const auto& r : received) {
            latencies.push_back(double(r.took.count()));
            figures.failed += r.status != 200;
        }
        between();
    }
    std::sort(latencies.begin(), latencies.end());
    figures.perSecond = double(latencies.size()) / busy.count();
    figures.p50 = latencies[latencies.size() / 2];
    figures.p99 = latencies[latencies.size() * 99 / 100];
    return figures;
}

json asJson(const Figures& f) {
    return {{"perSecond", f.perSecond}, {"p50", f.p50}, {"p99", f.p99}, {"failed", f.failed}};
}

// The service started on a configuration of its own; its port, or 0.
int startService(tonerwise::harness::ChildProcess& service) {
    std::smatch port;
    if (!service.waitForText("\n", std::chrono::seconds(10)) ||
        !std::regex_search(service.output(), port, std::regex("listening on [^ ]+:(\\d+)")))
        return 0;
    return std::stoi(port[1]);
}

// A connection from `from` (one of 127.0.0.0/8, so that many clients can be
// played); -1 when none could be made.
int connectFrom(const std::string& from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    remote.sin_port = htons(std::uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connection i's client: ten connections to each address from 127.0.1.1 on.
std::string clientOf(int i) {
    return "127.0.1." + std::to_string(1 + i / 10);
}

long statusKiB(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

constexpr int abusers = 1000;

// While `request` is sent one at a time, 1,000 connections send a byte of a
// header each second; those the service closes at its deadline are opened
// again. The lone client's latencies, and how many trickled at the end.
// `wait` passes time.
json underTrickle(int port, const Sent& request, const std::function<void(int)>& wait) {
    std::vector<int> fds(abusers, -1);
    std::atomic<bool> done{false};
    std::atomic<int> open{0};
    std::thread trickler([&] {
        const std::string head = "POST / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        std::vector<std::size_t> sent(abusers, 0);
        while (!done) {
            int count = 0;
            for (int i = 0; i < abusers && !done; ++i) {
                if (fds[i] < 0) {
                    fds[i] = connectFrom(clientOf(i), port);
                    sent[i] = 0;
                }
                char byte = sent[i] < head.size() ? head[sent[i]] : 'x';
                char answer[256];
                if (fds[i] >= 0 && (::recv(fds[i], answer, sizeof answer, MSG_DONTWAIT) == 0 ||
                                    ::send(fds[i], &byte, 1, MSG_NOSIGNAL) != 1)) {
                    ::close(fds[i]);
                    fds[i] = -1;
                }
                count += fds[i] >= 0;
                ++sent[i];
                // A second for the round.
                std::this_thread::sleep_for(std::chrono::microseconds(1000));
            }
            open = count;
        }
    });
    wait(3000);
    std::vector<double> latencies;
    int failed = 0;
    for (int i = 0; i < 300; ++i) {
        auto received = tonerwise::harness::send(request);
        latencies.push_back(double(received.took.count()));
        failed += received.status != 200;
    }
    int trickling = open;
    done = true;
    trickler.join();
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    std::sort(latencies.begin(), latencies.end());
    return {{"p50", latencies[latencies.size() / 2]},
            {"p99", latencies[latencies.size() * 99 / 100]},
            {"failed", failed},
            {"trickling", trickling}};
}

// 1,000 connections, each sending all but the last KiB of a 256 KiB body;
// the service's peak memory, and its memory 30 s after they have gone.
json underUnfinishedBodies(int port, pid_t service, const std::function<void(int)>& wait) {
    auto before = statusKiB(service, "VmRSS");
    const std::string request = "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                "Content-Length: 262144\r\n\r\n" +
                                std::string(255 * 1024, 'x');
    std::vector<int> fds;
    for (int i = 0; i < abusers; ++i) {
        int fd = connectFrom(clientOf(i), port);
        if (fd < 0)
            continue;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    wait(2000);
    auto peak = statusKiB(service, "VmHWM");
    for (int fd : fds)
        ::close(fd);
    wait(30000);
    return {{"beforeKiB", before},
            {"peakKiB", peak},
            {"after30sKiB", statusKiB(service, "VmRSS")},
            {"connections", fds.size()}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: helper-service-bench SERVICE\n";
        return 2;
    }
    const QString path = "/v1/chat/completions";
    auto answer = json{{"choices", {{{"message", {{"content", "Is it on?"}}}}}}}.dump();
    tonerwise::testing::FakeService model({"--answer", "POST", path, "200",
                                           QString::fromStdString(answer), "--delay", "POST", path,
                                           "0.05"});
    QTemporaryDir folder;
    auto config = folder.filePath("service.json").toStdString();
    std::ofstream(config) << json{
        {"port", 0},
        {"upstream", "http://127.0.0.1:" + model.port() + "/v1"},
        {"maxConcurrent", atOnce},
        {"maxWaiting", atOnce},
        // One client here plays all of them.
        {"maxConnectionsPerClient", 0},
        {"ratePerMinute", 0}}.dump();
    tonerwise::harness::ChildProcess service({argv[1], "--config", config});
    std::smatch port;
    if (!service.waitForText("\n", std::chrono::seconds(10)) ||
        !std::regex_search(service.output(), port, std::regex("listening on [^ ]+:(\\d+)"))) {
        std::cerr << "the service did not start: " << service.output() << "\n";
        return 1;
    }
    // A conversation of four turns under instructions of the usual length.
    json turns = json::array();
    for (int t = 0; t < 4; ++t)
        turns.push_back({{"speaker", t % 2 ? "helper" : "user"}, {"text", std::string(120, 't')}});
    auto conversation = QByteArray::fromStdString(
        json{{"instructions", std::string(1400, 'i')}, {"turns", turns}}.dump());
    Sent direct{QUrl(QString::fromStdString("http://127.0.0.1:" + model.port()) + path), "POST",
                conversation};
    Sent through{QUrl(QString::fromStdString("http://127.0.0.1:" + port[1].str() + "/")), "POST",
                 conversation};

    // The service writes a line per request into a pipe read only here.
    auto drain = [&] { service.waitForText("\x01", std::chrono::milliseconds(50)); };
    measure(through, drain); // warm-up: connections and caches
    auto straight = measure(direct, drain);
    auto via = measure(through, drain);

    // Room for 1,000 connections on both sides, as the service's unit gives it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &files);
    auto abuseConfig = folder.filePath("abuse.json").toStdString();
    std::ofstream(abuseConfig) << json{
        {"port", 0},
        {"upstream", "http://127.0.0.1:" + model.port() + "/v1"},
        {"ratePerMinute", 0}}.dump();
    tonerwise::harness::ChildProcess abused({argv[1], "--config", abuseConfig});
    auto abusedPort = startService(abused);
    if (abusedPort == 0) {
        std::cerr << "the service did not start: " << abused.output() << "\n";
        return 1;
    }
    Sent lone{QUrl("http://127.0.0.1:" + QString::number(abusedPort) + "/"), "POST", conversation};
    // The service logs every connection it ends; its log is read all the
    // while on a thread of its own, the only one touching the process, so
    // that the service never waits to write it.
    std::atomic<bool> measuring{true};
    std::thread reader([&] {
        while (measuring)
            abused.waitForText("\x01", std::chrono::milliseconds(50));
    });
    auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    auto trickled = underTrickle(abusedPort, lone, wait);
    auto bodies = underUnfinishedBodies(abusedPort, abused.pid(), wait);
    measuring = false;
    reader.join();

    std::cout << json{{"requests", rounds * atOnce}, {"atOnce", atOnce},
                      {"upstreamDelayMs", 50},       {"direct", asJson(straight)},
                      {"service", asJson(via)},      {"underTrickle", trickled},
                      {"unfinishedBodies", bodies}}
                     .dump()
              << "\n";
    return 0;
}
