// The service facing clients that do not play fair: pipelining, ambiguous
// framing, trickling, hoarding connections, filling the file table.
#include "RawClient.h"
#include "ServiceProcess.h"
#include "tests/support/FakeService.h"
#include "tests/support/WebClient.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

namespace helperservice::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tonerwise::testing::FakeService;

const std::string good = R"({"instructions":"i","turns":[{"speaker":"user","text":"hi"}]})";

FakeService answeringOk(const QString& delay = "0") {
    auto path = QString("/v1/chat/completions");
    auto answer = json{{"choices", {{{"message", {{"content", "ok"}}}}}}}.dump();
    return FakeService({"--answer", "POST", path, "200", QString::fromStdString(answer), "--delay",
                        "POST", path, delay});
}

std::string baseOf(const FakeService& upstream) {
    return "http://127.0.0.1:" + upstream.port() + "/v1";
}

std::string post(const std::string& body, const std::string& fields = "",
                 const std::string& version = "HTTP/1.1") {
    return "POST / " + version + "\r\nHost: x\r\nContent-Type: application/json\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The request that ends a case: the connection closes after its answer.
const std::string lastRequest = "GET /last HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

struct FramingCase {
    const char* what;
    std::string bytes;
    std::vector<int> statuses; // the answers, in the order they come
};

std::string chunked(const std::string& body) {
    std::ostringstream hex;
    hex << std::hex << body.size();
    return "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           hex.str() + "\r\n" + body + "\r\n0\r\n\r\n";
}

TEST(HelperServiceFraming, AnswersInOrderRefusesAmbiguityAndClosesWhenAsked) {
    // The model takes a while, so that a later request's quick answer would
    // overtake it if it could.
    auto upstream = answeringOk("0.3");
    ServiceProcess service(configFor(baseOf(upstream)));
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<FramingCase> cases{
        {"pipelined",
         post(good) + "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n" + lastRequest,
         {200, 404, 404}},
        {"a length and a chunked body",
         "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 5\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             smuggled,
         {400}},
        {"two different lengths",
         "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 0\r\n"
         "Content-Length: " +
             std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         {400}},
        {"two lengths in one field", post(good, "Content-Length: 1, 2\r\n"), {400}},
        {"a folded field", post(good, "X-Note: one\r\n two\r\n") + smuggled, {400}},
        {"another transfer coding",
         "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + smuggled,
         {501}},
        {"HTTP/2.0", "POST / HTTP/2.0\r\nHost: x\r\n\r\n", {505}},
        {"Connection: close", post(good, "Connection: close\r\n") + smuggled, {200}},
        {"HTTP/1.0", post(good, "", "HTTP/1.0") + smuggled, {200}},
        // What is well framed passes.
        {"a chunked body", chunked(good) + lastRequest, {200, 404}},
        {"the same length twice",
         post(good, "Content-Length: " + std::to_string(good.size()) + "\r\n") + lastRequest,
         {200, 404}},
    };
    for (const auto& c : cases) {
        RawClient client(service.port());
        ASSERT_TRUE(client.send(c.bytes)) << c.what;
        auto received = client.readUntilClosed(10s);
        EXPECT_TRUE(client.closed()) << c.what << ": the connection stays open";
        EXPECT_EQ(statusesIn(received), c.statuses) << c.what << ":\n" << received;
    }
}

// A client sending a byte at a time, `pause` apart, until the service closes
// the connection; how long that took.
std::chrono::steady_clock::duration trickle(RawClient& client, std::chrono::milliseconds pause,
                                            std::chrono::seconds atMost) {
    auto started = std::chrono::steady_clock::now();
    auto bytes = post(std::string(200, 'x'));
    for (std::size_t i = 0; !client.closed() && std::chrono::steady_clock::now() - started < atMost;
         ++i) {
        client.send(bytes.substr(i % bytes.size(), 1));
        client.readUntilClosed(pause);
    }
    return std::chrono::steady_clock::now() - started;
}

TEST(HelperServiceAbuse, ARequestHasItsTimeHoweverItTrickles) {
    auto upstream = answeringOk();
    auto config = configFor(baseOf(upstream));
    config["requestSeconds"] = 1;
    config["idleSeconds"] = 30;
    ServiceProcess service(config);
    RawClient client(service.port());
    auto took = trickle(client, 100ms, 20s);
    EXPECT_TRUE(client.closed());
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 8s);
    EXPECT_EQ(statusesIn(client.received()), std::vector<int>{408});
}

struct Arrival {
    const char* from;
    bool refused; // with 503, at once
};

TEST(HelperServiceAbuse, CapsConnectionsPerClientAndInAll) {
    auto upstream = answeringOk();
    auto config = configFor(baseOf(upstream));
    config["maxConnectionsPerClient"] = 4;
    config["maxConnections"] = 10;
    config["requestSeconds"] = 20;
    ServiceProcess service(config);
    // Connections that send nothing yet, in this order: one client past its
    // cap, then others up to the cap in all.
    std::vector<Arrival> arrivals{
        {"127.0.0.1", false}, {"127.0.0.1", false}, {"127.0.0.1", false}, {"127.0.0.1", false},
        {"127.0.0.1", true},  {"127.0.0.1", true},  {"127.0.0.2", false}, {"127.0.0.2", false},
        {"127.0.0.2", false}, {"127.0.0.3", false}, {"127.0.0.3", false}, {"127.0.0.3", false},
        {"127.0.0.4", true},
    };
    std::vector<std::unique_ptr<RawClient>> held;
    for (const auto& arrival : arrivals) {
        held.push_back(std::make_unique<RawClient>(service.port(), arrival.from));
        // The service takes connections in order, so by the time a refusal
        // comes every earlier connection has been taken or refused too.
        if (arrival.refused) {
            auto received = held.back()->readUntilClosed(10s);
            EXPECT_TRUE(held.back()->closed()) << arrival.from;
            EXPECT_EQ(statusesIn(received), std::vector<int>{503}) << arrival.from;
        }
    }
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        if (!arrivals[i].refused) {
            held[i]->readUntilClosed(10ms);
            EXPECT_FALSE(held[i]->closed()) << i << " from " << arrivals[i].from;
            EXPECT_EQ(held[i]->received(), "") << i << " from " << arrivals[i].from;
        }
    // Once one goes, a request from a newcomer is answered.
    held.erase(held.begin());
    int status = 0;
    auto until = std::chrono::steady_clock::now() + 10s;
    while (status != 200 && std::chrono::steady_clock::now() < until) {
        RawClient newcomer(service.port(), "127.0.0.5");
        newcomer.send(post(good, "Connection: close\r\n"));
        auto statuses = statusesIn(newcomer.readUntilClosed(5s));
        status = statuses.empty() ? 0 : statuses.front();
    }
    EXPECT_EQ(status, 200);
}

// CPU time the process has used, user and system.
std::chrono::milliseconds cpuTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stol(field);
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

TEST(HelperServiceAbuse, WaitsRatherThanSpinsWhenTheFileTableIsFull) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs a free file of its own: it probes memory
    // through a pipe for its type checks, and ends the process when it cannot.
    GTEST_SKIP() << "a full file table stops the sanitizers' own checks";
#endif
    auto upstream = answeringOk();
    auto config = configFor(baseOf(upstream));
    config["maxConnectionsPerClient"] = 0;
    // A file limit of 128, most of it taken before the service starts, so
    // that accepting runs out of files below the service's own cap.
    ServiceProcess service(
        config, {},
        {"prlimit", "--nofile=128:128", "python3", "-c",
         "import os, sys\n"
         "for _ in range(60): os.set_inheritable(os.open('/dev/null', os.O_RDONLY), True)\n"
         "os.execv(sys.argv[1], sys.argv[1:])\n"});
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 80; ++i)
        held.push_back(std::make_unique<RawClient>(service.port()));
    std::this_thread::sleep_for(500ms);
    auto before = cpuTime(service.pid());
    std::this_thread::sleep_for(2s);
    auto used = cpuTime(service.pid()) - before;
    EXPECT_LT(used, 500ms) << "accepting spins while connections wait";
    // Files freed are taken up again, once the service has seen the waiting
    // connections that closed meanwhile.
    held.clear();
    int status = 0;
    auto until = std::chrono::steady_clock::now() + 10s;
    while (status != 200 && std::chrono::steady_clock::now() < until)
        status = tonerwise::harness::send({service.url(), "POST", QByteArray::fromStdString(good)})
                     .status;
    EXPECT_EQ(status, 200);
}

} // namespace
} // namespace helperservice::testing
