// The window's online assistant talking to the service, which asks the fake
// language model: the still-stuck panel's conversation, two questions long,
// as the window shows it.
#include "ServiceProcess.h"
#include "assistants/HelperPrompt.h"
#include "tests/support/FakeService.h"
#include "tests/support/TemporaryInfo.h"
#include "window/SystemAssistants.h"
#include "window/stuck/StuckFlow.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace helperservice::testing {
namespace {

using nlohmann::json;
using tonerwise::HelperTurn;
using tonerwise::StuckFlow;
using Speaker = tonerwise::HelperTurn::Speaker;

// Drives this thread's event loop until `done` holds or the limit passes. The flow's answers
// arrive as events on the same thread, so a plain sleep here would keep them from ever being
// delivered. Without pending events processEvents returns at once, so the loop polls.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so that a condition met during the last round counts even if the deadline
    // has passed by then.
    return done();
}

// The fake model records the request's body as a string inside its own JSON, hence the second
// parse. A body that is not JSON throws here and fails the test.
json messagesOf(const json& request) {
    return json::parse(request["body"].get<std::string>())["messages"];
}

TEST(HelperServiceEndToEnd, ATwoQuestionConversationFromTheStillStuckPanel) {
    const std::string path = "/v1/chat/completions";
    auto answer = [](const std::string& text) {
        return QString::fromStdString(
            json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}}.dump());
    };
    // Both answers belong to the same path and are expected in this order, one per question. The
    // second ends in a newline that the transcript below must not show.
    tonerwise::testing::FakeService model({"--answer", "POST", QString::fromStdString(path), "200",
                                           answer("Is the printer switched on?"), "--answer",
                                           "POST", QString::fromStdString(path), "200",
                                           answer("Then let's look at the cable.\n")});
    ServiceProcess service(configFor("http://127.0.0.1:" + model.port() + "/v1"));
    // No on-device model answers here: its address is a port nothing listens on.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // The port has to be read before close(), after which serverPort() gives 0.
    auto nowhere = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/v1";
    closed.close();
    tonerwise::testing::TemporaryInfo info(
        {{"TonerwiseHelperURL", "http://localhost:" + std::to_string(service.port()) + "/"},
         {"TonerwiseLocalModelURL", nowhere}});
    const std::vector<std::string> evidence{"Office: printer-state=3",
                                            "Office: printer-is-accepting-jobs=true"};

    StuckFlow flow({evidence, std::nullopt, true}, tonerwise::SystemAssistants::make(),
                   tonerwise::MailPrograms::available);
    flow.chooseCloud();
    // Forty seconds outlast the client's own 30 s, so this wait is not the first to give up.
    ASSERT_TRUE(
        waitUntil([&] { return !flow.conversations()->thinking(); }, std::chrono::seconds(40)));
    EXPECT_EQ(flow.conversations()->problem(), "");
    ASSERT_EQ(flow.transcript().size(), 2u);
    // A copy, because the transcript grows with the next question. The flow words this turn
    // itself, so only its speaker is checked, and its text is compared later with what the model
    // received.
    auto opening = flow.transcript()[0];
    EXPECT_EQ(opening.speaker, Speaker::user);
    EXPECT_EQ(flow.transcript()[1], (HelperTurn{Speaker::helper, "Is the printer switched on?"}));

    // The space at the end is deliberate: neither the transcript nor the model's second request
    // may contain it.
    flow.conversations()->setDraft("Yes, the light is on. ");
    flow.conversations()->send();
    ASSERT_TRUE(
        waitUntil([&] { return !flow.conversations()->thinking(); }, std::chrono::seconds(40)));
    EXPECT_EQ(flow.conversations()->problem(), "");
    EXPECT_EQ(flow.transcript(),
              (std::vector<HelperTurn>{opening,
                                       {Speaker::helper, "Is the printer switched on?"},
                                       {Speaker::user, "Yes, the light is on."},
                                       {Speaker::helper, "Then let's look at the cable."}}));

    // What the model was asked: the instructions with the facts, then the
    // conversation as it stood, each time.
    json system{{"role", "system"}, {"content", tonerwise::HelperPrompt::instructions(evidence)}};
    json first{{"role", "user"}, {"content", opening.text}};
    // Each request() call takes the next request in order of arrival, so these two checks cannot
    // change places: the first question carries two messages, the second four.
    EXPECT_EQ(messagesOf(model.request()), json::array({system, first}));
    EXPECT_EQ(messagesOf(model.request()),
              json::array({system,
                           first,
                           {{"role", "assistant"}, {"content", "Is the printer switched on?"}},
                           {{"role", "user"}, {"content", "Yes, the light is on."}}}));
}

} // namespace
} // namespace helperservice::testing
