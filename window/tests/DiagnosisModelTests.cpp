// The window's model over services whose checks end when the test says so.
#include "FakeServices.h"
#include "rules/Rules.h"
#include "tests/support/CupsServer.h"
#include "window/DiagnosisModel.h"
#include "window/ScreenText.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>

using namespace tonerwise;
using tonerwise::testing::example;
using tonerwise::testing::FakeServices;

// Both types go through Qt's meta-type system, which stores and fetches the table columns of
// eachFixPath. The macro specialises a Qt template, so it has to stay outside the namespaces, with
// the full type names.
Q_DECLARE_METATYPE(tonerwise::Fix)
Q_DECLARE_METATYPE(tonerwise::Fixes::Outcome)

namespace {

// What a model's state says, in one comparable piece.
struct Flags {
    // flags() and the expected value in the fresh-model test fill these by position. All five are
    // bool, so changing the order here without changing it there would still compile and compare
    // the wrong things.
    bool userSaysItIsOn, showingEvidence, showingStuck, stuckStartsAtHelpers, permissionProblem;
    bool operator==(const Flags&) const = default;
};
// Reads the five answers from the model at one moment, in the order the struct declares them.
Flags flags(const DiagnosisModel& model) {
    return {model.userSaysItIsOn(), model.showingEvidence(), model.showingStuck(),
            model.stuckStartsAtHelpers(), model.permissionProblem()};
}

} // namespace

// Drives one model through services that the test controls: a check starts when the model asks for
// it but ends only when finishCheck is given its number, counted from 0 in order of starting.
// Starts and results arrive through the event loop, so the tests wait with QTRY_ macros or qWait
// before they look. The fake also records the fixes handed to it and answers them with `outcome`,
// which must be set before the fix is performed.
class DiagnosisModelTests : public QObject {
    Q_OBJECT

    FakeServices fake;
    // Declared after the fake, whose services it uses. Tests that need other services put a new
    // model here, and cleanup() ends whichever one is in place.
    std::unique_ptr<DiagnosisModel> model;

    // Starts a check and ends it with `world`.
    void checkWith(const PrinterWorld& world) {
        // The count before the start is the number the new check will get: after one earlier check
        // it is 1, and the wait below is for a count of 2.
        auto index = fake.checksStarted();
        model->check();
        // Waiting for the count matters because a fresh model says it is checking before any check
        // has started, so checking() alone would prove nothing. By default a failing macro returns
        // from this helper only, and the calling test goes on.
        QTRY_COMPARE(fake.checksStarted(), index + 1);
        QVERIFY(model->checking());
        fake.finishCheck(index, world);
        QTRY_VERIFY(!model->checking());
    }

    // Carries out `fix`; it has started once the event loop has run.
    void perform(const Fix& fix) {
        // This goes past the question that press() asks first: cancelling jobs through here
        // reaches the fix runner at once, while pressing its button waits for confirm().
        model->perform(fix);
        // A fixed wait, because some fixes start nothing and so leave no condition to wait for.
        QTest::qWait(20);
    }

  private slots:
    // Qt runs this before each test and each data row. The new fake sets the check numbers back to
    // 0 and empties the list of applied fixes, and it must come first because the model is built
    // from its services.
    void init() {
        fake = FakeServices();
        model = std::make_unique<DiagnosisModel>(fake.services());
    }
    void cleanup() {
        // Ends what a test left waiting while the model still exists.
        for (std::size_t i = 0; i < fake.checksStarted(); ++i)
            fake.finishCheck(i, {});
        // Delivers the results just handed over while there is still a model to receive them. The
        // loop above also goes over checks the test has already ended, so ending one twice must
        // stay harmless.
        QCoreApplication::processEvents();
        model.reset();
    }

    void aFreshModelIsCheckingWithEverythingOff() {
        QVERIFY(model->checking());
        // Checking is the starting phase, held even though nothing has been collected yet; that is
        // why diagnosis() is null here.
        QVERIFY(model->phase() == DiagnosisModel::Phase{DiagnosisModel::Checking{}});
        QVERIFY(!model->diagnosis());
        QVERIFY(!model->lastAction());
        QCOMPARE(flags(*model), (Flags{false, false, false, false, false}));
        QVERIFY(!model->pendingDestructiveFix());
        QCOMPARE(model->allEvidence(), QStringList());
        // The screen starts the first check, not the model.
        QCoreApplication::processEvents();
        // Looked at only after events have run, since a start that was merely queued would not
        // have been counted before.
        QCOMPARE(fake.checksStarted(), 0u);
    }

    void aCheckShowsTheWorldsDiagnosis() {
        // One recording with a blocking finding and two others, so the order of the findings and
        // of their evidence can both be seen.
        checkWith(example("duplicate-listing"));
        const auto* shown = model->diagnosis();
        QVERIFY(shown);
        QCOMPARE(shown->status().printerName, std::string("Brother Laser (2)"));
        QVERIFY(!shown->status().canPrint);
        QCOMPARE(shown->status().headline, std::string("Something is stopping your printing."));
        QVERIFY(shown->blocking());
        QCOMPARE(shown->blocking()->id, std::string("duplicate-Brother_Laser_2"));
        QStringList others;
        for (const auto& finding : shown->others())
            others << QString::fromStdString(finding.id);
        QCOMPARE(others, (QStringList{"generic-driver-Brother_Laser_2", "supplies-low"}));
        QCOMPARE(model->secondFooterLabel(), QStringLiteral("It still won't print"));
        // Every finding's lines, the blocking one's first.
        QCOMPARE(
            model->allEvidence(),
            (QStringList{"both device-uri: ipp://192.168.1.60/ipp/print",
                         "Brother_Laser: Brother Laser Model 2350 CUPS",
                         "Brother_Laser_2: Generic PostScript Printer [default]",
                         "Brother_Laser_2: printer-make-and-model = Generic PostScript Printer",
                         "Black Toner: 9%", "Drum Unit: 80%"}));
    }

    void checksKeepTheFixMessageAndThePermissionProblem() {
        checkWith(example("paused-queue"));
        // A success starts a check by itself. checkWith used number 0, so the one that follows the
        // fix is number 1.
        fake.outcome = Fixes::Outcome::success("Printing has started again.");
        perform(Fix::resumeQueue("Office"));
        // The message is there while the check that follows runs, and after it.
        QCOMPARE(fake.checksStarted(), 2u);
        QVERIFY(model->checking());
        QCOMPARE(model->lastAction(), std::optional<std::string>("Printing has started again."));
        fake.finishCheck(1, example("all-fine"));
        QTRY_VERIFY(!model->checking());
        QCOMPARE(model->lastAction(), std::optional<std::string>("Printing has started again."));

        // A refusal starts no check and leaves the earlier message alone, so the checkWith below
        // gets number 2. The permission problem has to outlive that check; it is the next fix that
        // clears it.
        fake.outcome = Fixes::Outcome::notPermitted();
        perform(Fix::cancelJobs("Office"));
        QVERIFY(model->permissionProblem());
        checkWith(example("paper-jam"));
        QVERIFY(model->permissionProblem());
        QCOMPARE(model->lastAction(), std::optional<std::string>("Printing has started again."));
    }

    // Each row is one kind of fix with one outcome, and says what should differ from the screen
    // that eachFixPath sets up first. That screen already has a message, a refusal and a pending
    // fix, so a row also shows what gets cleared.
    void eachFixPath_data() {
        QTest::addColumn<Fix>("fix");
        QTest::addColumn<Fixes::Outcome>("outcome");
        QTest::addColumn<bool>("runsTheFixRunner");
        QTest::addColumn<bool>("checksAgain");
        QTest::addColumn<QVariant>("lastAction"); // a text, or null for none
        QTest::addColumn<bool>("permissionProblem");
        QTest::addColumn<bool>("showsFailure");

        // A row with this value expects the earlier message to be left as it was. The text must
        // match the one eachFixPath gives to its first fix.
        const QVariant before(QStringLiteral("Earlier message."));
        // An empty variant stands for no message at all, which is how a failed fix leaves it.
        const QVariant none;
        auto success = Fixes::Outcome::success("It worked.");
        auto failed = Fixes::Outcome::failed("cupsenable: not found");
        auto refused = Fixes::Outcome::notPermitted();

        // The outcome in this row and the next is never used, as neither fix reaches the runner.
        // Both still take the earlier refusal off the screen.
        QTest::newRow("guidance runs nothing") << Fix::guidance("add-printer") << success << false
                                               << false << before << false << false;
        QTest::newRow("looking again only checks")
            << Fix::lookAgain() << success << false << true << before << false << false;
        QTest::newRow("local network: message, no check")
            << Fix::allowLocalNetwork() << success << true << false
            << QVariant(QStringLiteral("It worked.")) << false << false;
        // Here a failure is dropped entirely: the old message stays and nothing is said under the
        // button. Compare the failed resumeQueue row, which clears the message and shows the
        // reason.
        QTest::newRow("local network ignores a failure")
            << Fix::allowLocalNetwork() << failed << true << false << before << false << false;
        QTest::newRow("local network ignores a refusal")
            << Fix::allowLocalNetwork() << refused << true << false << before << false << false;
        QTest::newRow("software update: message, then a check")
            << Fix::openSoftwareUpdate() << success << true << true
            << QVariant(QStringLiteral("It worked.")) << false << false;
        // This variant holds a string, so in Qt 6 isNull() is false for it although the string is
        // null. The row therefore expects a message that exists and is empty, unlike `none`.
        QTest::newRow("an empty message is kept as empty")
            << Fix::findCartridges({}, "ink") << Fixes::Outcome::success("") << true << true
            << QVariant(QString()) << false << false;
        QTest::newRow("a failure clears the message and says itself")
            << Fix::resumeQueue("Office") << failed << true << false << none << false << true;
        QTest::newRow("a refusal keeps the message")
            << Fix::cancelJobs("Office") << refused << true << false << before << true << false;
        QTest::newRow("a dismissed password question changes nothing and says so")
            << Fix::resumeQueue("Office") << Fixes::Outcome::cancelled() << true << false << before
            << false << false;
        // It counts as a permission problem like the refusal above, but the button has a different
        // text, because no password could help.
        QTest::newRow("a refusal no password would mend says so")
            << Fix::printTestPage("Office") << Fixes::Outcome::onlyByTool() << true << false
            << before << true << false;
    }

    void eachFixPath() {
        QFETCH(Fix, fix);
        QFETCH(Fixes::Outcome, outcome);
        QFETCH(bool, runsTheFixRunner);
        QFETCH(bool, checksAgain);
        QFETCH(QVariant, lastAction);
        QFETCH(bool, permissionProblem);
        QFETCH(bool, showsFailure);

        // On screen: a diagnosis, an earlier message, a refusal and a pending fix.
        checkWith(example("paused-queue"));
        // The success comes before the refusal on purpose. A refusal keeps the message, while a
        // success would clear the refusal, so the other order could not put both on screen.
        fake.outcome = Fixes::Outcome::success("Earlier message.");
        perform(Fix::resumeQueue("Office"));
        fake.finishCheck(1, example("paused-queue"));
        QTRY_VERIFY(!model->checking());
        fake.outcome = Fixes::Outcome::notPermitted();
        perform(Fix::resumeQueue("Office"));
        QVERIFY(model->permissionProblem());
        // Set directly, so that a question is open when the fix under test starts. Every row, even
        // guidance, must close it.
        model->setPendingDestructiveFix(Fix::cancelJobs("Office"));
        // A copy, because the model's own diagnosis may be replaced by the fix that follows.
        const auto shown = *model->diagnosis();
        // Two fixes and two checks have gone by at this point. The software update row must
        // therefore end with three of each, and the guidance row with two of each.
        const auto appliedBefore = fake.applied.size();
        const auto checksBefore = fake.checksStarted();

        fake.outcome = outcome;
        perform(fix);

        QCOMPARE(fake.applied.size(), appliedBefore + (runsTheFixRunner ? 1 : 0));
        if (runsTheFixRunner)
            QCOMPARE(fake.applied.back(), fix);
        QCOMPARE(fake.checksStarted(), checksBefore + (checksAgain ? 1 : 0));
        // Nothing ends the new check within this test, so a model that started one is still
        // checking here; cleanup() ends it.
        QCOMPARE(model->checking(), checksAgain);
        QCOMPARE(model->lastAction().has_value(), !lastAction.isNull());
        if (model->lastAction())
            QCOMPARE(QString::fromStdString(*model->lastAction()), lastAction.toString());
        QCOMPARE(model->permissionProblem(), permissionProblem);
        QVERIFY(!model->pendingDestructiveFix());
        // A row that checks again is in the checking phase by now, so the diagnosis is compared
        // only for the others.
        if (!checksAgain)
            QCOMPARE(*model->diagnosis(), shown);
        // What the button says: the failure, or the refusal of that fix.
        ScreenFixResult said;
        // The order of the branches matters: the onlyByTool row also has permissionProblem set and
        // would get the ordinary refusal text if that were asked first. A plain success matches no
        // branch and expects an empty result. The button is called "fix" because perform() was
        // given no button name.
        if (showsFailure)
            said = {.button = "fix",
                    .text = "That didn't work: cupsenable: not found",
                    .checkAgain = true};
        else if (outcome.is<Fixes::Outcome::Cancelled>())
            said = {.button = "fix", .text = "Nothing was changed."};
        else if (outcome == Fixes::Outcome::onlyByTool())
            said = {.button = "fix",
                    .text = "I couldn't do that: this account isn't allowed to change printer "
                            "settings, and this is a change I can't ask for a password for. "
                            "Whoever set up this computer can."};
        else if (permissionProblem)
            said = {.button = "fix", .text = ScreenText::refused(fix)};
        QCOMPARE(model->fixResult(), said);
    }

    // A page that did not open changed nothing: the diagnosis stays, nothing
    // is checked again, and its address is there to copy until the next fix.
    void anUnopenedPageLeavesItsAddressToCopy() {
        checkWith(example("low-ink-brother"));
        fake.outcome = Fixes::Outcome::success("Earlier message.");
        perform(Fix::openSoftwareUpdate());
        fake.finishCheck(1, example("low-ink-brother"));
        QTRY_VERIFY(!model->checking());
        const auto shown = *model->diagnosis();
        // Made after the set-up, so it counts only the changes from here on: one when the address
        // appears and one when the next fix takes it away.
        QSignalSpy announced(model.get(), &DiagnosisModel::unopenedAddressChanged);

        const std::string address = "https://duckduckgo.com/?q=LC3211";
        fake.outcome = Fixes::Outcome::unopened(address, "xdg-open ended with status 3");
        perform(*shown.others().front().fix);
        QCOMPARE(model->unopenedAddress(), QString::fromStdString(address));
        QCOMPARE(announced.size(), 1);
        // The earlier message goes, as it does after a failure, so the page that did not open is
        // not shown beside an old success.
        QCOMPARE(model->lastAction(), std::nullopt);
        QCOMPARE(fake.checksStarted(), 2u);
        QCOMPARE(*model->diagnosis(), shown);
        QVERIFY(!model->permissionProblem());

        // Even a success with an empty message is enough to withdraw the address.
        fake.outcome = Fixes::Outcome::success("");
        perform(*shown.others().front().fix);
        QCOMPARE(model->unopenedAddress(), QString());
        QCOMPARE(announced.size(), 2);
    }

    // The finding and its button stay; the failure is said under the button,
    // and its reason leads the facts, until the next check.
    void aFailedFixKeepsTheFindingAndSaysWhyUnderItsButton_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<int>("finding");
        QTest::newRow("the blocking finding") << "duplicate-listing" << 0;
        QTest::newRow("another, printing still works") << "low-ink-brother" << 0;
    }
    void aFailedFixKeepsTheFindingAndSaysWhyUnderItsButton() {
        QFETCH(QString, recording);
        QFETCH(int, finding);
        checkWith(example(recording.toStdString()));
        const auto before = *model->diagnosis();
        const auto evidence = model->allEvidence();
        fake.outcome = Fixes::Outcome::failed("lpoptions: Unable to set default");
        // The number is the finding's place in the list and becomes part of the button's name:
        // finding 0 gives "0/fix", the name that the result below carries.
        model->press(finding, ScreenAction::Kind::Fix);
        // Making another listing the default asks first.
        if (model->confirming())
            model->confirm();
        // The order of these two waits matters. fixRunning() is also empty before the fix has
        // started, so waiting for that alone could pass too early.
        QTRY_COMPARE(fake.applied.size(), 1u);
        QTRY_VERIFY(model->fixRunning().isEmpty());

        QCOMPARE(*model->diagnosis(), before);
        QCOMPARE(model->fixResult(),
                 (ScreenFixResult{.button = QStringLiteral("%1/fix").arg(finding),
                                  .text = "That didn't work: lpoptions: Unable to set default",
                                  .checkAgain = true}));
        QCOMPARE(model->allEvidence(), QStringList{"lpoptions: Unable to set default"} + evidence);
        QCOMPARE(fake.checksStarted(), 1u);

        // A finished check clears the failure and its reason, though the recording, and so the
        // finding, is the same as before.
        checkWith(example(recording.toStdString()));
        QCOMPARE(model->fixResult(), ScreenFixResult{});
        QCOMPARE(model->allEvidence(), evidence);
    }

    void aFailedFixWhileCheckingShowsThePlaceholderStatus() {
        fake.outcome = Fixes::Outcome::failed("I couldn't work out which printer to send it to.");
        // No check has ended, so there is no diagnosis to take a queue from and the fix goes out
        // with an empty queue name. The failure also has no finding to stand under, so the model
        // leaves the checking phase with a made-up diagnosis that carries the reason.
        model->printTestPage();
        QTRY_VERIFY(model->diagnosis());
        QCOMPARE(fake.applied, std::vector<Fix>{Fix::printTestPage("")});
        const auto& shown = *model->diagnosis();
        QCOMPARE(shown.status(), (Status{.printerName = "Your printer",
                                         .queueName = "",
                                         .canPrint = false,
                                         .headline = "Something is stopping your printing.",
                                         .detail = ""}));
        QVERIFY(shown.others().empty());
        QCOMPARE(shown.blocking()->evidence,
                 std::vector<std::string>{"I couldn't work out which printer to send it to."});
    }

    void ofTwoOverlappingChecksTheLastToFinishWins() {
        // Neither call waits for the other, so both checks run at once as numbers 0 and 1.
        model->check();
        model->check();
        QTRY_COMPARE(fake.checksStarted(), 2u);
        fake.finishCheck(1, example("paper-jam"));
        QTRY_VERIFY(!model->checking());
        QCOMPARE(*model->diagnosis(), Rules::diagnose(example("paper-jam")));
        // The model stopped checking when number 1 ended, so the wait is for the diagnosis itself
        // to change to that of the older check.
        fake.finishCheck(0, example("all-fine"));
        QTRY_COMPARE(*model->diagnosis(), Rules::diagnose(example("all-fine")));
    }

    // A check that ends after its model is gone touches nothing of it: the
    // models live in memory of the test's, filled with a pattern once they
    // are destroyed, that any write would change.
    void aModelDeletedMidCheckIsLeftAlone() {
        // Raw storage with the size and alignment of a model. The test can still read it after the
        // destructor has run, which it could not do with memory given back to the heap.
        struct Place {
            alignas(DiagnosisModel) std::array<std::byte, sizeof(DiagnosisModel)> bytes;
        };
        auto places = std::make_unique<std::array<Place, 2>>();
        auto* first = new (places->at(0).bytes.data()) DiagnosisModel(fake.services());
        first->check();
        QTRY_COMPARE(fake.checksStarted(), 1u);
        // And one in the check that follows a fix.
        auto* second = new (places->at(1).bytes.data()) DiagnosisModel(fake.services());
        // The fix must be over and its check under way before the model goes; the message shows
        // the first and the count of 2 the second.
        second->perform(Fix::openSoftwareUpdate());
        QTRY_COMPARE(fake.checksStarted(), 2u);
        QVERIFY(second->lastAction());
        // Objects made with placement new need their destructors called by hand. The pattern is
        // written only afterwards, so it covers whatever the destructors left.
        for (auto* gone : {first, second})
            gone->~DiagnosisModel();
        for (auto& place : *places)
            place.bytes.fill(std::byte{0xA5});

        fake.finishCheck(0, example("paper-jam"));
        fake.finishCheck(1, example("paper-jam"));
        // Gives results that come through the event loop time to arrive, so a late write would
        // happen before the bytes are compared.
        QTest::qWait(50);
        for (const auto& place : *places)
            QVERIFY(std::all_of(place.bytes.begin(), place.bytes.end(),
                                [](std::byte b) { return b == std::byte{0xA5}; }));
    }

    // The interface thread goes on while a tool waits for a print service
    // that stopped answering, and the tool's limit ends the fix plainly.
    void aFixAgainstAFrozenPrintServiceNeverHoldsTheInterface() {
        using namespace std::chrono_literals;
        harness::CupsServer cups({{.name = "Office", .stopped = true}});
        cups.useInThisProcess();
        // The services are made after the process has been pointed at the test's own server. The
        // 1500 ms is the limit after which a waiting tool is given up.
        model = std::make_unique<DiagnosisModel>(LiveServices::make(1500ms));
        // A stopped process keeps its listening socket, so a tool can connect and then hears
        // nothing. Killing the server would give a quick refusal instead of a wait.
        QCOMPARE(::kill(cups.pid(), SIGSTOP), 0);
        // Runs on every way out, including a failed check that returns early. It is declared after
        // the server and so wakes it before the server's destructor runs.
        auto thaw = qScopeGuard([&] { ::kill(cups.pid(), SIGCONT); });

        // The timer should fire about every 10 ms while the event loop is free, and the longest
        // gap between two beats shows how long it was held. Waiting for the tool on this thread
        // would give a gap near 1500 ms, far over the 100 ms allowed below.
        QElapsedTimer sinceLastBeat;
        qint64 longestGap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(10);
        QObject::connect(&heartbeat, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceLastBeat.restart()); });
        sinceLastBeat.start();
        heartbeat.start();
        model->perform(Fix::resumeQueue("Office"), QStringLiteral("0/fix"));
        QTRY_COMPARE(model->fixRunning(), QStringLiteral("0/fix"));
        // Given 15 seconds because the tool's own limit has to run out first, and the usual five
        // of QTRY_VERIFY could be tight on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(model->fixRunning().isEmpty(), 15000);
        heartbeat.stop();

        QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
        QVERIFY(model->diagnosis() && model->diagnosis()->blocking());
        QCOMPARE(model->diagnosis()->blocking()->id, std::string("fix-failed"));
        QCOMPARE(model->diagnosis()->blocking()->evidence,
                 std::vector<std::string>{"the print service didn't answer"});
    }

    // While a fix runs, no button starts another, nor the same one again.
    void aRunningFixKeepsEveryOtherFixWaiting() {
        // Shared with the lambda, which the model keeps inside its services. Each call would
        // return the same future, so the fix stays running until the test finishes the promise.
        auto started = std::make_shared<int>(0);
        auto running = std::make_shared<QPromise<Fixes::Outcome>>();
        running->start();
        Services services = fake.services();
        services.apply = [started, running](const Fix&) {
            ++*started;
            return running->future();
        };
        model = std::make_unique<DiagnosisModel>(services);
        checkWith(example("paused-queue"));

        model->press(0, ScreenAction::Kind::Fix);
        QTRY_COMPARE(model->fixRunning(), QStringLiteral("0/fix"));
        // Three ways to start a fix: the same button, the test page and a direct perform(). None
        // may reach the runner or be kept for later, which is why the count is still 1 after the
        // promise has finished.
        model->press(0, ScreenAction::Kind::Fix);
        model->printTestPage();
        model->perform(Fix::makeDefault("Office", "Office"));
        // Nor does anything start a check: "Check again", "That worked",
        // "It's already on".
        model->check();
        model->recheck();
        model->sayItIsOn();
        // A start would show only after the event loop has run, so the counts are read after a
        // wait.
        QTest::qWait(50);
        QCOMPARE(*started, 1);
        QVERIFY(!model->lastAction());
        QCOMPARE(fake.checksStarted(), 1u);
        QVERIFY(!model->checking());

        // Once the fix ends, its success does what it normally does: the message appears and the
        // second check starts.
        running->addResult(Fixes::Outcome::success("Printing has started again."));
        running->finish();
        QTRY_VERIFY(model->fixRunning().isEmpty());
        QCOMPARE(model->lastAction(), std::optional<std::string>("Printing has started again."));
        QVERIFY(model->checking());
        QCOMPARE(fake.checksStarted(), 2u);
        QCOMPARE(*started, 1);
    }

    // Every fix that changes the set-up waits for the user's word.
    void aFixThatChangesTheSetUpWaitsForItsConfirmation_data() {
        QTest::addColumn<QString>("recording");
        for (const char* name : {"paused-queue", "driver-failed", "set-up-printer",
                                 "duplicate-listing", "usb-printer-taken"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aFixThatChangesTheSetUpWaitsForItsConfirmation() {
        QFETCH(QString, recording);
        checkWith(example(recording.toStdString()));
        // Kept in one variable so that the iterators below belong to the same list. The distance
        // from its beginning is the finding's number, which press() takes.
        const auto all = model->diagnosis()->all();
        // A fix with a reassurance text is one that has to be asked about, and the same text is
        // what the question shows.
        auto asking = std::find_if(all.begin(), all.end(),
                                   [](const Finding& f) { return f.fix && f.fix->reassurance(); });
        QVERIFY(asking != all.end());
        model->press(int(asking - all.begin()), ScreenAction::Kind::Fix);
        QCOMPARE(model->pendingDestructiveFix(), asking->fix);
        QCOMPARE(model->confirmMessage(), QString::fromStdString(*asking->fix->reassurance()));
        // A fix starts a little after the press, so an empty list right away would prove nothing.
        QTest::qWait(20);
        QVERIFY(fake.applied.empty());
        model->confirm();
        QTRY_COMPARE(fake.applied, std::vector<Fix>{*asking->fix});
    }

    // What a fix replaced is offered back beside its message, until the next
    // fix; data shows on one line.
    void aFixThatReplacedSomethingOffersItBack() {
        checkWith(example("paper-jam"));
        const Fix back = Fix::restoreAddress("Office", "ipp://192.0.2.99/ipp/print");
        // The second argument is the fix that undoes this one. The line break in the text has to
        // reach the screen as the replacement character U+FFFD.
        fake.outcome = Fixes::Outcome::success("Your printing goes to Lobby\nprinter now.", back);
        perform(Fix::useAddress("Office", "dnssd://Lobby._ipp._tcp.local/"));
        QTRY_VERIFY(model->checking());
        QCOMPARE(model->actionMessage(),
                 QStringLiteral("Your printing goes to Lobby\ufffdprinter now."));
        QCOMPARE(model->putBackLabel(), QStringLiteral("Put the old address back"));
        fake.finishCheck(1, example("paper-jam"));
        QTRY_VERIFY(!model->checking());
        QCOMPARE(model->putBackLabel(), QStringLiteral("Put the old address back"));

        fake.outcome = Fixes::Outcome::success("It's back at its old address.");
        // Sends the kept fix to the runner like any other. Its own outcome carries nothing to put
        // back, so the offer disappears.
        model->putBack();
        QTRY_COMPARE(fake.applied.size(), 2u);
        QVERIFY(fake.applied[1] == back);
        QTRY_VERIFY(model->putBackLabel().isEmpty());
        QCOMPARE(model->actionMessage(), QStringLiteral("It's back at its old address."));
    }

    // Collection that gives no world, on its thread or because that thread
    // could not start, ends the check with a plain account of it.
    void aCheckThatCannotLookSaysSo_data() {
        QTest::addColumn<bool>("onItsThread");
        QTest::newRow("collection found no world") << true;
        QTest::newRow("its thread could not start") << false;
    }
    void aCheckThatCannotLookSaysSo() {
        QFETCH(bool, onItsThread);
        const std::system_error noThread(
            std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
        Services services = fake.services();
        // Replaces only the collection and leaves the other fake services in place. Both ways give
        // the same reason, so the same screen is expected from a future that is ready at once and
        // from one finished later on another thread.
        services.collect = [onItsThread, reason = std::string(noThread.what())] {
            Services::Collected none{Probe::Uncollected{reason}};
            if (!onItsThread)
                return QtFuture::makeReadyFuture(none);
            auto promise = std::make_shared<QPromise<Services::Collected>>();
            promise->start();
            auto future = promise->future();
            // The detached thread holds its own share of the promise and a copy of the result, so
            // it needs nothing from the call that started it.
            std::thread([promise, none] {
                promise->addResult(none);
                promise->finish();
            }).detach();
            return future;
        };
        model = std::make_unique<DiagnosisModel>(services);
        model->check();
        QTRY_VERIFY(!model->checking());
        const auto* shown = model->diagnosis();
        QVERIFY(shown && shown->blocking());
        QCOMPARE(shown->status().headline, std::string("I couldn't look at this computer."));
        QVERIFY(!shown->status().canPrint);
        QCOMPARE(shown->blocking()->evidence, std::vector<std::string>{noThread.what()});
        QVERIFY(shown->blocking()->fix == Fix::lookAgain());
        QVERIFY(shown->others().empty());
    }

    void aDestructiveFixWaitsForItsConfirmation() {
        checkWith(example("paused-queue"));
        const auto all = model->diagnosis()->all();
        auto stuck = std::find_if(all.begin(), all.end(), [](const Finding& f) {
            return f.fix && f.fix->is<Fix::CancelJobs>();
        });
        QVERIFY(stuck != all.end());
        model->press(int(stuck - all.begin()), ScreenAction::Kind::Fix);
        QCOMPARE(model->pendingDestructiveFix(), stuck->fix);
        QVERIFY(model->confirming());
        QTest::qWait(20);
        QVERIFY(fake.applied.empty());

        // Saying no only closes the question: the fix is not run, and the same button can ask
        // again afterwards.
        model->dismissConfirmation();
        QVERIFY(!model->pendingDestructiveFix());
        QTest::qWait(20);
        QVERIFY(fake.applied.empty());

        model->press(int(stuck - all.begin()), ScreenAction::Kind::Fix);
        model->confirm();
        // The whole list is compared, so this also shows that the dismissed press did not run
        // later: exactly one fix was applied.
        QTRY_COMPARE(fake.applied, std::vector<Fix>{*stuck->fix});
        QVERIFY(!model->pendingDestructiveFix());
    }

    void itsAlreadyOnIsRememberedAndChecks() {
        checkWith(example("other-wifi"));
        model->sayItIsOn();
        QVERIFY(model->userSaysItIsOn());
        // The first check was the one in checkWith, so a count of 2 means that the answer itself
        // started another.
        QTRY_COMPARE(fake.checksStarted(), 2u);
    }

    void theStuckFlowOpensWhereAskedAndItsRecheckClosesIt() {
        checkWith(example("paper-jam"));
        model->openStuck(true);
        QVERIFY(model->showingStuck());
        QVERIFY(model->stuckStartsAtHelpers());
        // Called while the flow is already open: it stays open, and only the place where it starts
        // changes.
        model->openStuck(false);
        QVERIFY(!model->stuckStartsAtHelpers());
        // Closes the flow at once, while the check it asks for may start a little later, hence the
        // plain comparison for one and the wait for the other.
        model->recheck();
        QVERIFY(!model->showingStuck());
        QTRY_COMPARE(fake.checksStarted(), 2u);
    }
};

// Provides an application with an event loop but no display, which the waits, timers and futures
// above need. The .moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DiagnosisModelTests)
#include "DiagnosisModelTests.moc"
