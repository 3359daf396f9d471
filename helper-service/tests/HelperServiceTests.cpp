// The service as its own process between a real HTTP client and the fake
// language-model server, all on 127.0.0.1.
#include "ServiceProcess.h"
#include "tests/support/FakeService.h"
#include "tests/support/WebClient.h"

#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace helperservice::testing {
namespace {

using nlohmann::json;
using tonerwise::harness::Received;
using tonerwise::harness::send;
using tonerwise::harness::sendAll;
using tonerwise::harness::Sent;
using tonerwise::testing::FakeService;

// The path the service must arrive at by itself: baseOf() ends at "/v1", and Upstream appends
// "/chat/completions".
const std::string completions = "/v1/chat/completions";

// The smallest reply the service accepts as a chat completion. The extra braces around the
// "message" pair make "choices" an array of one object instead of an object, and dump() escapes
// quotes and newlines in `text`.
std::string answerOf(const std::string& text) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}}.dump();
}

// The fake model's arguments: every question answered with `text`, after
// `delay` seconds when there is one.
QStringList answering(const std::string& text, const QString& delay = {}) {
    QStringList arguments{"--answer", "POST", QString::fromStdString(completions), "200",
                          QString::fromStdString(answerOf(text))};
    if (!delay.isEmpty())
        arguments << "--delay"
                  << "POST" << QString::fromStdString(completions) << delay;
    return arguments;
}

std::string baseOf(const FakeService& upstream) {
    return "http://127.0.0.1:" + upstream.port() + "/v1";
}

// The body the window's assistant would send. An empty `turns` becomes [] and not null, which the
// case without turns relies on. Strings are dumped as UTF-8 without added spaces, so equal
// arguments give equal bytes and a test may build a body again just to learn its size.
QByteArray conversation(const std::vector<json>& turns,
                        const std::string& instructions = "Be kind.") {
    return QByteArray::fromStdString(
        json{{"instructions", instructions}, {"turns", json(turns)}}.dump());
}

json turn(const std::string& speaker, const std::string& text) {
    return {{"speaker", speaker}, {"text", text}};
}

// Follows one question through both translations, from the assistant's format to the chat API's
// and back. The bodies are compared as text, so the order of members, the escaping and the spacing
// count as well as the values.
TEST(HelperService, PutsTheConversationToTheModelAndAnswersWithItsWords) {
    FakeService upstream(answering("  Is the light on?\n"));
    ServiceProcess service(configFor(baseOf(upstream)));
    auto instructions = std::string("Rules — one line\nFacts:\n- Office: printer-state=5");
    auto received = send({service.url(), "POST",
                          conversation({turn("user", "It won't print."),
                                        turn("helper", "Is it on?"), turn("user", "Yes, “on”.")},
                                       instructions)});

    EXPECT_EQ(received.status, 200);
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    // The spaces in front and the newline at the end come back untouched: the service does not
    // trim the model's words.
    EXPECT_EQ(received.body, R"({"message":"  Is the light on?\n"})");
    auto asked = upstream.request();
    EXPECT_EQ(asked["method"], "POST");
    EXPECT_EQ(asked["path"], completions);
    EXPECT_EQ(
        asked["body"],
        R"({"model":"test-model","messages":[)"
        R"({"role":"system","content":"Rules — one line\nFacts:\n- Office: printer-state=5"},)"
        R"({"role":"user","content":"It won't print."},)"
        R"({"role":"assistant","content":"Is it on?"},)"
        R"({"role":"user","content":"Yes, “on”."}],"stream":false})");
    // Both start empty, so a header that was never sent compares equal to "".
    std::string contentType, authorization;
    for (const auto& header : asked["headers"]) {
        if (header[0] == "Content-Type")
            contentType = header[1];
        if (header[0] == "Authorization")
            authorization = header[1];
    }
    EXPECT_EQ(contentType, "application/json");
    EXPECT_EQ(authorization, "") << "no key was configured";
}

// The key goes to the upstream and nowhere else; the log holds one line per
// request and nothing of the conversation.
TEST(HelperService, SendsTheKeyUpstreamAndLogsNothingOfTheConversation) {
    FakeService upstream(answering("Try turning it off and on."));
    const std::string key = "sk-secret-4711";
    auto config = configFor(baseOf(upstream));
    QTemporaryDir folder;
    auto keyFile = folder.filePath("key").toStdString();
    // The stream is a temporary, so the file is written and closed before the service starts. Its
    // final newline is trimmed by apiKeyOf(), which is why the header expected below ends with the
    // key itself.
    std::ofstream(keyFile) << key << "\n";
    config["apiKeyFile"] = keyFile;
    ServiceProcess service(config);
    auto first = send({service.url(), "POST", conversation({turn("user", "my secret words")})});
    auto second = send({service.url("/nowhere"), "GET"});

    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(second.status, 404);
    bool sawKey = false;
    auto asked = upstream.request();
    for (const auto& header : asked["headers"])
        sawKey = sawKey || (header[0] == "Authorization" && header[1] == "Bearer " + key);
    EXPECT_TRUE(sawKey);
    auto log = service.log(2);
    // One search for each thing that could leak: the key, the user's words, the default
    // instructions of conversation(), and the model's answer.
    EXPECT_EQ(log.find(key), std::string::npos) << log;
    EXPECT_EQ(log.find("secret words"), std::string::npos) << log;
    EXPECT_EQ(log.find("Be kind"), std::string::npos) << log;
    EXPECT_EQ(log.find("turning"), std::string::npos) << log;
    // Used with regex_match, which must cover the whole line, so anything added to a log line
    // fails the test. `in` and `out` are the sizes in bytes of the request's and the answer's
    // body.
    std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z status=(\d+) ms=\d+ in=(\d+) out=(\d+))");
    std::vector<std::string> lines;
    std::istringstream stream(log);
    for (std::string text; std::getline(stream, text);)
        lines.push_back(text);
    // Two requests were sent, one after the other, and their lines are the last two in that order.
    // The line before them belongs to no request and is not matched.
    ASSERT_EQ(lines.size(), 3u) << log;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1], match, line)) << lines[1];
    EXPECT_EQ(match[1], "200");
    EXPECT_EQ(match[2], std::to_string(conversation({turn("user", "my secret words")}).size()));
    EXPECT_EQ(match[3], std::to_string(first.body.size()));
    ASSERT_TRUE(std::regex_match(lines[2], match, line)) << lines[2];
    EXPECT_EQ(match[1], "404");
}

// One request and the status it must get. In `request` the content type comes after the body:
// std::nullopt sends none, and leaving it out means JSON, as the passing cases need.
struct BadCase {
    const char* what;
    Sent request;
    int status;
};

// A valid conversation of exactly `size` bytes. With an empty text the body takes 66 bytes, and
// each 'x' adds one because it needs no escaping: for 256 KiB that is 262144 - 66 = 262078 of
// them. `size` must not be below 66, or the unsigned subtraction wraps around.
QByteArray padded(std::size_t size) {
    auto body = conversation({turn("user", "")});
    return conversation({turn("user", std::string(size - body.size(), 'x'))});
}

// Sends a table of requests, each wrong in one respect, together with a few that lie just inside
// the limits. The second half of the test makes sure that the refusals happened before the model
// was asked.
TEST(HelperService, RefusesEverythingButTheAssistantsRequest) {
    FakeService upstream(answering("ok"));
    ServiceProcess service(configFor(baseOf(upstream)));
    auto at = [&](const char* path) { return service.url(path); };
    // Speakers alternate, starting with the user, so the list of 100 ends with the helper and the
    // 101st turn is the user's again. The two lists then differ in nothing but that turn.
    std::vector<json> hundred, hundredAndOne;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(turn(i % 2 ? "helper" : "user", "t"));
    hundredAndOne = hundred;
    hundredAndOne.push_back(turn("user", "t"));
    const auto good = conversation({turn("user", "hi")});
    std::vector<BadCase> cases{
        {"GET", {at("/"), "GET"}, 405},
        {"PUT", {at("/"), "PUT", good}, 405},
        {"DELETE", {at("/"), "DELETE"}, 405},
        {"another path", {at("/v1/chat"), "POST", good}, 404},
        {"a path below", {at("/x/"), "GET"}, 404},
        {"no Content-Type", {at("/"), "POST", good, std::nullopt}, 400},
        {"text/plain", {at("/"), "POST", good, "text/plain"}, 400},
        {"not JSON", {at("/"), "POST", "{\"instructions\": "}, 400},
        {"an array", {at("/"), "POST", "[]"}, 400},
        {"a string", {at("/"), "POST", "\"hello\""}, 400},
        {"no turns", {at("/"), "POST", R"({"instructions":"i"})"}, 400},
        {"no instructions", {at("/"), "POST", R"({"turns":[]})"}, 400},
        {"instructions a number", {at("/"), "POST", R"({"instructions":1,"turns":[]})"}, 400},
        {"turns an object", {at("/"), "POST", R"({"instructions":"i","turns":{}})"}, 400},
        {"a third member", {at("/"), "POST", R"({"instructions":"i","turns":[],"x":1})"}, 400},
        {"a turn not an object", {at("/"), "POST", R"({"instructions":"i","turns":["hi"]})"}, 400},
        {"speaker assistant", {at("/"), "POST", conversation({turn("assistant", "hi")})}, 400},
        {"speaker null",
         {at("/"), "POST", R"({"instructions":"i","turns":[{"speaker":null,"text":"t"}]})"},
         400},
        {"text a number",
         {at("/"), "POST", R"({"instructions":"i","turns":[{"speaker":"user","text":5}]})"},
         400},
        {"no text", {at("/"), "POST", R"({"instructions":"i","turns":[{"speaker":"user"}]})"}, 400},
        {"a turn's third member",
         {at("/"), "POST",
          R"({"instructions":"i","turns":[{"speaker":"user","text":"t","when":1}]})"},
         400},
        {"ill-formed UTF-8", {at("/"), "POST", "{\"instructions\":\"\xff\",\"turns\":[]}"}, 400},
        {"101 turns", {at("/"), "POST", conversation(hundredAndOne)}, 400},
        {"256 KiB and a byte", {at("/"), "POST", padded(256 * 1024 + 1)}, 400},
        {"4 MiB", {at("/"), "POST", padded(4 * 1024 * 1024)}, 400},
        // The edges that pass.
        {"100 turns", {at("/"), "POST", conversation(hundred)}, 200},
        {"256 KiB", {at("/"), "POST", padded(256 * 1024)}, 200},
        {"no turns at all", {at("/"), "POST", conversation({})}, 200},
        {"a charset", {at("/"), "POST", good, "application/json; charset=utf-8"}, 200},
    };
    std::vector<Sent> requests;
    for (const auto& c : cases)
        requests.push_back(c.request);
    // The answers are matched to the cases by index, so `requests` has to keep the order of
    // `cases`.
    auto received = sendAll(requests);
    int passed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(received[i].status, cases[i].status)
            << cases[i].what << ": " << received[i].body.toStdString();
        // Counts what should pass, not what did: four cases. These answers carry a message and no
        // error, so the checks below are skipped for them.
        if (cases[i].status == 200) {
            ++passed;
            continue;
        }
        // With `false` as the last argument a body that is not JSON gives a discarded value
        // instead of an exception. The check then fails under the case's name and the loop goes
        // on.
        auto error = json::parse(received[i].body.toStdString(), nullptr, false);
        EXPECT_TRUE(error.is_object() && error.contains("error") && error["error"].is_string())
            << cases[i].what << ": " << received[i].body.toStdString();
        if (cases[i].status == 405)
            EXPECT_EQ(received[i].header("Allow"), "POST") << cases[i].what;
    }
    // Only the requests that pass reach the model.
    for (int i = 0; i < passed; ++i)
        upstream.request();
    // The loop above has taken one request for each passing case, so anything that still arrives
    // within 300 ms is a request that should have been refused.
    EXPECT_FALSE(upstream.receivedAnything(std::chrono::milliseconds(300)));
}

// A port nothing listens on.
std::string closedPort() {
    // The system picks a free port. The return value is built before `server` is destroyed, and
    // its destruction closes the port again.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return std::to_string(server.serverPort());
}

struct UpstreamCase {
    const char* what;
    QStringList upstream; // fake_service.py's arguments; empty: nothing listens
    int status;
};

// Gives each case a fresh model and a fresh service. Upstream sorts failures into three kinds, and
// they must come out as two statuses: running out of time is 504, while no connection and an
// unusable answer are both 502. A redirect counts as unusable, since it is not followed and its
// status is not 200.
TEST(HelperService, TurnsAnUpstreamThatFailsIntoBadGatewayOrTimeOut) {
    auto route = [](const std::string& status, const std::string& body) {
        return QStringList{"--answer", "POST", QString::fromStdString(completions),
                           QString::fromStdString(status), QString::fromStdString(body)};
    };
    // Answers too long for a command line go through files.
    QTemporaryDir folder;
    // The "@" tells the fake model to read the body from that file. `folder` has to live until the
    // last case has run.
    auto inFile = [&](const std::string& name, const std::string& body) {
        auto path = folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << body;
        return "@" + path;
    };
    // answerOf() adds 59 bytes around its text. A text of 1 MiB therefore ends 59 bytes over the
    // limit, while the one below, 100 bytes shorter, ends 41 bytes under it.
    auto huge = inFile("huge", answerOf(std::string(1024 * 1024, 'a')));
    auto large = inFile("large", answerOf(std::string(1024 * 1024 - 100, 'a')));
    std::vector<UpstreamCase> cases{
        {"down", {}, 502},
        {"slow",
         route("200", answerOf("late")) +
             QStringList{"--delay", "POST", QString::fromStdString(completions), "forever"},
         504},
        {"hangs up",
         route("200", answerOf("x")) +
             QStringList{"--hang-up", "POST", QString::fromStdString(completions)},
         502},
        {"over 1 MiB", route("200", huge), 502},
        {"status 500", route("500", answerOf("x")), 502},
        {"a redirect",
         route("307", answerOf("x")) + QStringList{"--location", "http://127.0.0.1:1/"}, 502},
        {"not JSON", route("200", "<html>"), 502},
        // Headers at once, then a byte every 0.2 s: the limit is for the
        // whole exchange, not for the quiet between bytes.
        {"trickles",
         route("200", answerOf("slowly")) +
             QStringList{"--trickle", "POST", QString::fromStdString(completions), "0.2"},
         504},
        {"no choices", route("200", R"({"message":"x"})"), 502},
        {"content a number", route("200", R"({"choices":[{"message":{"content":3}}]})"), 502},
        {"choices empty", route("200", R"({"choices":[]})"), 502},
        // Just under the limit still passes.
        {"1 MiB less a little", route("200", large), 200},
    };
    for (const auto& c : cases) {
        // Declared before the service so that it is destroyed after it. It stays empty for the
        // case in which nothing listens, and `base` then keeps the closed port.
        std::optional<FakeService> upstream;
        std::string base = "http://127.0.0.1:" + closedPort() + "/v1";
        if (!c.upstream.isEmpty()) {
            upstream.emplace(c.upstream);
            base = baseOf(*upstream);
        }
        auto config = configFor(base);
        // Short enough to test quickly, yet it decides the trickling case: 65 bytes of body at 0.2
        // s each take about 13 s, so a limit that started again with every byte would be missed
        // and the 10 s check below would fail too.
        config["upstreamTimeoutSeconds"] = 1.5;
        ServiceProcess service(config);
        auto received = send({service.url(), "POST", conversation({turn("user", "hi")})});
        EXPECT_EQ(received.status, c.status) << c.what << ": " << received.body.toStdString();
        if (c.status == 504)
            EXPECT_LT(received.took, std::chrono::seconds(10)) << c.what;
        if (c.status != 200)
            EXPECT_TRUE(json::parse(received.body.toStdString(), nullptr, false).contains("error"))
                << c.what;
    }
}

// A question whose X-Forwarded-For says `forwarded`.
Sent forwardedFor(const ServiceProcess& service, const QByteArray& forwarded) {
    // The content type is spelled out only because the extra headers come after it.
    return {service.url(),
            "POST",
            conversation({turn("user", "hi")}),
            "application/json",
            {{"X-Forwarded-For", forwarded}}};
}

// Each client may send two requests at once and then one a minute. The requests go out one after
// another, because the expected statuses depend on their order.
TEST(HelperService, LimitsEachClientsRate) {
    FakeService upstream(answering("ok"));
    auto config = configFor(baseOf(upstream));
    config["ratePerMinute"] = 1;
    config["rateBurst"] = 2;
    config["trustedProxies"] = {"127.0.0.1"};
    ServiceProcess service(config);
    // The service must take the last entry, the one its trusted proxy added, and not the first,
    // which the client could have written itself. The first is the same in every request: if it
    // counted, all would share one allowance and the fourth request would get 429.
    auto from = [&](const QByteArray& client) {
        return forwardedFor(service, "203.0.113.9, " + client);
    };
    std::vector<int> statuses;
    for (const auto& client : {"192.0.2.1", "192.0.2.1", "192.0.2.1", "192.0.2.2"})
        statuses.push_back(send(from(client)).status);
    // The first client uses up its burst of two and is refused on its third request; the second
    // client still has its own allowance.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429, 200}));
    auto refused = send(from("192.0.2.1"));
    EXPECT_EQ(refused.status, 429);
    // At one request a minute the next is allowed after a little less than 60 s, since some time
    // has already passed. Expecting 60 means that the wait is not rounded down.
    EXPECT_EQ(refused.header("Retry-After"), "60");
}

TEST(HelperService, TheClientIsThePeerUnlessThePeerIsATrustedProxy) {
    FakeService upstream(answering("ok"));
    auto config = configFor(baseOf(upstream));
    config["ratePerMinute"] = 1;
    config["rateBurst"] = 1;
    ServiceProcess service(config);
    auto from = [&](const QByteArray& client) { return forwardedFor(service, client); };
    // Without a trusted proxy the header is anyone's to write, so it counts for nothing.
    EXPECT_EQ(send(from("192.0.2.1")).status, 200);
    // Another name in the header but the same peer, whose single request is already spent. If the
    // header were believed, this would be a newcomer and get 200.
    EXPECT_EQ(send(from("192.0.2.2")).status, 429);
}

struct PlaceCase {
    const char* what;
    QString modelDelay; // seconds
    int places, maxWaiting;
    double queueWait;          // seconds
    std::vector<int> statuses; // one per request sent at once, in order of size
};

TEST(HelperService, LetsRequestsWaitForAPlaceThenTurnsThemAway) {
    // In the second case eight requests share two places at 0.2 s each. Six have to wait, fewer
    // than the ten allowed, and the last pair gets its places after about 0.6 s, far within the 15
    // s.
    std::vector<PlaceCase> cases{
        // One asks the model; one waits a second and is turned away; the
        // third finds the line full.
        {"a slow model, one place", "4", 1, 1, 1, {200, 503, 503}},
        {"every wait shorter than the limit", "0.2", 2, 10, 15, std::vector<int>(8, 200)},
    };
    for (const auto& c : cases) {
        FakeService upstream(answering("ok", c.modelDelay));
        auto config = configFor(baseOf(upstream));
        config["maxConcurrent"] = c.places;
        config["maxWaiting"] = c.maxWaiting;
        config["queueWaitSeconds"] = c.queueWait;
        // Well above the slow model's 4 s, so that only the wait for a place can turn a request
        // away, not the model's own time.
        config["upstreamTimeoutSeconds"] = 20;
        ServiceProcess service(config);
        Sent ask{service.url(), "POST", conversation({turn("user", "hi")})};
        auto received = sendAll(std::vector<Sent>(c.statuses.size(), ask));
        std::vector<int> statuses;
        for (const auto& r : received) {
            statuses.push_back(r.status);
            if (r.status == 503)
                EXPECT_EQ(r.header("Retry-After"), "1") << c.what;
        }
        // Which request gets the place depends on how they arrive, so only the number of each
        // status is compared. The expected lists are written in ascending order for this.
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, c.statuses) << c.what;
        // Only those answered asked the model.
        for (auto status : statuses)
            if (status == 200)
                EXPECT_EQ(upstream.request()["path"], completions) << c.what;
        // The requests turned away must not reach the model later either, for instance when a
        // place becomes free.
        EXPECT_FALSE(upstream.receivedAnything(std::chrono::milliseconds(300))) << c.what;
    }
}

TEST(HelperService, ServesHttpsWithTheConfiguredCertificate) {
    FakeService upstream(answering("over TLS"));
    QTemporaryDir folder;
    auto cert = folder.filePath("cert.pem").toStdString();
    auto key = folder.filePath("key.pem").toStdString();
    // The certificate is self-signed, so it can serve as its own authority on the client's side.
    // The name it is issued for is localhost, not the numeric address the other tests use.
    auto made = tonerwise::harness::runToEnd(
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
         "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert});
    ASSERT_EQ(made.status, 0) << made.output;
    auto config = configFor(baseOf(upstream));
    config["tlsCertificate"] = cert;
    config["tlsKey"] = key;
    ServiceProcess service(config);
    auto tls = QSslConfiguration::defaultConfiguration();
    // Changes a copy of the default configuration, so only the request given `tls` accepts this
    // certificate.
    tls.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(cert)));
    // The host must be the certificate's name, or the client's check of the host name ends the
    // handshake.
    QUrl url("https://localhost:" + QString::number(service.port()) + "/");
    auto received = sendAll({{url, "POST", conversation({turn("user", "hi")})}}, tls).front();
    EXPECT_EQ(received.status, 200);
    EXPECT_EQ(received.body, R"({"message":"over TLS"})");
    // Plain HTTP on that port gets no answer.
    EXPECT_EQ(send({service.url(), "POST", conversation({turn("user", "hi")})}).status, 0);
}

// A connection that says nothing is closed after a while; one awaiting a slow
// answer is not.
TEST(HelperService, ClosesConnectionsThatStayQuiet) {
    FakeService upstream(answering("late but fine", "1.5"));
    auto config = configFor(baseOf(upstream));
    config["idleSeconds"] = 0.5;
    ServiceProcess service(config);
    QTcpSocket quiet;
    quiet.connectToHost(QHostAddress::LocalHost, quint16(service.port()));
    ASSERT_TRUE(quiet.waitForConnected(10'000));
    // Taken only after the connection is up, by which time the service's clock may already be
    // running. The lower bound of 400 ms leaves room for that below the configured 500 ms.
    auto connected = std::chrono::steady_clock::now();
    EXPECT_TRUE(quiet.waitForDisconnected(20'000));
    EXPECT_GE(std::chrono::steady_clock::now() - connected, std::chrono::milliseconds(400));

    // The model takes 1.5 s, three times the idle limit. If the limit also ran while an answer is
    // awaited, this connection would be closed first.
    auto slow = send({service.url(), "POST", conversation({turn("user", "hi")})});
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.body, R"({"message":"late but fine"})");
}

// One start that must end by itself. `says` is a piece of the output rather than the whole
// message, enough to show that the right setting is blamed.
struct StartCase {
    const char* what;
    std::string config; // the file's text
    std::vector<std::string> arguments;
    int status;
    std::string says;
};

// The exit status tells the causes apart: 1 for a configuration file that cannot be used, 2 for a
// wrong command line, 0 for the help text. The missing key file is different inside: configure()
// accepts its path, and main() fails on reading it, before the server is created.
TEST(HelperService, RefusesToStartOnAConfigurationItCannotUse) {
    std::vector<StartCase> cases{
        {"not JSON", "{", {}, 1, "not a JSON object"},
        {"an unknown key", R"({"colour":"red"})", {}, 1, "unknown key colour"},
        {"a port as text", R"({"port":"80"})", {}, 1, "port has the wrong type"},
        {"a port out of range", R"({"port":70000})", {}, 1, "port"},
        {"ftp upstream", R"({"upstream":"ftp://x/"})", {}, 1, "upstream"},
        {"a certificate without key", R"({"tlsCertificate":"/x.pem"})", {}, 1, "tlsKey"},
        {"a time-out over 25 s", R"({"upstreamTimeoutSeconds":26})", {}, 1, "25"},
        {"no time to be quiet", R"({"idleSeconds":0})", {}, 1, "a limit is out of range"},
        {"a missing key file",
         R"({"port":0,"apiKeyFile":"/nonexistent/key"})",
         {},
         1,
         "/nonexistent/key"},
        {"a bad option value", "{}", {"--max-concurrent", "many"}, 2, "max-concurrent"},
        {"an unknown option", "{}", {"--colour", "red"}, 2, "colour"},
        {"help", "{}", {"--help"}, 0, "--upstream"},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        auto path = folder.filePath("config.json").toStdString();
        // Every case writes the same path; opening the stream empties the file first, so nothing
        // of the previous case remains.
        std::ofstream(path) << c.config;
        std::vector<std::string> arguments{"--config", path};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto finished = runService(arguments);
        EXPECT_EQ(finished.status, c.status) << c.what << ": " << finished.output;
        EXPECT_NE(finished.output.find(c.says), std::string::npos)
            << c.what << ": " << finished.output;
    }
}

// The file names a closed port and the command line the fake model, so a 200 is possible only if
// the command line wins. The base given there ends in a slash, which Upstream removes before
// appending its path; otherwise the request would miss the single route the model has.
TEST(HelperService, TheCommandLineOverridesTheFile) {
    FakeService upstream({"--answer", "POST", "/other/chat/completions", "200",
                          QString::fromStdString(answerOf("ok"))});
    auto config = configFor("http://127.0.0.1:" + closedPort() + "/v1");
    config["model"] = "from-the-file";
    ServiceProcess service(config, {"--upstream", "http://127.0.0.1:" + upstream.port() + "/other/",
                                    "--model", "from-the-command-line"});
    EXPECT_EQ(send({service.url(), "POST", conversation({turn("user", "hi")})}).status, 200);
    auto body = json::parse(upstream.request()["body"].get<std::string>());
    EXPECT_EQ(body["model"], "from-the-command-line");
}

} // namespace
} // namespace helperservice::testing
