// The real window, made as the program makes it over recordings, as a screen
// reader, the keyboard and a large font meet it.
#include "catalogue/Catalogue.h"
#include "desktop/Fixes.h"
#include "desktop/Workspace.h"
#include "recordings/RecordingFile.h"
#include "tests/support/PlatformWords.h"
#include "tests/support/TemporaryInfo.h"
#include "window/CatalogueTranslator.h"
#include "window/Renderer.h"
#include "window/TonerwiseApp.h"
#include "window/stuck/StuckFlow.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

using namespace tonerwise;

namespace {

// Members go in reverse order of declaration, so the engine, with what it loaded, is destroyed
// before the composition whose model it uses; swapping the two would leave QML bound to a model
// that is gone. The destructor's body runs before either. A Shown is held by unique_ptr because a
// QQmlApplicationEngine can be neither copied nor moved.
struct Shown {
    TonerwiseApp::Composition composition;
    QQmlApplicationEngine engine;
    // Null until show() has loaded the window, and still null when loading gives none. show() then
    // returns early and destroys this object, which is why the destructor checks before hiding.
    QQuickWindow* window = nullptr;
    DiagnosisModel& model() const { return *composition.model; }
    // As closing the window does: the scene graph lets go of its textures
    // only for a window that is hidden before it goes.
    ~Shown() {
        if (window)
            window->hide();
    }
};

// What a user did after the check, before the window is looked at.
enum class Then {
    nothing,
    openEvidence,
    // Leaves the recording's own apply service in place. The two presses after it have show() put
    // a service with a fixed outcome there instead.
    pressAFixThatWorks,
    pressAFixThatFails,
    pressAFixThisAccountMayNotMake,
    // Goes as far as the open question and no further: show() neither confirms nor cancels it.
    pressAFixThatAsksFirst,
    openStillStuck,
    askAQuestion,
    askOnlineAndFail,
    copySupportRequest,
};

// Paths in the rows are relative to the source tree, so the tests find their recordings whatever
// directory they are started in.
QString source(const QString& path) {
    return QStringLiteral(TONERWISE_SOURCE_DIR "/") + path;
}

// The states a user meets: a recording, and what they did after the check.
void states() {
    // Shared by the three tests whose data function calls states(), so a row added here runs in
    // each of them. The column names and types must match what those tests fetch with QFETCH.
    QTest::addColumn<QString>("recording");
    QTest::addColumn<Then>("then");
    // Every recording of examples/, then what a user does after a check.
    std::vector<std::filesystem::path> examples;
    // The folder is read when the test runs, so a new recording in examples/ is tested without a
    // change here. This form of directory_iterator throws when the folder is missing, so the rows
    // cannot quietly come out empty for that reason.
    for (const auto& entry :
         std::filesystem::directory_iterator(source("examples").toStdString())) {
        if (entry.path().extension() == ".json")
            examples.push_back(entry.path());
    }
    // A directory is listed in no promised order; sorting gives the rows the same order on every
    // computer.
    std::sort(examples.begin(), examples.end());
    // The row is named after the file without its extension: paper-jam.json gives the row
    // "paper-jam" with the recording "examples/paper-jam.json".
    for (const auto& example : examples)
        QTest::newRow(example.stem().c_str())
            << QStringLiteral("examples/%1").arg(example.filename().c_str()) << Then::nothing;
    QTest::newRow("evidence open") << "examples/duplicate-listing.json" << Then::openEvidence;
    QTest::newRow("failed fix") << "examples/paused-queue.json" << Then::pressAFixThatFails;
    QTest::newRow("refused fix") << "examples/paused-queue.json"
                                 << Then::pressAFixThisAccountMayNotMake;
    QTest::newRow("dialog open") << "window/tests/screenshots/duplicate-listing-kept-default.json"
                                 << Then::pressAFixThatAsksFirst;
    // Here the fix that asks first is an installation rather than a removed queue. One value of
    // Then serves both, as show() looks for either kind.
    QTest::newRow("installing, its dialog open")
        << "examples/names-not-found.json" << Then::pressAFixThatAsksFirst;
    QTest::newRow("a thing to try") << "examples/paper-jam.json" << Then::openStillStuck;
    QTest::newRow("the assistants") << "examples/all-fine.json" << Then::askAQuestion;
    QTest::newRow("a conversation that failed")
        << "examples/all-fine.json" << Then::askOnlineAndFail;
    QTest::newRow("the support request copied")
        << "examples/all-fine.json" << Then::copySupportRequest;
}

// The item of that name once it shows, laid out.
QQuickItem* shownItem(QQuickWindow* window, const char* name) {
    // findChild goes by objectName through all descendants and gives null when there is none. An
    // item can be visible before it has been laid out, so a height above zero is asked for too.
    auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(name));
    return item && item->isVisible() && item->height() > 0 ? item : nullptr;
}

// Declared early because show() waits for a message by its text, while the body needs
// visibleItems(), which comes further down.
QQuickItem* showing(QQuickWindow* window, const QString& text);

// Brings the window to the state a row asks for: read the recording, swap services, compose, load,
// wait for the check, act, wait for the layout. A step that fails gives null rather than a
// QVERIFY, which can only return from a function without a result; so callers must check with
// QVERIFY(shown) before anything else.
std::unique_ptr<Shown> show(const QString& recording, Then then, QSize size = {640, 800}) {
    auto world = RecordingFile::read(source(recording).toStdString());
    if (!std::holds_alternative<PrinterWorld>(world))
        return nullptr;
    // The services must be changed between here and compose(), which takes them over by move; a
    // replacement made later would not reach the model.
    auto services = ReplayServices::make(std::move(std::get<PrinterWorld>(world)));
    if (then == Then::pressAFixThatFails)
        services.apply = [](const Fix&) {
            // The future is finished when it is handed over, so the outcome needs no waiting. The
            // text comes back on screen: the row for a failed fix expects "That didn't work:
            // cupsenable: no answer".
            return QtFuture::makeReadyFuture(Fixes::Outcome::failed("cupsenable: no answer"));
        };
    if (then == Then::pressAFixThisAccountMayNotMake)
        services.apply = [](const Fix&) {
            return QtFuture::makeReadyFuture(Fixes::Outcome::notPermitted());
        };
    auto shown = std::make_unique<Shown>();
    // No mail program: the support request is copied, and nothing is opened.
    shown->composition =
        TonerwiseApp::compose(std::move(services), []() -> QCoro::Task<bool> { co_return false; });
    // The cast gives null both when nothing was loaded and when the root is not a window, so one
    // check covers the two.
    shown->window =
        qobject_cast<QQuickWindow*>(TonerwiseApp::load(shown->engine, shown->composition));
    if (!shown->window)
        return nullptr;
    // Sized before the user's action, so that what scrolls into view does so at the size under
    // test.
    shown->window->resize(size);
    auto& model = shown->model();
    // qWaitFor runs the event loop while it waits and gives up after its time limit. The steps
    // below read the diagnosis, so they must not start while the check is still going.
    if (!QTest::qWaitFor([&] { return !model.checking(); }))
        return nullptr;
    // A service set up on this computer that is not there: the online
    // assistant is offered, and its first answer fails at once.
    static std::optional<tonerwise::testing::TemporaryInfo> info;
    // The object is static so that what askOnlineAndFail sets up is still there after this
    // function returns, while the test looks at the window. Clearing it here keeps one row's
    // service from reaching the next row.
    info.reset();
    // Looked up afresh at each use, since there is a StuckFlow to find only some time after
    // openStuck(). Each branch waits for it before calling anything on it.
    auto flow = [&] { return shown->window->findChild<StuckFlow*>(); };
    switch (then) {
    case Then::nothing:
        break;
    case Then::openEvidence:
        model.setShowingEvidence(true);
        break;
    case Then::pressAFixThatWorks:
    case Then::pressAFixThatFails:
    case Then::pressAFixThisAccountMayNotMake:
        // The press goes to the first entry of the diagnosis, so a recording used with these three
        // values needs a fix on that entry.
        model.press(0, ScreenAction::Kind::Fix);
        // What came of it shows: under the button, or as the message of a
        // fix that worked.
        if (!QTest::qWaitFor([&] {
                // The result can show in either of two places, and whichever comes first ends the
                // wait. An empty message is ruled out before the search, because showing() would
                // otherwise match a text item that happens to be empty.
                return shownItem(shown->window, "fixResult") ||
                       (!model.actionMessage().isEmpty() &&
                        showing(shown->window, model.actionMessage()));
            }))
            return nullptr;
        break;
    case Then::pressAFixThatAsksFirst: {
        const auto all = model.diagnosis()->all();
        // Goes through the whole diagnosis, since the fix that asks first need not be on the first
        // entry. The index counts entries of all(), the same numbering press() takes above.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].fix &&
                (all[i].fix->is<Fix::DeleteQueue>() || all[i].fix->installsSoftware()))
                model.press(int(i), ScreenAction::Kind::Fix);
        // Checked without waiting: the question must be open by the time press() returns. A
        // recording with no such fix also ends here, with null, instead of giving a test a window
        // without a dialog.
        if (!model.confirming())
            return nullptr;
        break;
    }
    case Then::openStillStuck:
    case Then::askAQuestion:
        // The argument says whether to start at the helpers: true for askAQuestion, false for
        // openStillStuck.
        model.openStuck(then == Then::askAQuestion);
        if (!QTest::qWaitFor([&] { return flow(); }))
            return nullptr;
        break;
    case Then::askOnlineAndFail:
        // Put in place before the panel opens, so that the online assistant is already there to be
        // chosen.
        info.emplace(nlohmann::json{{"TonerwiseHelperURL", "http://localhost:9/"}});
        model.openStuck(true);
        if (!QTest::qWaitFor([&] { return flow(); }))
            return nullptr;
        flow()->chooseCloud();
        // A problem text that is no longer empty is the sign that the question has failed; until
        // then the conversation is still under way.
        if (!QTest::qWaitFor([&] { return !flow()->conversations()->problem().isEmpty(); }))
            return nullptr;
        break;
    case Then::copySupportRequest:
        model.openStuck(true);
        if (!QTest::qWaitFor([&] { return flow(); }))
            return nullptr;
        flow()->copySupport();
        if (!QTest::qWaitFor([&] { return shownItem(shown->window, "supportStatus"); }))
            return nullptr;
        break;
    }
    // Shown, and laid out as it now is.
    if (!QTest::qWaitForWindowExposed(shown->window) || !QQuickTest::qWaitForPolish(shown->window))
        return nullptr;
    return shown;
}

// Depth first, each parent before its children. A hidden item is passed over with everything below
// it, as Qt Quick shows nothing inside a hidden parent. Results are added to the end of found,
// which is not cleared.
void everyItem(QQuickItem* item, std::vector<QQuickItem*>& found) {
    for (auto* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        found.push_back(child);
        everyItem(child, found);
    }
}
std::vector<QQuickItem*> visibleItems(QQuickWindow* window) {
    std::vector<QQuickItem*> found;
    // Open dialogs are found as well, since Qt Quick Controls puts popups in an overlay under the
    // content item. The content item itself is not in the list.
    everyItem(window->contentItem(), found);
    return found;
}

// Climbs from the item itself to the root. The class is asked for by name because QQuickPopupItem
// is a private Qt class without a public header.
bool inPopupLayer(QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// A text edit counts only when Tab stops at it, which takes in selectable text such as the support
// status and leaves out edits the keyboard passes by. Fields, areas and buttons count whatever
// their Tab setting, so one that Tab wrongly misses still shows up as expected.
bool isControl(QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField") ||
           item->inherits("QQuickTextArea") ||
           (item->inherits("QQuickTextEdit") && item->activeFocusOnTab());
}

// Where `item` is in the window.
QRectF inWindow(QQuickItem* item) {
    // The result is in the window's own coordinates, so a top of 0 or more and a bottom up to the
    // window's height mean the item is in view from top to bottom.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The visible text item showing exactly `text`; null when there is none.
QQuickItem* showing(QQuickWindow* window, const QString& text) {
    for (auto* item : visibleItems(window)) {
        // Buttons have a text property too; asking for the text classes finds the item that draws
        // the words, whose place and size are what the tests measure.
        if ((item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) &&
            item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

// The application font at twice its size while it lives, when `large`.
struct Font {
    // Taken before the constructor's body changes anything, and put back by the destructor so the
    // next row starts from the usual size: 10 points become 20, then 10 again. Tests declare a
    // Font before calling show(), so the window is made with it and is gone before the font
    // changes back.
    QFont normal = QGuiApplication::font();
    explicit Font(bool large) {
        QFont font = normal;
        if (large)
            font.setPointSizeF(normal.pointSizeF() * 2);
        QGuiApplication::setFont(font);
    }
    ~Font() { QGuiApplication::setFont(normal); }
};

// Long enough that some controls start below the fold of the usual 640 by 800 window; the test of
// Tab and scrolling checks this before relying on it.
constexpr const char* fourFindings = "window/tests/screenshots/four-findings.json";

// What a user presses, in the order a row gives them.
enum class Press { evidence, stillStuck, askAQuestion, skip, copy, send, online };

// The window's scrolling area.
QQuickItem* flickable(QQuickWindow* window) {
    // Parents come before children in the list, so an outer scrolling area is found before one
    // nested inside it.
    for (auto* item : visibleItems(window)) {
        if (item->inherits("QQuickFlickable"))
            return item;
    }
    return nullptr;
}

// Every control on screen (or in the open dialog), in reading order: top to
// bottom, then left to right.
std::vector<QQuickItem*> controls(QQuickWindow* window, bool dialogOpen) {
    std::vector<QQuickItem*> found;
    for (auto* item : visibleItems(window)) {
        // Disabled controls are left out because Tab skips them. The last condition keeps to one
        // side: with dialogOpen only what is in a popup, otherwise only what is not, as an open
        // dialog keeps Tab to itself.
        if (isControl(item) && item->isEnabled() && inPopupLayer(item) == dialogOpen)
            found.push_back(item);
    }
    // Tops no more than one pixel apart count as the same row, so small differences in alignment
    // do not upset the order. Items at y 100 and 100.6 are ordered by x; items at 100 and 102 by
    // y.
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        auto pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
        return pa.y() + 1 < pb.y() || (std::abs(pa.y() - pb.y()) <= 1 && pa.x() < pb.x());
    });
    return found;
}

QString accessibleName(QObject* object) {
    auto* interface = QAccessible::queryAccessibleInterface(object);
    // An object without an accessible interface gives an empty name, which the tests then report
    // just like a control nobody named.
    return interface ? interface->text(QAccessible::Name) : QString();
}

// Visits a node, then its children, adding to the three lists: all names, the headings, and a
// "class (role number)" entry for each node that should have a name and has none.
void walk(QAccessibleInterface* node, QStringList& names, QStringList& unnamed,
          QStringList& headings, int depth = 0) {
    // Only roles a screen reader reads out or acts on must have a name. Panes and other containers
    // may go without and are not reported.
    static const std::vector<QAccessible::Role> named{
        QAccessible::Button,     QAccessible::PushButton,  QAccessible::Link,
        QAccessible::StaticText, QAccessible::Heading,     QAccessible::Graphic,
        QAccessible::Dialog,     QAccessible::EditableText};
    auto name = node->text(QAccessible::Name);
    names << name;
    if (node->role() == QAccessible::Heading)
        headings << name;
    if (std::find(named.begin(), named.end(), node->role()) != named.end() && name.isEmpty())
        unnamed << QStringLiteral("%1 (role %2)")
                       .arg(node->object() ? node->object()->metaObject()->className() : "?")
                       .arg(int(node->role()));
    // A child may be null and is skipped. The limit of 64 levels ends the recursion should the
    // tree ever lead back into itself.
    for (int i = 0; i < node->childCount() && depth < 64; ++i) {
        if (auto* child = node->child(i))
            walk(child, names, unnamed, headings, depth + 1);
    }
}

} // namespace

// Lets these types be columns of test data. The macro has to stand outside any namespace, so it
// comes after the unnamed one closes.
Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(Then)

class WindowTests : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the first test. The style has to be chosen before any QML
    // using Qt Quick Controls is loaded, and a fixed one keeps sizes and class names from
    // following the desktop.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

    void aScreenReaderFindsANameOnEveryControl_data() { states(); }
    void aScreenReaderFindsANameOnEveryControl() {
        QFETCH(QString, recording);
        QFETCH(Then, then);
        auto shown = show(recording, then);
        QVERIFY(shown);
        QStringList names, unnamed, headings;
        walk(QAccessible::queryAccessibleInterface(shown->window), names, unnamed, headings);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        // Everything it reads out names this computer's platform only.
        for (const auto& name : names)
            QVERIFY2(tonerwise::testing::otherPlatformWords(name.toStdString()).empty(),
                     qPrintable(name));
        // Every control the keyboard reaches is in the tree, by its name.
        for (bool dialog : {false, true}) {
            // The pass for the dialog finds nothing while no popup is open, so the same loop
            // serves rows with and without one.
            for (auto* control : controls(shown->window, dialog)) {
                auto name = accessibleName(control);
                QVERIFY2(!name.isEmpty(), control->metaObject()->className());
                QVERIFY2(names.contains(name), qPrintable(name));
            }
        }
        QVERIFY(
            names.contains(QString::fromStdString(shown->model().diagnosis()->status().headline)));
        // The checking row is gone, not merely hidden.
        QVERIFY(!names.contains(QStringLiteral("Having a look at your printer…")));
    }

    // Started in German, the window reads out German: the headline, the
    // finding's fix button and the footer, all from the one catalogue.
    void aScreenReaderHearsTheUsersLanguage() {
        // Sets the language for this test alone. The destructor runs when the test is left, also
        // by a failed QVERIFY, and reloads the catalogue without the variable. Declared before the
        // window, it outlives it, so the language does not change under a window that still shows.
        struct InGerman {
            InGerman() { choose("de"); }
            ~InGerman() { choose(nullptr); }
            static void choose(const char* language) {
                if (language)
                    qputenv("LANGUAGE", language);
                else
                    qunsetenv("LANGUAGE");
                Catalogue::useUsersLanguage(TONERWISE_LOCALE_DIR);
            }
        } german;
        // Comes after the language is chosen and before the window is made, so its texts are
        // German from the moment it loads.
        CatalogueTranslator::install();
        auto shown = show("examples/paused-queue.json", Then::nothing);
        QVERIFY(shown);
        QStringList names, unnamed, headings;
        walk(QAccessible::queryAccessibleInterface(shown->window), names, unnamed, headings);
        for (const char* german : {"Etwas hält Ihren Druck auf.", "Das Drucken ist angehalten",
                                   "Wieder drucken", "Erneut prüfen", "Es druckt immer noch nicht",
                                   "Eine Frage stellen", "Zeigen, was ich geprüft habe"})
            QVERIFY2(names.contains(QString::fromUtf8(german)), german);
        // Looks for the English of texts expected above in German, so a text that appears in both
        // languages fails too.
        for (const char* english : {"Printing is paused", "Start printing again", "Check again"})
            QVERIFY2(!names.contains(QString::fromUtf8(english)), english);
    }

    void tabReachesEveryControlInReadingOrder_data() { states(); }
    void tabReachesEveryControlInReadingOrder() {
        QFETCH(QString, recording);
        QFETCH(Then, then);
        auto shown = show(recording, then);
        QVERIFY(shown);
        const bool dialog = then == Then::pressAFixThatAsksFirst;
        auto expected = controls(shown->window, dialog);
        // A smallest number of controls, so the test cannot pass by comparing two nearly empty
        // lists: two in a dialog, four in the window.
        QVERIFY(expected.size() >= (dialog ? 2u : 4u));

        std::vector<QQuickItem*> reached;
        // As many presses as there are controls make exactly one round. An extra stop on the way
        // would push a control out of the list and show up in the comparison.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QTest::keyClick(shown->window, Qt::Key_Tab);
            reached.push_back(shown->window->activeFocusItem());
        }
        // Wherever it starts, it goes round in reading order.
        auto first = std::find(expected.begin(), expected.end(), reached.front());
        QVERIFY2(first != expected.end(),
                 reached.front() ? reached.front()->metaObject()->className() : "nothing");
        // Where focus starts is left open; only the order counts. With A B C D expected and C
        // reached first, the list to match becomes C D A B.
        std::rotate(expected.begin(), first, expected.end());
        QStringList want, got;
        for (auto* item : expected)
            want << accessibleName(item);
        for (auto* item : reached)
            got << accessibleName(item);
        QCOMPARE(got, want);
    }

    void spaceAndReturnPressTheFocusedButton() {
        auto shown = show("examples/paper-jam.json", Then::nothing);
        QVERIFY(shown);
        for (auto* item : controls(shown->window, false)) {
            if (accessibleName(item) == "Show me what I checked")
                item->forceActiveFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(shown->window, Qt::Key_Space);
        QTRY_VERIFY(shown->model().showingEvidence());
        // Focus is not set again, so this also checks that it stays on the same button when the
        // panel opens.
        QTest::keyClick(shown->window, Qt::Key_Return);
        QTRY_VERIFY(!shown->model().showingEvidence());

        // The controls are gathered anew, because opening and closing the panel changes what is on
        // screen.
        for (auto* item : controls(shown->window, false)) {
            if (accessibleName(item) == "Ask a question")
                item->forceActiveFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(shown->window, Qt::Key_Return);
        QTRY_VERIFY(shown->model().showingStuck());
        QVERIFY(shown->model().stuckStartsAtHelpers());
    }

    // How a screen reader presses a button: its accessible press action.
    void theAccessiblePressActionPresses() {
        auto shown = show("examples/paused-queue.json", Then::nothing);
        QVERIFY(shown);
        // QVERIFY and QFAIL return from the function they stand in, which here is the lambda; that
        // is why it returns nothing and reports through them.
        auto press = [&](const QString& name) {
            for (auto* item : controls(shown->window, false)) {
                if (accessibleName(item) != name)
                    continue;
                auto* actions = QAccessible::queryAccessibleInterface(item)->actionInterface();
                QVERIFY(actions);
                actions->doAction(QAccessibleActionInterface::pressAction());
                return;
            }
            QFAIL(qPrintable("no " + name));
        };
        press("Show me what I checked");
        QTRY_VERIFY(shown->model().showingEvidence());
        // This fix asks first, so the press is seen in the open question and nothing is changed.
        press("Throw away the stuck page");
        QTRY_VERIFY(shown->model().confirming());
    }

    void tabKeepsTheFocusedControlInSight_data() {
        QTest::addColumn<bool>("large");
        QTest::newRow("the usual font") << false;
        QTest::newRow("twice the font") << true;
    }
    void tabKeepsTheFocusedControlInSight() {
        QFETCH(bool, large);
        Font font(large);
        auto shown = show(fourFindings, Then::nothing);
        QVERIFY(shown);
        auto* window = shown->window;
        auto all = controls(window, false);
        // Some start below the fold, or this proves nothing.
        QVERIFY(std::any_of(all.begin(), all.end(), [&](auto* item) {
            return inWindow(item).bottom() > window->height();
        }));
        // Round all of them, and on to the first again.
        for (std::size_t i = 0; i <= all.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            auto* focused = window->activeFocusItem();
            QVERIFY(focused);
            const auto where = inWindow(focused);
            QVERIFY2(where.top() >= 0 && where.bottom() <= window->height(),
                     qPrintable(QStringLiteral("%1 at %2 to %3 in %4")
                                    .arg(accessibleName(focused))
                                    .arg(where.top())
                                    .arg(where.bottom())
                                    .arg(window->height())));
        }
    }

    // A fix pressed at the top: what came of it shows, wherever it is.
    void afterAFixWhatCameOfItIsInSight_data() {
        QTest::addColumn<Then>("then");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("large");
        for (bool large : {false, true}) {
            const char* font = large ? ", twice the font" : "";
            QTest::addRow("worked%s", font)
                << Then::pressAFixThatWorks << "Printing has started again." << large;
            // The words after the colon are the ones show() gives its failing service, so this row
            // also checks that the reason reaches the user unchanged.
            QTest::addRow("failed%s", font)
                << Then::pressAFixThatFails << "That didn't work: cupsenable: no answer" << large;
            QTest::addRow("refused%s", font)
                << Then::pressAFixThisAccountMayNotMake
                << "I couldn't start printing again: this account isn't allowed to change "
                   "printer settings. Whoever set up this computer can."
                << large;
        }
    }
    void afterAFixWhatCameOfItIsInSight() {
        QFETCH(Then, then);
        QFETCH(QString, shows);
        QFETCH(bool, large);
        Font font(large);
        auto shown = show(fourFindings, then);
        QVERIFY(shown);
        QTRY_VERIFY(showing(shown->window, shows));
        // The view may still be scrolling, so this is tried again, finding the text anew each
        // time. The top is checked afterwards, which catches a view that scrolled too far.
        QTRY_VERIFY2(inWindow(showing(shown->window, shows)).bottom() <= shown->window->height(),
                     qPrintable(QString::number(inWindow(showing(shown->window, shows)).bottom())));
        QVERIFY(inWindow(showing(shown->window, shows)).top() >= 0);
    }

    // What a press opens or says is in sight: a panel that opens starts at
    // the top of the view (unless the content ends first, and then all of it
    // shows), a message shows whole, and where typed text goes shows with
    // the answer field.
    void whatAPressOpensIsInSight_data() {
        // The presses are carried out in order. What shows, and what also shows, are object names
        // rather than texts.
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("fromTop");
        QTest::addColumn<QString>("alsoShows"); // with it; empty: nothing else
        QTest::addColumn<bool>("large");
        for (bool large : {false, true}) {
            const char* font = large ? ", twice the font" : "";
            QTest::addRow("the evidence panel%s", font)
                << QList{Press::evidence} << "evidencePanel" << true << "" << large;
            QTest::addRow("the still-stuck panel%s", font)
                << QList{Press::stillStuck} << "stuckPanel" << true << "" << large;
            QTest::addRow("the still-stuck panel under the evidence%s", font)
                << QList{Press::evidence, Press::stillStuck} << "stuckPanel" << true << "" << large;
            QTest::addRow("the assistants, asked for%s", font)
                << QList{Press::askAQuestion} << "stuckPanel" << true << "" << large;
            QTest::addRow("the end of the list after skipping%s", font)
                << QList{Press::stillStuck, Press::skip} << "stuckPanel" << true << "" << large;
            QTest::addRow("copied instead%s", font) << QList{Press::askAQuestion, Press::copy}
                                                    << "supportStatus" << false << "" << large;
            QTest::addRow("sent for help%s", font) << QList{Press::askAQuestion, Press::send}
                                                   << "supportStatus" << false << "" << large;
            QTest::addRow("the answer field and where its text goes%s", font)
                << QList{Press::askAQuestion, Press::online} << "draft" << false
                << "conversationNote" << large;
        }
    }
    void whatAPressOpensIsInSight() {
        QFETCH(QList<Press>, presses);
        QFETCH(QString, shows);
        QFETCH(bool, fromTop);
        QFETCH(QString, alsoShows);
        QFETCH(bool, large);
        Font font(large);
        // The online assistant set up where nothing answers: its question fails at once.
        tonerwise::testing::TemporaryInfo info(
            nlohmann::json{{"TonerwiseHelperURL", "http://localhost:9/"}});
        auto shown = show(fourFindings, Then::nothing);
        QVERIFY(shown);
        auto* window = shown->window;
        auto& model = shown->model();
        auto flow = [&] { return window->findChild<StuckFlow*>(); };
        // The actions go straight to the model and the StuckFlow, not through clicks, so a button
        // below the fold does not have to be scrolled to first.
        for (auto press : presses) {
            switch (press) {
            case Press::evidence:
                model.setShowingEvidence(true);
                break;
            case Press::stillStuck:
            case Press::askAQuestion:
                model.openStuck(press == Press::askAQuestion);
                // The presses that may follow call flow() without a check, so it has to exist
                // before the loop goes on.
                QTRY_VERIFY(flow());
                break;
            case Press::skip:
                flow()->skip();
                break;
            case Press::copy:
                flow()->copySupport();
                break;
            case Press::send:
                flow()->sendSupport();
                break;
            case Press::online:
                // The online assistant is chosen only once the flow has come to this face, which
                // it may not have reached right after opening.
                QTRY_VERIFY(flow()->face() == StuckFlow::Face::Exhausted);
                flow()->chooseCloud();
                QTRY_VERIFY(!flow()->conversations()->thinking());
                break;
            }
        }
        auto* view = flickable(window);
        QVERIFY(view);
        auto named = [&](const QString& name) {
            auto* item = window->findChild<QQuickItem*>(name);
            return item && item->isVisible() ? item : nullptr;
        };
        // The functions below use the result of named() without checking it, so the item must be
        // there before they are called.
        QTRY_VERIFY(named(shows));
        // Once the view has stopped moving.
        auto where = [&] {
            auto area = inWindow(named(shows));
            if (!alsoShows.isEmpty())
                area = area.united(inWindow(named(alsoShows)));
            return area;
        };
        auto inSight = [&] {
            const auto area = where();
            // The furthest the view can scroll: content 1500 high in a view of 700 ends at 800,
            // and from 799 on it counts as at the end. Content shorter than the view gives a
            // negative end, so it is at the end from the start.
            const double end = view->property("contentHeight").toDouble() - view->height();
            const bool atEnd = view->property("contentY").toDouble() >= end - 1;
            // A panel passes when its top is within the first 16 pixels. If the content ends too
            // soon for that, it passes only when the view is at its end and the whole panel is in
            // the window.
            if (fromTop)
                return area.top() >= 0 &&
                       (area.top() <= 16 || (atEnd && area.bottom() <= window->height()));
            return area.top() >= 0 && area.bottom() <= window->height();
        };
        QTRY_VERIFY2(inSight(), qPrintable(QStringLiteral("%1 at %2 to %3 in %4")
                                               .arg(shows)
                                               .arg(where().top())
                                               .arg(where().bottom())
                                               .arg(window->height())));
        // And stays so.
        QTest::qWait(100);
        QVERIFY(inSight());
    }

    // Focus the code gives shows its ring as focus by Tab does.
    void focusGivenByTheCodeShowsItsRing_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<Then>("then");
        QTest::newRow("a thing to try") << "examples/paper-jam.json" << Then::openStillStuck;
        QTest::newRow("the assistants") << "examples/all-fine.json" << Then::askAQuestion;
        QTest::newRow("the dialog")
            << "window/tests/screenshots/duplicate-listing-kept-default.json"
            << Then::pressAFixThatAsksFirst;
    }
    void focusGivenByTheCodeShowsItsRing() {
        QFETCH(QString, recording);
        QFETCH(Then, then);
        auto shown = show(recording, then);
        QVERIFY(shown);
        QTRY_VERIFY(shown->window->activeFocusItem());
        auto* focused = shown->window->activeFocusItem();
        // Qt Quick Controls sets visualFocus only when focus came with a keyboard reason such as
        // Tab. Focus given in code without such a reason leaves it false, and an item without the
        // property also reads as false.
        QVERIFY2(focused->property("visualFocus").toBool(), qPrintable(accessibleName(focused)));
    }

    void theSupportStatusIsReachedByTabAndSelectable() {
        auto shown = show("examples/all-fine.json", Then::copySupportRequest);
        QVERIFY(shown);
        auto* status = shown->window->findChild<QQuickItem*>(QStringLiteral("supportStatus"));
        QVERIFY(status && status->isVisible());
        bool reached = false;
        // Bounded, so a status that Tab never reaches ends in a failure rather than an endless
        // loop.
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(shown->window, Qt::Key_Tab);
            reached = shown->window->activeFocusItem() == status;
        }
        QVERIFY(reached);
        // Shift and End select from the cursor to the end of the line, so some selected text
        // proves the keyboard alone can select it.
        QTest::keyClick(shown->window, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(!status->property("selectedText").toString().isEmpty());
        const auto where = inWindow(status);
        QVERIFY(where.top() >= 0 && where.bottom() <= shown->window->height());
    }

    // A page that did not open leaves its address to select or copy, the
    // button reached by Tab as every other.
    void anUnopenedPageLeavesItsAddressToCopy() {
        // Stands in for the desktop's way of opening pages: no browser starts, and false tells the
        // program that the page did not open.
        Workspace::setOpener([](const std::string&) { return false; });
        auto shown = show("examples/low-ink-brother.json", Then::nothing);
        QVERIFY(shown);
        auto& model = shown->model();
        // Relies on the recording: its first other finding must carry a fix that looks for
        // cartridges, as both the optional and the result of as() are used unchecked.
        const auto fix = *model.diagnosis()->others().front().fix;
        const auto address = Fixes::detail::searchAddress(fix.as<Fix::FindCartridges>()->query);
        model.perform(fix);
        QTRY_COMPARE(model.unopenedAddress(), QString::fromStdString(address));
        Workspace::setOpener({});
        // A known text first, so an address left on the clipboard by something else cannot make
        // the comparison below pass.
        QGuiApplication::clipboard()->setText("before");
        QQuickItem* message = nullptr;
        QTRY_VERIFY(
            (message = shown->window->findChild<QQuickItem*>(QStringLiteral("unopenedMessage"))));
        QCOMPARE(message->property("text").toString(),
                 "I couldn't open the page. Its address is here to copy: " +
                     QString::fromStdString(address));
        auto* copy = shown->window->findChild<QQuickItem*>(QStringLiteral("copyUnopened"));
        QVERIFY(copy && copy->isVisible());
        bool reached = false;
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(shown->window, Qt::Key_Tab);
            reached = shown->window->activeFocusItem() == copy;
        }
        QVERIFY(reached);
        QTest::keyClick(shown->window, Qt::Key_Space);
        QTRY_COMPARE(QGuiApplication::clipboard()->text().toStdString(), address);
        const auto where = inWindow(copy);
        QVERIFY(where.top() >= 0 && where.bottom() <= shown->window->height());
    }

    void softwareOpenGLIsToldApart_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Software Rasterizer" << true;
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        // A real graphics card whose driver mentions LLVM: looking for that word alone would take
        // it for software drawing.
        QTest::newRow("AMD, LLVM in its name")
            << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"
            << false;
        QTest::newRow("none") << "" << false;
    }
    void softwareOpenGLIsToldApart() {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(Renderer::isSoftwareOpenGL(renderer.toStdString()), software);
    }

    // Without a graphics card the window is drawn by Qt Quick's software
    // renderer, unless the user named one.
    void withoutARenderNodeTheSoftwareRendererDraws() {
        // With an error code given, a missing /dev/dri yields an empty listing instead of an
        // exception, and the test goes on as on a computer without a graphics card.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
            if (entry.path().filename().string().starts_with("renderD"))
                QSKIP("this computer has a render node");
        }
        // A known start for both halves. With a backend named in the environment, choose() must
        // leave OpenGL as it is; with the variable gone, making the window must end in the
        // software renderer.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        qputenv("QT_QUICK_BACKEND", "rhi");
        Renderer::choose();
        QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        qunsetenv("QT_QUICK_BACKEND");
        auto shown = show("examples/paper-jam.json", Then::nothing);
        QVERIFY(shown);
        // Asks the window itself what draws it, while the check above reads only the setting for
        // windows yet to be made.
        QCOMPARE(shown->window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    }

    void ctrlWClosesTheWindowWhileTheDialogIsOpen() {
        auto shown = show("window/tests/screenshots/duplicate-listing-kept-default.json",
                          Then::pressAFixThatAsksFirst);
        QVERIFY(shown);
        QVERIFY(shown->model().confirming());
        // A shortcut is delivered only in the active window, so the key would be lost if it were
        // sent earlier.
        QTRY_VERIFY(shown->window->isActive());
        QTest::keyClick(shown->window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!shown->window->isVisible());
    }

    void atTwiceTheFontNothingIsCutAtTheSmallestSize_data() { states(); }
    void atTwiceTheFontNothingIsCutAtTheSmallestSize() {
        QFETCH(QString, recording);
        QFETCH(Then, then);
        Font font(true);

        auto shown = show(recording, then, {560, 560});
        QVERIFY(shown);
        // Makes sure the window really took the small width; a larger minimum would widen it and
        // the checks below would prove less.
        QCOMPARE(shown->window->width(), 560);
        auto* column = shown->window->findChild<QQuickItem*>(QStringLiteral("column"));
        QVERIFY(column);
        // The column's edges are the limits for the texts in the page. The column must itself fit
        // in the window, or texts inside it could still be cut off.
        const double left = column->mapToScene({0, 0}).x();
        const double right = left + column->width();
        QVERIFY(right <= shown->window->width());

        int texts = 0;
        for (auto* item : visibleItems(shown->window)) {
            if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
                continue;
            const auto text = item->property("text").toString();
            if (text.isEmpty())
                continue;
            ++texts;
            const auto where = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const double contentWidth = item->property("contentWidth").toDouble();
            const double contentHeight = item->property("contentHeight").toDouble();
            // Set when a text was shortened with an ellipsis or a line limit. Text edits have no
            // such property and read as false; the size checks below cover them.
            QVERIFY2(!item->property("truncated").toBool(), qPrintable(text));
            // Compares the room the words need with the room the item has. One pixel of slack
            // allows for rounding.
            QVERIFY2(contentWidth <= item->width() + 1,
                     qPrintable(QStringLiteral("%1: %2 wide in %3")
                                    .arg(text)
                                    .arg(contentWidth)
                                    .arg(item->width())));
            QVERIFY2(contentHeight <= item->height() + 1, qPrintable(text));
            // A dialog does not lie in the column, so its texts are held to the window's edges
            // instead. Only left and right are checked, since the page may scroll up and down.
            if (inPopupLayer(item)) {
                QVERIFY2(where.left() >= 0 && where.right() <= shown->window->width(),
                         qPrintable(text));
            } else {
                QVERIFY2(where.left() >= left - 1 && where.right() <= right + 1,
                         qPrintable(QStringLiteral("%1: %2 to %3, column %4 to %5")
                                        .arg(text)
                                        .arg(where.left())
                                        .arg(where.right())
                                        .arg(left)
                                        .arg(right)));
            }
        }
        // Fewer texts than this would mean the loop had hardly anything to check.
        QVERIFY(texts >= 5);
    }
};

// Supplies main() with the Qt application object the window and fonts need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowTests)
#include "WindowTests.moc"
