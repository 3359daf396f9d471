#include "assistants/LocalHelper.h"
#include "desktop/MailPrograms.h"
#include "desktop/Support.h"
#include "desktop/Workspace.h"
#include "rules/Remedies.h"
#include "tests/support/FakeLanguageModel.h"
#include "tests/support/FakeService.h"
#include "tests/support/TemporaryInfo.h"
#include "window/stuck/StuckFlow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::FakeLanguageModel;
using testing::FakeService;
using testing::TemporaryInfo;
using Unavailability = LanguageModel::Unavailability;
using Speaker = HelperTurn::Speaker;
using Turns = std::vector<HelperTurn>;

const std::vector<std::string> evidence{"Office: printer-state=3",
                                        "Office: printer-is-accepting-jobs=true"};

// The first question after "Skip these and ask for help": every title, in list
// order, lower-cased.
std::string openingAfterSkip() {
    QStringList titles;
    for (const auto& remedy : Remedies::all())
        titles << QString::fromStdString(remedy.title).toLower();
    return "My printer still won't print. The automatic checks found nothing. I've already "
           "tried: " +
           titles.join("; ").toStdString() + ".";
}

std::string promptOf(const Turns& turns) {
    return LocalHelper::prompt(turns);
}

Diagnosis officeLaser() {
    return Diagnosis(Status{.printerName = "Office Laser", .headline = "Your printer is working."},
                     std::nullopt, {});
}

// An assistant whose answer fails with something that is not a HelperError.
class ThrowingHelper final : public Helper {
  public:
    std::string label() const override { return "a broken assistant"; }
    bool isPrivate() const override { return true; }
    QCoro::Task<HelperOutcome> reply(std::vector<HelperTurn>,
                                     std::vector<std::string>) const override {
        throw std::runtime_error("out of cheese");
        co_return HelperError::offline();
    }
};

} // namespace

class StuckFlowTests : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLanguageModel> model;
    std::unique_ptr<TemporaryInfo> info;

    std::unique_ptr<StuckFlow> open(bool startAtHelpers = false,
                                    std::optional<Diagnosis> diagnosis = std::nullopt) {
        return std::make_unique<StuckFlow>(
            StuckFlow::Inputs{evidence, std::move(diagnosis), startAtHelpers},
            StuckFlow::systemHelpers());
    }
    void configure(const json& contents) {
        info.reset(); // first, so the environment it restores is the one before the test
        info = std::make_unique<TemporaryInfo>(contents);
    }

  private slots:
    void init() {
        model = std::make_shared<FakeLanguageModel>();
        SystemLanguageModel::replace(model);
        configure(json::object());
    }
    void cleanup() {
        SystemLanguageModel::replace(nullptr);
        MailPrograms::setCheck({});
        Workspace::setOpener({});
        info.reset();
    }

    void opensAtStepOneOrAtTheAssistants() {
        auto walk = open();
        QCOMPARE(walk->face(), StuckFlow::Face::remedyStep);
        QCOMPARE(walk->stepText(), "Step 1 of 8");
        QVERIFY(walk->tried().empty());

        auto helpers = open(true);
        QCOMPARE(helpers->face(), StuckFlow::Face::exhausted);
        QCOMPARE(helpers->tried().size(), Remedies::all().size());
        helpers->startAgain();
        QCOMPARE(helpers->face(), StuckFlow::Face::remedyStep);
        QCOMPARE(helpers->stepText(), "Step 1 of 8");
    }

    void theLastDidntHelpEndsTheList() {
        auto flow = open();
        for (std::size_t i = 1; i < Remedies::all().size(); ++i)
            flow->didntHelp();
        QCOMPARE(flow->stepText(), "Step 8 of 8");
        QCOMPARE(flow->remedyTitle().toStdString(), Remedies::all().back().title);
        flow->didntHelp();
        QCOMPARE(flow->face(), StuckFlow::Face::exhausted);
        QCOMPARE(flow->heading(), "That's everything I know to try, and I'm not going to pretend "
                                  "I know what's wrong. Two ways I can keep going:");
    }

    // Asking may mean waiting for a server: the walk does not.
    void theOnDeviceAssistantIsAskedOnlyWhenItsOptionShows() {
        auto flow = open();
        flow->didntHelp();
        flow->didntHelp();
        QCOMPARE(model->availabilityReads, 0);
        flow->skip();
        QVERIFY(flow->localEnabled());
        QVERIFY(model->availabilityReads > 0);
    }

    void theOnDeviceOptionShowsWhatTheAssistantSays_data() {
        QTest::addColumn<bool>("fake");
        QTest::addColumn<int>("reason"); // -1: the model can answer
        QTest::addColumn<QString>("settingsAddress");
        QTest::addColumn<QString>("settingsLabel");
        auto none = QString();
        QTest::newRow("available") << true << -1 << none << none;
        QTest::newRow("still downloading")
            << true << int(Unavailability::modelNotReady) << none << none;
        QTest::newRow("no server, help page configured")
            << true << int(Unavailability::noServer) << "https://help.example/local-model"
            << "Show me how";
        QTest::newRow("no server, address not a whole URL")
            << true << int(Unavailability::noServer) << "assistant page" << none;
        QTest::newRow("the system's model, on no server here") << false << -1 << none << none;
    }
    void theOnDeviceOptionShowsWhatTheAssistantSays() {
        QFETCH(bool, fake);
        QFETCH(int, reason);
        QFETCH(QString, settingsAddress);
        QFETCH(QString, settingsLabel);
        if (!fake)
            SystemLanguageModel::replace(nullptr);
        if (reason >= 0)
            model->reason = Unavailability(reason);
        // An address elsewhere counts as no server without a connection.
        configure(json{{"TonerwiseLocalModelHelpURL", settingsAddress.toStdString()},
                       {"TonerwiseLocalModelURL", "http://192.0.2.1:11434/v1"}});
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });

        auto flow = open(true);
        auto record = LocalHelper::unavailable();
        QCOMPARE(flow->localEnabled(), !record);
        if (record) {
            QCOMPARE(flow->localSubtitle().toStdString(), record->reason);
            QCOMPARE(flow->localRemedy().toStdString(), record->remedy);
        } else {
            QCOMPARE(flow->localSubtitle(),
                     "Free, and nothing you type leaves this computer. Nothing to download.");
            QCOMPARE(flow->localRemedy(), QString());
        }
        QCOMPARE(flow->settingsLabel(), settingsLabel);

        flow->openSettings();
        QCOMPARE(opened.size(), settingsLabel.isEmpty() ? 0u : 1u);
        if (!opened.empty())
            QCOMPARE(opened[0], settingsAddress.toStdString());

        // A disabled option does not react.
        flow->chooseLocal();
        QCOMPARE(flow->chosen().has_value(), !record);
        QCOMPARE(model->prompts.size(), fake && !record ? 1u : 0u);
    }

    void aConversationOnThisComputer() {
        model->script = {LanguageModel::Answer{"  Is the printer's light on?\n"},
                         LanguageModel::Answer{"Then take the paper out and put it back."}};
        auto flow = open();
        flow->skip();
        flow->chooseLocal();

        const HelperTurn opening{Speaker::user, openingAfterSkip()};
        QVERIFY(openingAfterSkip().find(
                    "tried: switch the printer off, then on again; look at the printer itself; "
                    "take the paper out and put it back; reseat the ink or toner; unplug") !=
                std::string::npos);
        QCOMPARE(model->prompts, std::vector{promptOf({opening})});
        QVERIFY(model->instructions[0].ends_with(
            "\n- Office: printer-state=3\n- Office: printer-is-accepting-jobs=true"));
        const Turns first{opening, {Speaker::helper, "Is the printer's light on?"}};
        QCOMPARE(flow->transcript(), first);
        QCOMPARE(flow->face(), StuckFlow::Face::conversation);
        QCOMPARE(flow->conversationNote(),
                 "This is happening on your computer. Nothing you type is sent anywhere.");
        QCOMPARE(flow->transcriptRows().size(), 2);
        QCOMPARE(flow->transcriptRows()[0].toMap()["fromUser"], true);

        flow->setDraft(" \tIt's on,\nand it beeps. \t");
        QVERIFY(flow->canSend());
        flow->send();
        QCOMPARE(flow->draft(), QString());
        Turns second = first;
        second.push_back({Speaker::user, "It's on,\nand it beeps."});
        QCOMPARE(model->prompts.back(), promptOf(second));
        second.push_back({Speaker::helper, "Then take the paper out and put it back."});
        QCOMPARE(flow->transcript(), second);
        QVERIFY(!flow->thinking());
    }

    void blankDraftsAreNotSent() {
        auto flow = open(true);
        flow->chooseLocal();
        auto asked = model->prompts.size();
        for (auto draft : {"", " ", "\t \t", "\u00a0 "}) {
            flow->setDraft(draft);
            QVERIFY2(!flow->canSend(), draft);
            flow->send();
            QCOMPARE(flow->draft(), QString(draft));
        }
        QCOMPARE(model->prompts.size(), asked);
    }

    void nothingIsSentWhileThinking() {
        model->holding = true;
        auto flow = open(true);
        flow->chooseLocal();
        QVERIFY(flow->thinking());
        flow->setDraft("It's on.");
        QVERIFY(!flow->canSend());
        flow->send();
        QCOMPARE(flow->draft(), "It's on.");
        QCOMPARE(model->prompts.size(), 1u);

        model->release();
        QTRY_VERIFY(!flow->thinking());
        QVERIFY(flow->canSend());
        QCOMPARE(flow->transcript().size(), 2u);
    }

    void aFailedFirstQuestionDropsTheOpeningMessage() {
        model->script = {LanguageModel::Failure{"the model is busy"},
                         LanguageModel::Answer{"Is it on?"}};
        auto flow = open(true);
        flow->chooseLocal();
        QCOMPARE(flow->problem(), "That didn't work: the model is busy");
        QVERIFY(flow->transcript().empty());
        QVERIFY(!flow->thinking());

        flow->setDraft("It prints blank pages");
        flow->send();
        const Turns asked{{Speaker::user, "It prints blank pages"}};
        QCOMPARE(model->prompts.back(), promptOf(asked));
        QCOMPARE(flow->problem(), QString());
        QCOMPARE(flow->transcript().size(), 2u);
    }

    void aFailureThatIsNotTheAssistantsOwn() {
        StuckFlow flow({evidence, std::nullopt, true},
                       [](StuckFlow::Choice) { return std::make_unique<ThrowingHelper>(); });
        flow.chooseCloud();
        QCOMPARE(flow.problem(), "That didn't work, and I don't know why.");
        QVERIFY(!flow.thinking());
    }

    void theOnlineAssistantWithNoServiceConfigured() {
        auto flow = open(true);
        flow->chooseCloud();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->thinking(), 30'000);
        QCOMPARE(flow->problem(), "That didn't work: no service configured");
        QVERIFY(flow->transcript().empty());
        QCOMPARE(flow->conversationNote(),
                 "What you type here is sent to our service to be answered.");
    }

    void theOnlineAssistantGetsTheWholeTranscript() {
        FakeService service({"200", R"({"message":"Is the printer switched on?"})"});
        configure(json{{"TonerwiseHelperURL", service.url("/ask")}});
        auto flow = open();
        flow->skip();
        flow->chooseCloud();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->thinking(), 30'000);
        QCOMPARE(flow->problem(), QString());

        auto bodySent = [&] { return json::parse(service.request()["body"].get<std::string>()); };
        auto body = bodySent();
        QVERIFY(body["instructions"].get<std::string>().ends_with(
            "- Office: printer-is-accepting-jobs=true"));
        json expected = json::array({{{"speaker", "user"}, {"text", openingAfterSkip()}}});
        QCOMPARE(body["turns"].dump(), expected.dump());
        const Turns first{{Speaker::user, openingAfterSkip()},
                          {Speaker::helper, "Is the printer switched on?"}};
        QCOMPARE(flow->transcript(), first);

        flow->setDraft("Yes, it is.");
        flow->send();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->thinking(), 30'000);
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
        flow->setDraft("half typed");
        flow->backToList();
        QCOMPARE(flow->face(), StuckFlow::Face::exhausted);
        QVERIFY(flow->thinking());
        QCOMPARE(flow->draft(), "half typed");

        model->release();
        QTRY_VERIFY(!flow->thinking());
        QCOMPARE(flow->face(), StuckFlow::Face::exhausted);

        model->holding = false;
        flow->chooseLocal();
        const HelperTurn opening{Speaker::user, openingAfterSkip()};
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
        flow->backToList();
        flow->chooseCloud();
        flow->backToList();
        flow->chooseLocal();
        QVERIFY(flow->thinking());
        model->release();
        QTRY_COMPARE(flow->transcript().size(), 3u);
        QVERIFY(!flow->thinking());
        QCOMPARE(flow->transcript()[1].text, "First answer.");
        QCOMPARE(flow->transcript()[2].text, "Second answer.");
    }

    void aFlowClosedWhileAnAnswerIsAwaited() {
        model->holding = true;
        auto flow = open(true);
        flow->chooseLocal();
        flow.reset();
        model->release();
        // The question ends once the assistant lets go of its model.
        QTRY_COMPARE(model.use_count(), 2L);
        QCOMPARE(model->prompts.size(), 1u);
    }

    void theSupportRequest_data() {
        QTest::addColumn<bool>("mailProgram");
        QTest::addColumn<bool>("diagnosed");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("status");
        QTest::newRow("no mail program")
            << false << false << QString()
            << "This computer hasn't got a mail program set up, so I've copied the message "
               "instead. Paste it into an email to help@stuck.example — that address is here "
               "to copy too.";
        QTest::newRow("mail program, no diagnosis")
            << true << false << "Tonerwise — help please"
            << "It's waiting in your mail program, ready to go — nothing has been sent yet. Read "
               "it, add anything you like, then press send.";
        QTest::newRow("mail program, a diagnosis")
            << true << true << "Tonerwise — Office Laser"
            << "It's waiting in your mail program, ready to go — nothing has been sent yet. Read "
               "it, add anything you like, then press send.";
    }
    void theSupportRequest() {
        QFETCH(bool, mailProgram);
        QFETCH(bool, diagnosed);
        QFETCH(QString, subject);
        QFETCH(QString, status);
        configure(json{{"TonerwiseSupportEmail", "help@stuck.example"}});
        MailPrograms::setCheck([&] { return mailProgram; });
        std::vector<std::string> opened;
        Workspace::setOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        QGuiApplication::clipboard()->setText("before");

        std::optional<Diagnosis> diagnosis;
        if (diagnosed)
            diagnosis = officeLaser();
        auto flow = open(false, diagnosis);
        flow->setSupportNote("It prints blank pages");
        flow->sendSupport();
        auto report = Support::report(diagnosis, evidence, "It prints blank pages");
        QCOMPARE(flow->supportStatus(), status);
        if (mailProgram) {
            QCOMPARE(opened.size(), 1u);
            QUrlQuery query(QUrl(QString::fromStdString(opened[0])));
            QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
            QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), report);
            QCOMPARE(QGuiApplication::clipboard()->text(), "before");
        } else {
            QVERIFY(opened.empty());
            QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
        }

        QGuiApplication::clipboard()->setText("before");
        flow->copySupport();
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
        QCOMPARE(flow->supportStatus(), "Copied. Paste it into an email to help@stuck.example.");
        QCOMPARE(opened.size(), mailProgram ? 1u : 0u);
    }
};

} // namespace tonerwise

QTEST_MAIN(tonerwise::StuckFlowTests)
#include "StuckFlowTests.moc"
