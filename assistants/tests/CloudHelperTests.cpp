/*
 * Runs CloudHelper against fake services and checks which addresses it accepts, what it sends and
 * how each kind of answer or failure is reported. A test puts the address into a TemporaryInfo,
 * runs reply to its end with awaitHere and compares the whole HelperOutcome; where the request
 * matters, it is then read back from the FakeService. The settings object has to be alive while
 * the helper runs, which is why it is made first in the same scope.
 */
#include "assistants/CloudHelper.h"
#include "assistants/HelperPrompt.h"
#include "tests/support/AwaitHere.h"
#include "tests/support/FakeService.h"
#include "tests/support/HelperPrinting.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TemporaryInfo.h"

#include <QCoroTask>
#include <QTcpServer>
#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::FakeService;
using testing::TemporaryInfo;

const HelperError notUnderstood =
    HelperError::failed("the service answered with something I didn't understand");

// The default conversation is one default-made turn, so tests that care only about the answer
// still send something. An empty conversation has to be asked for with an explicit {}.
HelperOutcome ask(const Helper& helper, std::vector<HelperTurn> turns = {{}},
                  std::vector<std::string> evidence = {}) {
    return testing::awaitHere(helper.reply(std::move(turns), std::move(evidence)));
}

// The settings stay in place until the outcome is known, because info is destroyed only after the
// return value has been computed.
HelperOutcome askService(const std::string& url,
                         std::chrono::milliseconds timeout = CloudHelper::defaultTimeout) {
    TemporaryInfo info(json{{"TonerwiseHelperURL", url}});
    return ask(CloudHelper(timeout));
}

TEST(CloudHelperEndpoint, FollowsTheRuleOnTheWrittenText) {
    struct Case {
        json value; // null: the key is absent
        bool accepted;
    };
    // Hosts elsewhere need https, while the exact word localhost also passes with http and ws. The
    // numeric loopback forms are refused here, unlike in LocalModelServer::address, and so are
    // capitals in the scheme or host, because the rule reads the text as written.
    std::vector<Case> cases{
        {nullptr, false},
        {42, false},
        {"https://assist.example.com/v1/chat", true},
        {"https://192.0.2.7:8443", true},
        {"http://localhost:8080/ask", true},
        {"http://localhost", true},
        {"ws://localhost:9/ask", true},
        {"http://user@localhost:8080", true},
        {"http://127.0.0.1:8080", false},
        {"http://[::1]:8080", false},
        {"http://assist.example.com/v1", false},
        {"http://localhost.example.com", false},
        {"http://LOCALHOST:8080", false},
        {"HTTPS://assist.example.com", false},
        {"ftp://assist.example.com", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) {
        TemporaryInfo info(c.value.is_null() ? json::object()
                                             : json{{"TonerwiseHelperURL", c.value}});
        auto proxy = CloudHelper::proxy();
        // ASSERT, so the test stops at a mismatch: if 42 were wrongly accepted, get<std::string>()
        // below would throw on it.
        ASSERT_EQ(proxy.has_value(), c.accepted) << c.value;
        if (proxy) {
            EXPECT_EQ(*proxy, QUrl(QString::fromStdString(c.value.get<std::string>())));
        }
    }
}

TEST(CloudHelperEndpoint, UsesTheAddressUnchanged) {
    TemporaryInfo info(
        json{{"TonerwiseHelperURL", "https://assist.example.com/v1/chat?key=a%20b"}});
    // Compared in fully encoded form, so that a changed or doubly escaped %20 shows as a
    // difference.
    EXPECT_EQ(CloudHelper::proxy()->toString(QUrl::FullyEncoded).toStdString(),
              "https://assist.example.com/v1/chat?key=a%20b");
}

TEST(CloudHelper, WithoutAUsableEndpointSendsNothing) {
    FakeService service({"200", R"({"message":"hello"})"});
    // The port of the running service under a host the rule refuses. A request sent by mistake
    // would therefore arrive and be seen below.
    auto refusedHost = "http://127.0.0.1:" + service.url().substr(service.url().rfind(':') + 1);
    for (const json& info : {json::object(), json{{"TonerwiseHelperURL", 42}},
                             json{{"TonerwiseHelperURL", refusedHost}}}) {
        TemporaryInfo configured(info);
        EXPECT_EQ(ask(CloudHelper()), HelperOutcome(HelperError::failed("no service configured")));
    }
    // Asked once after all three configurations, allowing 300 ms for a late request to turn up.
    EXPECT_FALSE(service.receivedAnything(std::chrono::milliseconds(300)));
}

TEST(CloudHelper, PostsTheConversationAndInstructionsAsCompactJson) {
    // The padding around the message and the extra "mood" key are deliberate: the first must be
    // trimmed and the second ignored.
    FakeService service({"200", R"({"message":"  Is the light on?\n","mood":"calm"})"});
    TemporaryInfo info(json{{"TonerwiseHelperURL", service.url("/ask")}});
    std::vector<HelperTurn> turns{
        {HelperTurn::Speaker::user, "My printer still won't print."},
        {HelperTurn::Speaker::helper, "Is it switched on?"},
        {HelperTurn::Speaker::user, "Yes — “always” & + # = \\ \"\n ok"},
    };
    std::vector<std::string> evidence{"Office: printer-state=5", "Office: marker-levels=3"};

    // The helper may be gone before its answer arrives.
    auto helper = std::make_unique<CloudHelper>();
    auto task = helper->reply(turns, evidence);
    // Destroyed between the call and the wait, so the rest of the coroutine must not touch the
    // object it was called on.
    helper.reset();
    auto outcome = testing::awaitHere(std::move(task));

    EXPECT_EQ(outcome, HelperOutcome(HelperReply{"Is the light on?"}));
    auto request = service.request();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/ask");
    std::vector<std::string> contentTypes;
    // Header names are compared without regard to case, as HTTP treats them. The values are
    // collected in a list so that a second Content-Type would fail the comparison too.
    for (const auto& header : request["headers"])
        if (QString::fromStdString(header[0]).compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentTypes.push_back(header[1]);
    EXPECT_EQ(contentTypes, std::vector<std::string>{"application/json"});

    std::string body = request["body"];
    json expected = {{"instructions", HelperPrompt::instructions(evidence)},
                     {"turns",
                      {{{"speaker", "user"}, {"text", turns[0].text}},
                       {{"speaker", "helper"}, {"text", turns[1].text}},
                       {{"speaker", "user"}, {"text", turns[2].text}}}}};
    EXPECT_EQ(json::parse(body), expected);
    // dump() without an indent writes no spaces and puts the keys in sorted order, so equality
    // fixes the order of the keys as well as the spacing.
    EXPECT_EQ(body, json::parse(body).dump()) << "written compactly";
}

TEST(CloudHelper, EmptyConversationIsSentAsEmptyTurns) {
    FakeService service({"200", R"({"message":"Hello."})"});
    TemporaryInfo info(json{{"TonerwiseHelperURL", service.url()}});
    EXPECT_EQ(ask(CloudHelper(), {}), HelperOutcome(HelperReply{"Hello."}));
    // The key has to be there with an empty array; leaving it out would give null, which is not
    // equal.
    EXPECT_EQ(json::parse(std::string(service.request()["body"]))["turns"], json::array());
}

TEST(CloudHelper, AnswersOtherThanAStringMessageAreNotUnderstood) {
    struct Case {
        const char* status;
        const char* body;
        HelperOutcome expected;
    };
    // Status 201 is refused even with a good body, so 200 alone counts as success. In the last row
    // the message is blank but still a string, so it is trimmed to an empty reply and not reported
    // as a failure.
    std::vector<Case> cases{
        {"500", R"({"message":"Is it on?"})", notUnderstood},
        {"404", "", notUnderstood},
        {"201", R"({"message":"Is it on?"})", notUnderstood},
        {"200", R"([{"message":"Is it on?"}])", notUnderstood},
        {"200", R"({"message":42})", notUnderstood},
        {"200", R"({"message":null})", notUnderstood},
        {"200", R"({"message":["Is it on?"]})", notUnderstood},
        {"200", R"({"text":"Is it on?"})", notUnderstood},
        {"200", "Is it on?", notUnderstood},
        {"200", R"({"message":" \n "})", HelperReply{""}},
    };
    for (const auto& c : cases) {
        FakeService service({c.status, c.body});
        EXPECT_EQ(askService(service.url()), c.expected) << c.status << " " << c.body;
    }
}

// Ten megabytes in one word: not kept, not parsed, not understood.
TEST(CloudHelper, AnswerPastOneMebibyteIsNotUnderstood) {
    FakeService service({"--huge", "POST", "/ask", "10"});
    auto before = testing::residentBytes();
    EXPECT_EQ(askService(service.url("/ask")), HelperOutcome(notUnderstood));
    // The allowance is 50 MiB, about five times the body, which leaves room for ordinary growth of
    // the process during the exchange.
    EXPECT_LT(testing::residentBytes() - before, 50ll << 20);
}

TEST(CloudHelper, UnreachableServiceIsOffline) {
    // Listening without naming a port makes the system choose a free one. Once the socket is
    // closed nothing answers there, and the connection is refused.
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost));
    auto closedPort = std::to_string(placeholder.serverPort());
    placeholder.close();
    EXPECT_EQ(askService("http://localhost:" + closedPort), HelperOutcome(HelperError::offline()));
}

TEST(CloudHelper, ServiceThatNeverAnswersTimesOutAsOffline) {
    FakeService service({"--silent"});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(askService(service.url(), std::chrono::seconds(1)),
              HelperOutcome(HelperError::offline()));
    auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound sits 100 ms under the limit to allow for an early timer. The upper one shows
    // that the one second passed in was used.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // The request did arrive, so the outcome came from waiting for an answer and not from a failed
    // connection.
    EXPECT_EQ(service.request()["method"], "POST");
}

TEST(CloudHelper, CertificateNobodyVouchesForIsOffline) {
    // The body would make a good reply, so only the refused certificate can lead to offline.
    FakeService service({"--tls", "200", R"({"message":"Is it on?"})"});
    EXPECT_EQ(askService(service.url("", "https")), HelperOutcome(HelperError::offline()));
}

TEST(CloudHelper, AnswerThatIsNotHttpIsNoReply) {
    // The host is localhost, so the address passes the rule; otherwise the error would be "no
    // service configured". Reading a file brings no HTTP status, which is reported as no reply.
    EXPECT_EQ(askService("file://localhost/nonexistent"),
              HelperOutcome(HelperError::failed("no reply")));
}

} // namespace
} // namespace tonerwise
