// A recording's services: the world of the recording at every check, and
// fixes that answer for the print tools without starting them.
#include "FakeServices.h"
#include "desktop/Workspace.h"
#include "rules/Rules.h"
#include "window/Services.h"

#include <QTest>

using namespace tonerwise;

// QTest::addColumn and QFETCH store and read a column by its metatype.
Q_DECLARE_METATYPE(tonerwise::Fix)
Q_DECLARE_METATYPE(tonerwise::Fixes::Outcome)

class ReplayServicesTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Were a tool started, it would find no print service here.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        // The addresses land in opened, where the tests can look at them. The lambda captures
        // this, so cleanupTestCase puts an empty opener in its place before the test object goes.
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void cleanupTestCase() { Workspace::setOpener({}); }

    // Asks twice, because one check must not use the recording up. The future has to be finished
    // already: result() on an unfinished one would block the test instead of failing it.
    void everyCheckIsTheRecording() {
        auto world = testing::example("paused-queue");
        auto services = ReplayServices::make(world);
        for (int i = 0; i < 2; ++i) {
            auto future = services.collect();
            QVERIFY(future.isFinished());
            QCOMPARE(future.result(), Services::Collected(world));
        }
    }

    // Qt Test runs the function of the same name without _data once for each row added here, and
    // QFETCH picks the columns up by name.
    void toolFixesAnswerAsTheToolsWould_data() {
        QTest::addColumn<Fix>("fix");
        QTest::addColumn<Fixes::Outcome>("outcome");
        QTest::newRow("resume") << Fix::resumeQueue("Office")
                                << Fixes::Outcome::success("Printing has started again.");
        QTest::newRow("cancel") << Fix::cancelJobs("Office")
                                << Fixes::Outcome::success(
                                       "The stuck pages have been thrown away.");
        QTest::newRow("default") << Fix::makeDefault("Office", "Office Laser")
                                 << Fixes::Outcome::success(
                                        "Office Laser is now the one your printing goes to.");
        QTest::newRow("delete") << Fix::deleteQueue("Office_2", "Office Laser")
                                << Fixes::Outcome::success("The duplicate listing for Office "
                                                           "Laser is gone. Your printer is "
                                                           "untouched.");
        QTest::newRow("test page")
            << Fix::printTestPage("Office") << Fixes::Outcome::success("I've sent a test page.");
        // What the runner refuses before any tool, it refuses here too.
        QTest::newRow("test page, no queue")
            << Fix::printTestPage("")
            << Fixes::Outcome::failed("I couldn't work out which printer to send it to.");
    }
    void toolFixesAnswerAsTheToolsWould() {
        QFETCH(Fix, fix);
        QFETCH(Fixes::Outcome, outcome);
        // The world is empty, so these answers can't depend on finding the queue "Office" in it.
        QCOMPARE(ReplayServices::make({}).apply(fix).result(), outcome);
    }

    // The fixes that look at the print service before and between their tools
    // look at the recording instead, so they end as the tools' success, as
    // the others do.
    void fixesThatLookFirstReadTheRecording_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("message");
        // What the fix replaced, offered back: none when it replaced nothing.
        QTest::addColumn<QString>("putBack");
        QTest::newRow("releaseJobs") << "held-jobs"
                                     << "It's printing now."
                                     << "";
        QTest::newRow("setUpDriverless") << "driver-failed"
                                         << "It's set up again. I'll send your waiting pages now."
                                         << "Put the old software back";
        QTest::newRow("useAddress") << "printer-moved"
                                    << "Found it. Try printing again."
                                    << "Put the old address back";
        QTest::newRow("setUpPrinter") << "set-up-printer"
                                      << "It's set up. Try printing again."
                                      << "";
        QTest::newRow("useOtherPrinter")
            << "same-kind-printer"
            << "Your printing goes to Lobby printer now. I've kept the old address, 192.0.2.99, in "
               "case you want it back."
            << "Put the old address back";
    }
    // The row doesn't name its fix: the rules diagnose the recording, and the fix of the blocking
    // finding is applied. A row thus depends on the rules as well as on the replayed services.
    void fixesThatLookFirstReadTheRecording() {
        QFETCH(QString, recording);
        QFETCH(QString, message);
        QFETCH(QString, putBack);
        auto world = testing::example(recording.toStdString());
        auto diagnosis = Rules::diagnose(world);
        // Both are dereferenced below; QVERIFY leaves the function when either is missing.
        QVERIFY(diagnosis.blocking() && diagnosis.blocking()->fix);
        // The opener fills one list for the whole class, so what an earlier row or test left there
        // must go first.
        opened.clear();
        auto outcome = ReplayServices::make(world).apply(*diagnosis.blocking()->fix).result();
        // Null for an outcome of another kind, which the next line turns into a failed test rather
        // than a crash.
        const auto* success = outcome.as<Fixes::Outcome::Success>();
        QVERIFY(success);
        QCOMPARE(success->message, message.toStdString());
        // No fix to put back becomes an empty text, which matches the rows that give "" as
        // putBack.
        QCOMPARE(QString::fromStdString(success->putBack ? success->putBack->label() : ""),
                 putBack);
        QCOMPARE(opened, std::vector<std::string>{});
    }

    void pagesStillOpen() {
        opened.clear();
        auto outcome =
            ReplayServices::make({}).apply(Fix::findCartridges({}, "Brother LC3211")).result();
        QCOMPARE(outcome, Fixes::Outcome::success(""));
        // Checked before front(), which is undefined on an empty vector.
        QCOMPARE(opened.size(), 1u);
        // Only the start of the address is compared, so how the blank after Brother is encoded
        // stays open.
        QVERIFY(opened.front().starts_with("https://duckduckgo.com/?q=Brother"));
    }

  private:
    std::vector<std::string> opened;
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ReplayServicesTests)
#include "ReplayServicesTests.moc"
