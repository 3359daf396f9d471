// helper-service-bench SERVICE: the online assistant's service on loopback in
// front of the fake model answering in 50 ms. The same rounds of requests go
// once straight to the model and once through the service; prints, as JSON,
// the requests per second through the service and the latencies both ways,
// whose difference is what the service adds.
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeService.h"
#include "tests/support/WebClient.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>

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
    std::cout << json{{"requests", rounds * atOnce},
                      {"atOnce", atOnce},
                      {"upstreamDelayMs", 50},
                      {"direct", asJson(straight)},
                      {"service", asJson(via)}}
                     .dump()
              << "\n";
    return 0;
}
