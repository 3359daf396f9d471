/*
 * Drives a StuckFlow without its QML panel: walks the list of remedies, talks to the assistants
 * and sends the support request, then checks what the panel would show. init() first puts a
 * FakeLanguageModel in place of the system's model and empties the settings; a test then adjusts
 * the model, the settings or mailCheck and usually makes its flow through open(). The fake answers
 * within the call unless it is holding, so many checks follow a press directly, while those on
 * held answers, servers and the desktop wait with the QTRY macros. Online questions go to a
 * FakeService, whose recorded requests show what was really sent.
 */
#include "assistants/LocalHelper.h"
#include "assistants/SystemLanguageModel.h"
#include "desktop/MailPrograms.h"
#include "desktop/Support.h"
#include "desktop/Workspace.h"
#include "rules/Remedies.h"
#include "tests/support/FakeLanguageModel.h"
#include "tests/support/FakeService.h"
#include "tests/support/Heartbeat.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TemporaryInfo.h"
#include "window/SystemAssistants.h"
#include "window/stuck/StuckFlow.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

// Lets json be a test data column, since QTest keeps column values by metatype. The macro has to
// stand outside any namespace and before the first addColumn<json>.
Q_DECLARE_METATYPE(nlohmann::json)

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::FakeLanguageModel;
using testing::FakeService;
using testing::TemporaryInfo;
using Unavailability = LanguageModel::Unavailability;
using Speaker = HelperTurn::Speaker;
using Turns = std::vector<HelperTurn>;

// The facts each flow here is opened with. Tests repeat them word for word, as the last lines of
// an assistant's instructions and under THE RAW FACTS in the support report, so a change here has
// to be made there too.
const std::vector<std::string> evidence{"Office: printer-state=3",
                                        "Office: printer-is-accepting-jobs=true"};

// The first question after "Skip these and ask for help": every title, in list
// order, lower-cased.
std::string openingAfterSkip() {
    // Built from Remedies::all() so that rewording a remedy does not break the transcript checks.
    // aConversationOnThisComputer also compares the result with literal text, which keeps this
    // helper from agreeing with the flow on a wrong list.
    QStringList titles;
    for (const auto& remedy : Remedies::all())
        titles << QString::fromStdString(remedy.title).toLower();
    // The separator goes between titles and one full stop follows the last, as in "tried: a; b;
    // c."
    return "My printer still won't print. The automatic checks found nothing. I've already "
           "tried: " +
           titles.join("; ").toStdString() + ".";
}

// Uses the assistant's own prompt builder, so comparing with it checks which turns were sent, and
// in what order, not how a prompt is worded.
std::string promptOf(const Turns& turns) {
    return LocalHelper::prompt(turns);
}

// The smallest diagnosis that has a printer to name: the name goes into the mail's subject, the
// headline becomes the report's verdict, and the empty list reads as "Findings: none".
Diagnosis officeLaser() {
    return Diagnosis(Status{.printerName = "Office Laser", .headline = "Your printer is working."},
                     std::nullopt, {});
}

// An assistant whose answer fails with something that is not a HelperError.
class ThrowingHelper final : public Helper {
  public:
    // Fails inside the task rather than by returning a HelperError, so the flow meets the
    // exception when it awaits the reply.
    QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn>,
                                     std::vector<std::string>) const override {
        throw std::runtime_error("out of cheese");
        // Never reached, but a co_return is what makes this function a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task.
        co_return HelperError::offline();
    }
};

} // namespace

// QTest runs the private slots as tests, with init() and cleanup() around each test and each of
// its data rows. A slot ending in _data fills the table for the test of the same name. The members
// are rebuilt by init(), so nothing set on them carries over to the next test.
class StuckFlowTests : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLanguageModel> model;
    // The settings in force for the running test. They last as long as this object, so configure()
    // and cleanup() end them by resetting it.
    std::unique_ptr<TemporaryInfo> info;
    // What open() hands to the flow as its way of finding a mail program. A test that wants
    // another answer has to set it before calling open().
    MailPrograms::Check mailCheck;

    // By default the flow starts at the first remedy with no diagnosis, as when the check has not
    // finished. startAtHelpers opens it at the end of the list instead, where the assistants can
    // be chosen straight away.
    std::unique_ptr<StuckFlow> open(bool startAtHelpers = false,
                                    std::optional<Diagnosis> diagnosis = std::nullopt) {
        return std::make_unique<StuckFlow>(
            StuckFlow::Inputs{evidence, std::move(diagnosis), startAtHelpers},
            SystemAssistants::make(), mailCheck);
    }
    // Replaces the settings rather than adding to them, so a test names all the keys it needs in
    // one call. Plain assignment would build the new object before destroying the old one, whose
    // restoring would then undo the new settings.
    void configure(const json& contents) {
        info.reset(); // first, so the environment it restores is the one before the test
        info = std::make_unique<TemporaryInfo>(contents);
    }

  private slots:
    // The common starting point: a fake model that can answer, the real search for a mail program,
    // and no settings at all. With no settings the online assistant is not set up, so
    // chooseCloud() does nothing until a test configures its address.
    void init() {
        model = std::make_shared<FakeLanguageModel>();
        SystemLanguageModel::replace(model);
        mailCheck = MailPrograms::available;
        configure(json::object());
    }
    // QTest calls this after a failed test too. The openers that tests install hold references to
    // their local variables, so one left in place would write to a vector that no longer exists.
    void cleanup() {
        SystemLanguageModel::replace(nullptr);
        Workspace::setOpener({});
        info.reset();
    }

    void opensAtStepOneOrAtTheAssistants() {
        auto walk = open();
        QCOMPARE(walk->face(), StuckFlow::Face::RemedyStep);
        // The literal 8 pins the length of the remedy list, so adding or removing a remedy means
        // changing the step texts in these tests.
        QCOMPARE(walk->stepText(), "Step 1 of 8");
        QVERIFY(walk->tried().empty());

        auto helpers = open(true);
        QCOMPARE(helpers->face(), StuckFlow::Face::Exhausted);
        // Opening at the assistants counts all the remedies as tried, the same as skipping the
        // list does. That is why the first question can list every title without the user having
        // walked through them.
        QCOMPARE(helpers->tried().size(), Remedies::all().size());
        helpers->startAgain();
        QCOMPARE(helpers->face(), StuckFlow::Face::RemedyStep);
        QCOMPARE(helpers->stepText(), "Step 1 of 8");
    }

    void theLastDidntHelpEndsTheList() {
        auto flow = open();
        // Counting from 1 gives one press fewer than there are remedies: seven presses for eight
        // remedies go from step 1 to step 8. The press after the loop is the one that ends the
        // list.
        for (std::size_t i = 1; i < Remedies::all().size(); ++i)
            flow->didntHelp();
        QCOMPARE(flow->stepText(), "Step 8 of 8");
        QCOMPARE(flow->remedyTitle().toStdString(), Remedies::all().back().title);
        flow->didntHelp();
        QCOMPARE(flow->face(), StuckFlow::Face::Exhausted);
        QCOMPARE(flow->heading(), "That's everything I know to try, and I'm not going to pretend "
                                  "I know what's wrong. Two ways I can keep going:");
    }

    // Asking may mean waiting for a server: the walk does not.
    void theOnDeviceAssistantIsAskedOnlyWhenItsOptionShows() {
        auto flow = open();
        flow->didntHelp();
        flow->didntHelp();
        // Two steps into the list the model has not been asked whether it is available. skip()
        // brings the option on screen, and that is when the first look happens.
        QCOMPARE(model->availabilityReads, 0);
        flow->skip();
        QVERIFY(flow->localOption()->enabled());
        QVERIFY(model->availabilityReads > 0);
    }

    void theOnDeviceOptionShowsWhatTheAssistantSays_data() {
        // With fake false the FakeLanguageModel is taken out and the real assistant looks for its
        // server. The last three columns are empty where the option should show nothing.
        QTest::addColumn<bool>("fake");
        QTest::addColumn<int>("reason"); // -1: the model can answer
        QTest::addColumn<QString>("settingsAddress");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("settingsLabel");
        auto none = QString();
        const QString ready =
            "Free, and nothing you type leaves this computer. Nothing to download.";
        const QString noServer = "This computer hasn't got an assistant of its own set up.";
        const QString noServerRemedy =
            "The free assistant needs a language model running on this computer, such as "
            "Ollama. Nothing else here is affected: every check and every fix still works, and "
            "the list of things to try fixes most printers without any assistant at all.";
        QTest::newRow("available") << true << -1 << none << true << ready << none << none;
        QTest::newRow("still downloading")
            << true << int(Unavailability::modelNotReady) << none << false
            << "This computer is still getting the assistant ready."
            << "Its language model isn't there yet — that's a one-off download. Nothing is "
               "wrong. Try this screen again shortly."
            << none;
        QTest::newRow("no server, help page configured")
            << true << int(Unavailability::noServer) << "https://help.example/local-model" << false
            << noServer << noServerRemedy << "Show me how";
        // A help address is set here but is not a whole URL, so the row expects the explanation
        // without a button to open it.
        QTest::newRow("no server, address not a whole URL")
            << true << int(Unavailability::noServer) << "assistant page" << false << noServer
            << noServerRemedy << none;
        QTest::newRow("the system's model, on no server here")
            << false << -1 << "https://help.example/local-model" << false << noServer
            << noServerRemedy << "Show me how";
    }
    void theOnDeviceOptionShowsWhatTheAssistantSays() {
        QFETCH(bool, fake);
        QFETCH(int, reason);
        QFETCH(QString, settingsAddress);
        QFETCH(bool, enabled);
        QFETCH(QString, subtitle);
        QFETCH(QString, remedy);
        QFETCH(QString, settingsLabel);
        if (!fake)
            SystemLanguageModel::replace(nullptr);
        // The reason travels through the table as an int so that -1 can stand for no reason. Such
        // a row leaves the fake as init() made it, able to answer.
        if (reason >= 0)
            model->reason = Unavailability(reason);
        // An address elsewhere counts as no server without a connection.
        configure(json{{"TonerwiseLocalModelHelpURL", settingsAddress.toStdString()},
                       {"TonerwiseLocalModelURL", "http://192.0.2.1:11434/v1"}});
        // Records the address instead of opening a browser, and returns true to say that it
        // opened.
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });

        auto flow = open(true);
        // Only the subtitle is waited for, because the option first shows an interim text while it
        // looks. Once the final subtitle is there the other parts have to be there too, so they
        // are compared at once.
        QTRY_COMPARE(flow->localOption()->subtitle(), subtitle);
        QCOMPARE(flow->localOption()->enabled(), enabled);
        QCOMPARE(flow->localOption()->remedy(), remedy);
        QCOMPARE(flow->localOption()->settingsLabel(), settingsLabel);
        // Both parts came from one look.
        QCOMPARE(model->availabilityReads, fake ? 1 : 0);

        flow->localOption()->openSettings();
        // The button's label and its action have to agree: pressing opens the configured address
        // when there is a label, and nothing when the label is empty.
        QCOMPARE(opened.size(), settingsLabel.isEmpty() ? 0u : 1u);
        if (!opened.empty())
            QCOMPARE(opened[0], settingsAddress.toStdString());

        // A disabled option does not react.
        flow->chooseLocal();
        // An available option takes the press and sends one prompt, the opening question. A
        // disabled one leaves chosen() empty and sends none.
        QCOMPARE(flow->chosen().has_value(), enabled);
        QCOMPARE(model->prompts.size(), enabled ? 1u : 0u);
    }

    // Every showing of the end of the list looks once, without holding up the
    // window, also when the server never answers; both parts of the option
    // come from that look.
    void theOnDeviceOptionIsReadOnceAShowingWithoutWaiting() {
        // Takes the fake out, since this test needs the real assistant to send its request to the
        // server below.
        SystemLanguageModel::replace(nullptr);
        FakeService server({"--delay", "GET", "/v1/models", "forever"});
        configure(json{{"TonerwiseLocalModelURL", "http://127.0.0.1:" + server.port() + "/v1"},
                       {"TonerwiseLocalModelHelpURL", "https://help.example/local-model"}});
        // Started before the flow is opened, so that a stall while opening counts as well.
        testing::Heartbeat heartbeat;
        auto flow = open(true);
        QCOMPARE(flow->localOption()->subtitle(), "Seeing whether it's ready…");
        QVERIFY(!flow->localOption()->enabled());
        // QTRY_COMPARE gives up after five seconds by default, so the assistant has to stop
        // waiting for the silent server within that time. A server that never answers ends up
        // shown the same way as no server.
        QTRY_COMPARE(flow->localOption()->subtitle(),
                     "This computer hasn't got an assistant of its own set up.");
        QCOMPARE(flow->localOption()->settingsLabel(), "Show me how");
        QVERIFY(!flow->localOption()->enabled());
        QVERIFY2(heartbeat.longestStall() < std::chrono::milliseconds(100),
                 std::to_string(heartbeat.longestStall().count()).c_str());
        // request() takes the one look that was made. The 300 milliseconds of silence after it
        // show that the subtitle and the settings button did not each ask for themselves.
        QCOMPARE(server.request()["path"].get<std::string>(), "/v1/models");
        QVERIFY(!server.receivedAnything(std::chrono::milliseconds(300)));

        // Again at the next showing, and only then.
        flow->startAgain();
        QVERIFY(!server.receivedAnything(std::chrono::milliseconds(300)));
        // Going back to step one asked nothing; reaching the end of the list again is a new
        // showing, so exactly one more look is expected.
        flow->skip();
        QCOMPARE(server.request()["path"].get<std::string>(), "/v1/models");
        QTRY_COMPARE(flow->localOption()->settingsLabel(), "Show me how");
        QVERIFY(!server.receivedAnything(std::chrono::milliseconds(300)));
    }

    void aConversationOnThisComputer() {
        // The fake gives these out in order, one a question. The spaces and line break around the
        // first answer are there to be trimmed: the transcript is expected to hold "Is the
        // printer's light on?" alone.
        model->script = {LanguageModel::Answer{"  Is the printer's light on?\n"},
                         LanguageModel::Answer{"Then take the paper out and put it back."}};
        auto flow = open();
        flow->skip();
        flow->chooseLocal();

        const HelperTurn opening{Speaker::user, openingAfterSkip()};
        // Checks openingAfterSkip() itself against literal text: the first titles, their order,
        // the lower case and the "; " between them.
        QVERIFY(openingAfterSkip().find(
                    "tried: switch the printer off, then on again; look at the printer itself; "
                    "take the paper out and put it back; reseat the ink or toner; unplug") !=
                std::string::npos);
        // Choosing the assistant asks the first question by itself, with the opening message as
        // the only turn.
        QCOMPARE(model->prompts, std::vector{promptOf({opening})});
        QVERIFY(model->instructions[0].ends_with(
            "\n- Office: printer-state=3\n- Office: printer-is-accepting-jobs=true"));
        const Turns first{opening, {Speaker::helper, "Is the printer's light on?"}};
        QCOMPARE(flow->transcript(), first);
        QCOMPARE(flow->face(), StuckFlow::Face::Conversation);
        QCOMPARE(flow->conversations()->note(),
                 "This is happening on your computer. Nothing you type is sent anywhere.");
        QCOMPARE(flow->conversations()->transcriptRows().size(), 2);
        QCOMPARE(flow->conversations()->transcriptRows()[0].fromUser, true);

        // The blanks at both ends go and the line break inside stays, so this draft is sent as
        // "It's on,\nand it beeps."
        flow->conversations()->setDraft(" \tIt's on,\nand it beeps. \t");
        QVERIFY(flow->conversations()->canSend());
        flow->conversations()->send();
        QCOMPARE(flow->conversations()->draft(), QString());
        Turns second = first;
        second.push_back({Speaker::user, "It's on,\nand it beeps."});
        // The assistant is given the whole conversation each time. This second prompt holds three
        // turns: the opening, the first answer and the new message.
        QCOMPARE(model->prompts.back(), promptOf(second));
        second.push_back({Speaker::helper, "Then take the paper out and put it back."});
        QCOMPARE(flow->transcript(), second);
        QVERIFY(!flow->conversations()->thinking());
    }

    void blankDraftsAreNotSent() {
        auto flow = open(true);
        flow->chooseLocal();
        auto asked = model->prompts.size();
        // The last of these is a no-break space followed by a plain one, which has to count as
        // blank too. Sending a blank draft also has to leave it in the field rather than clear it.
        for (auto draft : {"", " ", "\t \t", "\u00a0 "}) {
            flow->conversations()->setDraft(draft);
            QVERIFY2(!flow->conversations()->canSend(), draft);
            flow->conversations()->send();
            QCOMPARE(flow->conversations()->draft(), QString(draft));
        }
        QCOMPARE(model->prompts.size(), asked);
    }

    void nothingIsSentWhileThinking() {
        // While holding is set the fake keeps its answers until release(), which gives the test
        // time to look at the flow while it is thinking.
        model->holding = true;
        auto flow = open(true);
        flow->chooseLocal();
        QVERIFY(flow->conversations()->thinking());
        flow->conversations()->setDraft("It's on.");
        QVERIFY(!flow->conversations()->canSend());
        flow->conversations()->send();
        // A message that could not be sent has to stay in the field, so the user does not lose it.
        // It is also why canSend() turns true again below without any new typing.
        QCOMPARE(flow->conversations()->draft(), "It's on.");
        QCOMPARE(model->prompts.size(), 1u);

        model->release();
        QTRY_VERIFY(!flow->conversations()->thinking());
        QVERIFY(flow->conversations()->canSend());
        QCOMPARE(flow->transcript().size(), 2u);
    }

    void aFailedFirstQuestionDropsTheOpeningMessage() {
        // The failure goes to the opening question that chooseLocal() asks, and the answer to the
        // message typed after it.
        model->script = {LanguageModel::Failure{"the model is busy"},
                         LanguageModel::Answer{"Is it on?"}};
        auto flow = open(true);
        flow->chooseLocal();
        QCOMPARE(flow->conversations()->problem(), "That didn't work: the model is busy");
        QVERIFY(flow->transcript().empty());
        QVERIFY(!flow->conversations()->thinking());

        flow->conversations()->setDraft("It prints blank pages");
        flow->conversations()->send();
        // The opening has gone from the transcript, so the prompt holds the typed message alone.
        // Had it been kept, the assistant would get two user turns in a row. Sending again also
        // clears the earlier problem.
        const Turns asked{{Speaker::user, "It prints blank pages"}};
        QCOMPARE(model->prompts.back(), promptOf(asked));
        QCOMPARE(flow->conversations()->problem(), QString());
        QCOMPARE(flow->transcript().size(), 2u);
    }

    void aFailureThatIsNotTheAssistantsOwn() {
        // chooseCloud() does nothing unless the online service is set up, so an address is needed
        // even though ThrowingHelper never contacts it.
        configure(json{{"TonerwiseHelperURL", "http://localhost:9/"}});
        StuckFlow flow(
            {evidence, std::nullopt, true},
            [](StuckFlow::Choice) { return std::make_unique<ThrowingHelper>(); }, mailCheck);
        // The log keeps what it was.
        QTest::ignoreMessage(QtWarningMsg, "An assistant failed without saying why: out of cheese");
        // The exception's own text goes to the log and the user is told only that the reason isn't
        // known. The test also fails if the expected warning never comes.
        flow.chooseCloud();
        QCOMPARE(flow.conversations()->problem(), "That didn't work, and I don't know why.");
        QVERIFY(!flow.conversations()->thinking());
    }

    // Offered only where its service is set up: otherwise it says so and
    // choosing it does nothing.
    void theOnlineAssistantWithNoServiceConfigured_data() {
        QTest::addColumn<json>("info");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("subtitle");
        const QString offered =
            "Better at unusual problems. What you type is sent to our service to answer.";
        const QString notSetUp = "Not set up on this computer.";
        // The rows set the rule for the address: HTTPS may go anywhere, while plain HTTP is
        // accepted for this computer and refused for another host.
        QTest::newRow("no address") << json::object() << false << notSetUp;
        QTest::newRow("plain HTTP elsewhere")
            << json{{"TonerwiseHelperURL", "http://helper.example/"}} << false << notSetUp;
        QTest::newRow("HTTPS") << json{{"TonerwiseHelperURL", "https://helper.example/"}} << true
                               << offered;
        QTest::newRow("this computer")
            << json{{"TonerwiseHelperURL", "http://localhost:9/"}} << true << offered;
    }
    void theOnlineAssistantWithNoServiceConfigured() {
        // This local hides the member of the same name. configure() below is given the row's
        // settings and replaces the member.
        QFETCH(json, info);
        QFETCH(bool, enabled);
        QFETCH(QString, subtitle);
        configure(info);
        auto flow = open(true);
        QCOMPARE(flow->cloudEnabled(), enabled);
        QCOMPARE(flow->cloudSubtitle(), subtitle);
        // The rest is about a press on an option that is not set up. For an enabled row
        // chooseCloud() would start a real request.
        if (enabled)
            return;
        flow->chooseCloud();
        QCOMPARE(flow->face(), StuckFlow::Face::Exhausted);
        QVERIFY(!flow->conversations()->thinking());
        QCOMPARE(flow->conversations()->problem(), QString());
        QVERIFY(flow->transcript().empty());
    }

    void theOnlineAssistantGetsTheWholeTranscript() {
        FakeService service({"200", R"({"message":"Is the printer switched on?"})"});
        configure(json{{"TonerwiseHelperURL", service.url("/ask")}});
        auto flow = open();
        flow->skip();
        flow->chooseCloud();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->conversations()->thinking(), 30'000);
        QCOMPARE(flow->conversations()->problem(), QString());

        // Each call takes the next recorded request, so the first body is kept in a variable to be
        // looked at twice, and the call further down reads the second question's.
        auto bodySent = [&] { return json::parse(service.request()["body"].get<std::string>()); };
        auto body = bodySent();
        QVERIFY(body["instructions"].get<std::string>().ends_with(
            "- Office: printer-is-accepting-jobs=true"));
        // json keeps an object's keys sorted, so comparing the dumped texts does not depend on the
        // order in which the keys are written here.
        json expected = json::array({{{"speaker", "user"}, {"text", openingAfterSkip()}}});
        QCOMPARE(body["turns"].dump(), expected.dump());
        const Turns first{{Speaker::user, openingAfterSkip()},
                          {Speaker::helper, "Is the printer switched on?"}};
        QCOMPARE(flow->transcript(), first);

        flow->conversations()->setDraft("Yes, it is.");
        flow->conversations()->send();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->conversations()->thinking(), 30'000);
        // The second request has to carry three turns: the opening, the service's answer and the
        // new message. The answer to it then makes the transcript four turns long.
        expected.push_back({{"speaker", "helper"}, {"text", "Is the printer switched on?"}});
        expected.push_back({{"speaker", "user"}, {"text", "Yes, it is."}});
        QCOMPARE(bodySent()["turns"].dump(), expected.dump());
        QCOMPARE(flow->transcript().size(), 4u);
    }

    void anAnswerAwaitedAfterBackToTheListIsShownWhenChoosingAgain() {
        model->holding = true;
        model->script = {LanguageModel::Answer{"First answer."},
                         LanguageModel::Answer{"Second answer."}};
        auto flow = open(true);
        flow->chooseLocal();
        flow->conversations()->setDraft("half typed");
        // Going back does not cancel the question. The flow is still thinking with the list on
        // screen, and the half-typed draft is kept.
        flow->conversations()->backToList();
        QCOMPARE(flow->face(), StuckFlow::Face::Exhausted);
        QVERIFY(flow->conversations()->thinking());
        QCOMPARE(flow->conversations()->draft(), "half typed");

        model->release();
        QTRY_VERIFY(!flow->conversations()->thinking());
        QCOMPARE(flow->face(), StuckFlow::Face::Exhausted);

        // Lets the second answer come within chooseLocal(), so the transcript can be compared
        // without waiting.
        model->holding = false;
        flow->chooseLocal();
        const HelperTurn opening{Speaker::user, openingAfterSkip()};
        // The opening stands once although the assistant was chosen twice. Choosing again asks
        // with what is already there, the opening and the first answer, and adds only the new
        // answer.
        const Turns expected{
            opening, {Speaker::helper, "First answer."}, {Speaker::helper, "Second answer."}};
        QCOMPARE(flow->transcript(), expected);
        // The second question carried what the first answer had restored.
        QCOMPARE(model->prompts.back(), promptOf({expected[0], expected[1]}));
    }

    void overlappingAnswersEachArrive() {
        model->holding = true;
        model->script = {LanguageModel::Answer{"First answer."},
                         LanguageModel::Answer{"Second answer."}};
        auto flow = open(true);
        flow->chooseLocal();
        flow->conversations()->backToList();
        // init() set up no online service, so this press changes nothing. It stands between two
        // choices of the local assistant to show that neither of their answers gets lost.
        flow->chooseCloud();
        flow->conversations()->backToList();
        flow->chooseLocal();
        QVERIFY(flow->conversations()->thinking());
        model->release();
        // One release() lets both held questions go. Three turns are the shared opening and the
        // two answers, in the order in which they were asked.
        QTRY_COMPARE(flow->transcript().size(), 3u);
        QVERIFY(!flow->conversations()->thinking());
        QCOMPARE(flow->transcript()[1].text, "First answer.");
        QCOMPARE(flow->transcript()[2].text, "Second answer.");
    }

    void aFlowClosedWhileAnAnswerIsAwaited() {
        model->holding = true;
        auto flow = open(true);
        flow->chooseLocal();
        // Destroys the flow while its question is still waiting for the model, so the answer that
        // release() lets through finds no flow to go to.
        flow.reset();
        model->release();
        // The question ends once the assistant lets go of its model.
        QTRY_COMPARE(model.use_count(), 2L);
        // The count of two waited for above is this test's own pointer and the one given to
        // SystemLanguageModel in init(). A question still running would hold another.
        QCOMPARE(model->prompts.size(), 1u);
    }

    void theSupportRequest_data() {
        QTest::addColumn<bool>("mailProgram");
        QTest::addColumn<bool>("diagnosed");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("status");
        // What the opener returns, that is, whether the mail program opened. It plays no part in
        // the row without a mail program, where nothing is to be opened.
        QTest::addColumn<bool>("opens");
        QTest::newRow("no mail program")
            << false << false << QString()
            << "This computer hasn't got a mail program set up, so I've copied the message "
               "instead. Paste it into an email to help@stuck.example — that address is here "
               "to copy too."
            << true;
        QTest::newRow("a mail program that does not open")
            << true << false << "Tonerwise — help please"
            << "Your mail program didn't open, so I've copied the message instead. Paste it "
               "into an email to help@stuck.example — that address is here to copy too."
            << false;
        QTest::newRow("mail program, no diagnosis")
            << true << false << "Tonerwise — help please"
            << "It's waiting in your mail program, ready to go — nothing has been sent yet. Read "
               "it, add anything you like, then press send."
            << true;
        QTest::newRow("mail program, a diagnosis")
            << true << true << "Tonerwise — Office Laser"
            << "It's waiting in your mail program, ready to go — nothing has been sent yet. Read "
               "it, add anything you like, then press send."
            << true;
    }
    void theSupportRequest() {
        QFETCH(bool, mailProgram);
        QFETCH(bool, diagnosed);
        QFETCH(QString, subject);
        QFETCH(QString, status);
        QFETCH(bool, opens);
        configure(json{{"TonerwiseSupportEmail", "help@stuck.example"},
                       {"CFBundleShortVersionString", "9.9"}});
        // The check has to return a task, so this is a coroutine even though it answers at once.
        // It is set before open(), which passes it on to the flow.
        mailCheck = [mailProgram]() -> QCoro::Task<bool> { co_return mailProgram; };
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return opens;
        });
        // A marker that shows afterwards whether the clipboard was touched.
        QGuiApplication::clipboard()->setText("before");

        std::optional<Diagnosis> diagnosis;
        if (diagnosed)
            diagnosis = officeLaser();
        auto flow = open(false, diagnosis);
        flow->support()->setNote("It prints blank pages");
        flow->sendSupport();
        // Without a diagnosis the report says that the check had not finished, in place of the
        // printer, verdict and findings.
        const std::string found = diagnosed ? "Printer: Office Laser\n"
                                              "Verdict: Your printer is working.\n"
                                              "Findings: none\n"
                                            : "The check hadn't finished when this was written.\n";
        // The exact report, whichever way it travels: the same text is expected in the mail's
        // body, on the clipboard after a failed send, and after copySupport(). The version comes
        // from the settings made above.
        const std::string report = "WHAT I'M STUCK ON\nIt prints blank pages\n\n"
                                   "WHAT TONERWISE FOUND\n" +
                                   found +
                                   "\nTHE RAW FACTS\n"
                                   "  Office: printer-state=3\n"
                                   "  Office: printer-is-accepting-jobs=true\n"
                                   "\nTHIS COMPUTER\nTonerwise 9.9\n" +
                                   QSysInfo::prettyProductName().toStdString();
        QTRY_COMPARE(flow->support()->status(), status);
        if (mailProgram) {
            QCOMPARE(opened.size(), 1u);
            QUrlQuery query(QUrl(QString::fromStdString(opened[0])));
            // The address carries the subject and body percent-encoded. Full decoding brings back
            // the line breaks and the dash, so both can be compared as plain text.
            QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
            QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), report);
        }
        // The clipboard is left alone only when the mail program really opened. With no program,
        // or one that did not open, it has to hold the report, or the user would be left with
        // nothing to paste.
        if (mailProgram && opens) {
            QCOMPARE(QGuiApplication::clipboard()->text(), "before");
        } else {
            QCOMPARE(opened.empty(), !mailProgram);
            QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
        }

        QGuiApplication::clipboard()->setText("before");
        flow->copySupport();
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
        QCOMPARE(flow->support()->status(),
                 "Copied. Paste it into an email to help@stuck.example.");
        // Copying must not open anything: the count is still the one attempt from sendSupport(),
        // or none without a mail program.
        QCOMPARE(opened.size(), mailProgram ? 1u : 0u);
    }

    // The desktop takes a second to say it has a mail program: the window
    // goes on meanwhile, and a second press sends nothing more.
    void theSupportRequestHoldsNothingUp() {
        QTemporaryDir tools;
        QFile xdgMime(tools.filePath("xdg-mime"));
        QVERIFY(xdgMime.open(QIODevice::WriteOnly));
        xdgMime.write("#!/bin/sh\nsleep 1\necho thunderbird.desktop\n");
        xdgMime.close();
        // The shell has to read the script as well as the system run it, so the owner gets both
        // permissions.
        xdgMime.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        auto path = qgetenv("PATH");
        // Put in front of the old PATH, so the script is found before any installed xdg-mime while
        // sh and sleep can still be found.
        qputenv("PATH", tools.path().toUtf8() + ":" + path);
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });

        auto flow = open(true);
        testing::Heartbeat heartbeat;
        flow->sendSupport();
        // The second press comes while the first is still waiting for the script. The single
        // opened address at the end shows that it was dropped and not queued.
        flow->sendSupport();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->support()->status().isEmpty(), 10'000);
        // Put back before the checks below, since a failed check leaves the function at once and
        // later tests would keep the changed PATH.
        qputenv("PATH", path);
        QVERIFY2(heartbeat.longestStall() < std::chrono::milliseconds(100),
                 std::to_string(heartbeat.longestStall().count()).c_str());
        QCOMPARE(flow->support()->status(),
                 "It's waiting in your mail program, ready to go — nothing has been sent yet. "
                 "Read it, add anything you like, then press send.");
        QCOMPARE(opened.size(), 1u);
    }

    // What the user can type is bounded, and what the conversation shows is
    // cut past a generous length; the assistant gets every character.
    void longTextIsBoundedAndShownCut() {
        auto flow = open(true);
        flow->conversations()->setDraft(QString(20'000, 'x'));
        QCOMPARE(flow->conversations()->draft().size(), StuckFlow::longestDraft);
        // Twice SupportRequest::longestNote, which is 10,000: the note is cut to the limit and not
        // refused.
        flow->support()->setNote(QString(20'000, 'y'));
        QCOMPARE(flow->support()->note().size(), StuckFlow::longestSupportNote);

        const std::string longAnswer(200'000, 'z');
        model->script = {LanguageModel::Answer{longAnswer}};
        flow->chooseLocal();
        QCOMPARE(flow->transcript().back().text, longAnswer);
        auto shown = flow->conversations()->transcriptRows().back().text;
        // The ellipsis counts towards the limit: the text shown is longestTurnShown - 1 letters
        // followed by "…". The transcript, which is what later prompts are made from, keeps all
        // 200,000 letters.
        QCOMPARE(shown.size(), StuckFlow::longestTurnShown);
        QVERIFY(shown.endsWith(QString("z…")));
        // Short text is shown as it is.
        QCOMPARE(flow->conversations()->transcriptRows().front().text.toStdString(),
                 openingAfterSkip());
    }

    // An online answer of ten megabytes: not kept, and the window goes on.
    void aHugeOnlineAnswerIsNotUnderstood() {
        FakeService service({"--huge", "POST", "/ask", "10"});
        configure(json{{"TonerwiseHelperURL", service.url("/ask")}});
        auto flow = open(true);
        // Measured after the flow is open, so that the difference is mostly what the answer costs.
        auto before = testing::residentBytes();
        testing::Heartbeat heartbeat;
        flow->chooseCloud();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->conversations()->thinking(), 30'000);
        QVERIFY2(heartbeat.longestStall() < std::chrono::milliseconds(100),
                 std::to_string(heartbeat.longestStall().count()).c_str());
        // 50ll << 20 is 52,428,800 bytes, about five times the answer's size. That leaves room for
        // ordinary growth while still catching an answer that is kept in many copies.
        QVERIFY(testing::residentBytes() - before < (50ll << 20));
        QCOMPARE(flow->conversations()->problem(),
                 "That didn't work: the service answered with something I didn't understand");
        // The failed first question takes its opening message with it, as it does for the
        // assistant on this computer.
        QVERIFY(flow->transcript().empty());
    }

    // Nothing typed to, or answered by, the assistant on this computer ever
    // reaches the online service, whatever the order of answers and presses.
    // "local" and "cloud" choose an assistant (the online one answers at once,
    // the local one holds its answers), "answer" lets every held local answer
    // go, "say" sends a message in the conversation shown, "back" goes back
    // to the list.
    void noLocalTurnReachesTheOnlineService_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a local answer arriving after Back to the list")
            << QStringList{"local", "answer", "say", "back", "answer", "cloud", "say"};
        QTest::newRow("online chosen while a local answer is on its way")
            << QStringList{"local", "back", "cloud", "answer", "say"};
        QTest::newRow("back and forth, answers arriving unseen")
            << QStringList{"local", "back", "answer", "local", "answer", "say",  "back",  "answer",
                           "cloud", "say",  "back",   "local", "answer", "back", "cloud", "say"};
        QTest::newRow("Back twice while local answers are on their way")
            << QStringList{"local", "back", "local", "back", "cloud", "answer", "say"};
        QTest::newRow("online first, then local, then online again") << QStringList{
            "cloud", "say", "back", "local", "answer", "say", "answer", "back", "cloud", "say"};
    }
    // Plays the row's steps against one flow, checking the conversation on screen after each. Then
    // it reads all that the service received and looks for local text in it.
    void noLocalTurnReachesTheOnlineService() {
        QFETCH(QStringList, steps);
        FakeService service({"200", R"({"message":"cloud answer"})"});
        configure(json{{"TonerwiseHelperURL", service.url("/ask")}});
        model->holding = true;
        model->script = {};
        // Numbered so that a stray answer can be traced to its question. The longest row asks the
        // local assistant four times, so eight answers are enough.
        for (int i = 1; i <= 8; ++i)
            model->script.push_back(LanguageModel::Answer{"local answer " + std::to_string(i)});
        // Local turns are known by their text: the scripted answers and the one message that the
        // "say" step types to the local assistant.
        auto isLocal = [](const std::string& text) {
            return text.starts_with("local answer") || text == "my secret is 1234";
        };
        auto flow = open(true);
        int askedOnline = 0;
        // Counts the question and waits for its answer. The transcript has to have grown as well
        // as end in "cloud answer", because after a message the previous answer would already
        // match.
        auto awaitOnline = [&](std::size_t turnsBefore) {
            ++askedOnline;
            QTRY_VERIFY_WITH_TIMEOUT(flow->transcript().size() > turnsBefore &&
                                         flow->transcript().back().text == "cloud answer",
                                     10'000);
        };
        for (const auto& step : steps) {
            auto turnsBefore = flow->transcript().size();
            if (step == "local") {
                flow->chooseLocal();
            } else if (step == "cloud") {
                flow->chooseCloud();
                // Zero, because turnsBefore may have been counted in the local conversation and
                // says nothing about the length of the online one.
                awaitOnline(0);
            } else if (step == "answer") {
                model->release();
                // The online assistant's questions have all been answered already.
                QTRY_VERIFY(!flow->conversations()->thinking());
            } else if (step == "back") {
                flow->conversations()->backToList();
            } else {
                // The message depends on who will get it, so the secret is typed only while the
                // local assistant is chosen. If it turns up at the service, the flow has mixed the
                // conversations.
                bool online = flow->chosen() == StuckFlow::Choice::cloud;
                flow->conversations()->setDraft(online ? "Is the cable in?" : "my secret is 1234");
                QVERIFY2(flow->conversations()->canSend(), qPrintable(step));
                flow->conversations()->send();
                // A local answer is held, so waiting for it here would never end. A later "answer"
                // step lets it go.
                if (online)
                    awaitOnline(turnsBefore);
            }
            // What the conversation on screen shows is its own assistant's.
            for (const auto& turn : flow->transcript()) {
                // An empty chosen() is not equal to cloud, so with no assistant chosen the
                // transcript must not show an online answer.
                if (flow->chosen() == StuckFlow::Choice::cloud)
                    QVERIFY2(!isLocal(turn.text), turn.text.c_str());
                else
                    QVERIFY2(turn.text != "cloud answer", turn.text.c_str());
            }
        }
        int requests = 0;
        // Takes the recorded requests one by one until the service has been quiet for 300
        // milliseconds.
        while (service.receivedAnything(std::chrono::milliseconds(300))) {
            auto body = json::parse(service.request()["body"].get<std::string>());
            for (const auto& turn : body["turns"])
                QVERIFY2(!isLocal(turn["text"]), body.dump().c_str());
            ++requests;
        }
        // One request for each question asked online, as in the first row, where "cloud" and the
        // last "say" make two. A match shows that the loop saw them all and that no other press
        // sent anything.
        QCOMPARE(requests, askedOnline);
        // Lets any question still held finish, so that none is left waiting when the test's
        // objects go.
        model->holding = false;
        model->release();
    }
};

} // namespace tonerwise

// The tests use the clipboard, which needs a GUI application object; QTEST_MAIN makes one when
// Qt's GUI module is in the build. The moc file is included after it because the class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tonerwise::StuckFlowTests)
#include "StuckFlowTests.moc"
