// A bounded load on loopback: 200 conversations at once, three times over,
// against a fake model that takes 50 ms to answer. Every one is answered, and
// the service's memory does not grow from one round to the next.
#include "RawClient.h"
#include "ServiceProcess.h"
#include "tests/support/FakeService.h"
#include "tests/support/WebClient.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace helperservice::testing {
namespace {

using nlohmann::json;

// A figure of /proc/PID/status in KiB, such as VmRSS or VmHWM.
long statusKiB(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

TEST(HelperServiceLoad, TwoHundredConversationsAtOnce) {
    const QString path = "/v1/chat/completions";
    auto answer = json{{"choices", {{{"message", {{"content", "Is it on?"}}}}}}}.dump();
    tonerwise::testing::FakeService model({"--answer", "POST", path, "200",
                                           QString::fromStdString(answer), "--delay", "POST", path,
                                           "0.05"});
    auto config = configFor("http://127.0.0.1:" + model.port() + "/v1");
    config["maxConcurrent"] = 64;
    config["maxWaiting"] = 200;
    config["queueWaitSeconds"] = 20;
    config["ratePerMinute"] = 0;
    config["maxConnectionsPerClient"] = 0; // every conversation comes from 127.0.0.1
    ServiceProcess service(config);

    std::vector<tonerwise::harness::Sent> conversations;
    for (int i = 0; i < 200; ++i) {
        json turns = json::array();
        for (int t = 0; t <= i % 10; ++t)
            turns.push_back(
                {{"speaker", t % 2 ? "helper" : "user"},
                 {"text", "turn " + std::to_string(t) + " of conversation " + std::to_string(i)}});
        conversations.push_back(
            {service.url(), "POST",
             QByteArray::fromStdString(
                 json{{"instructions", std::string(2000, 'i')}, {"turns", turns}}.dump())});
    }
    std::vector<long> resident;
    for (int round = 0; round < 3; ++round) {
        auto received = tonerwise::harness::sendAll(conversations);
        service.drain();
        int answered = 0;
        for (const auto& r : received)
            answered += r.status == 200 && r.body == R"({"message":"Is it on?"})";
        EXPECT_EQ(answered, 200) << "round " << round;
        resident.push_back(statusKiB(service.pid(), "VmRSS"));
    }
    // The first round grows what the process holds; later ones reuse it.
    EXPECT_LT(resident[2] - resident[0], 16 * 1024) << resident[0] << " then " << resident[2];
    EXPECT_LT(statusKiB(service.pid(), "VmHWM"), 512 * 1024);
}

// 300 connections each holding 200 KiB of an unfinished body: beyond the
// bound the service holds, the rest are turned away, and once they have gone
// its memory is given back.
TEST(HelperServiceLoad, UnfinishedBodiesAreBoundedAndTheirMemoryGivenBack) {
    tonerwise::testing::FakeService model({"--answer", "POST", "/v1/chat/completions", "200",
                                           R"({"choices":[{"message":{"content":"ok"}}]})"});
    auto config = configFor("http://127.0.0.1:" + model.port() + "/v1");
    config["maxBufferedMiB"] = 16;
    config["maxConnectionsPerClient"] = 0;
    config["requestSeconds"] = 60;
    ServiceProcess service(config);
    auto before = statusKiB(service.pid(), "VmRSS");
    const std::string head = "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                             "Content-Length: 262144\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 300; ++i) {
        held.push_back(std::make_unique<RawClient>(service.port()));
        held.back()->send(head + std::string(200 * 1024, 'x'));
    }
    // Time for the service to read what has come; refusals are sent as it does.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    service.drain();
    int refused = 0;
    for (auto& client : held) {
        client->readUntilClosed(std::chrono::milliseconds(20));
        refused += statusesIn(client->received()) == std::vector<int>{503};
    }
    service.drain();
    // 16 MiB hold about 80 of them.
    EXPECT_GT(refused, 150);
    EXPECT_LT(refused, 260);
    auto peak = statusKiB(service.pid(), "VmHWM");
    EXPECT_LT(peak - before, 64 * 1024) << before << " then at most " << peak;
    held.clear();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator stands in for glibc's, whose giving back
    // is what is tested here; it keeps what it had for itself.
    GTEST_SKIP() << "memory given back is glibc's, not AddressSanitizer's";
#endif
    long after = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        after = statusKiB(service.pid(), "VmRSS");
    } while (after - before > 8 * 1024 && std::chrono::steady_clock::now() < until);
    EXPECT_LT(after - before, 8 * 1024) << before << " then " << after;
}

} // namespace
} // namespace helperservice::testing
