// The real window, made as the program makes it over recordings, as a screen
// reader, the keyboard and a large font meet it.
#include "cli/RecordingFile.h"
#include "tests/support/PlatformWords.h"
#include "window/TonerwiseApp.h"
#include "window/stuck/StuckFlow.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

using namespace tonerwise;

namespace {

struct Shown {
    TonerwiseApp::Composition composition;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    DiagnosisModel& model() const { return *composition.model; }
    // As closing the window does: the scene graph lets go of its textures
    // only for a window that is hidden before it goes.
    ~Shown() {
        if (window)
            window->hide();
    }
};

QString source(const QString& path) {
    return QStringLiteral(TONERWISE_SOURCE_DIR "/") + path;
}

// The states a user meets: a recording, and what they did after the check.
void states() {
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("then");
    // Every recording of examples/, then what a user does after a check.
    std::vector<std::filesystem::path> examples;
    for (const auto& entry :
         std::filesystem::directory_iterator(source("examples").toStdString())) {
        if (entry.path().extension() == ".json")
            examples.push_back(entry.path());
    }
    std::sort(examples.begin(), examples.end());
    for (const auto& example : examples)
        QTest::newRow(example.stem().c_str())
            << QStringLiteral("examples/%1").arg(example.filename().c_str()) << "";
    QTest::newRow("evidence open") << "examples/duplicate-listing.json"
                                   << "evidence";
    QTest::newRow("failed fix") << "examples/paused-queue.json"
                                << "fail";
    QTest::newRow("refused fix") << "examples/paused-queue.json"
                                 << "refuse";
    QTest::newRow("dialog open") << "window/tests/screenshots/duplicate-listing-kept-default.json"
                                 << "confirm";
    QTest::newRow("a thing to try") << "examples/paper-jam.json"
                                    << "stuck";
    QTest::newRow("the assistants") << "examples/all-fine.json"
                                    << "stuck at helpers";
    QTest::newRow("a conversation that failed") << "examples/all-fine.json"
                                                << "stuck online";
}

std::unique_ptr<Shown> show(const QString& recording, const QString& then,
                            QSize size = {640, 800}) {
    auto world = RecordingFile::read(source(recording).toStdString());
    if (!std::holds_alternative<PrinterWorld>(world))
        return nullptr;
    auto services = ReplayServices::make(std::move(std::get<PrinterWorld>(world)));
    if (then == "fail")
        services.apply = [](const Fix&) { return Fixes::Outcome::failed("cupsenable: no answer"); };
    if (then == "refuse")
        services.apply = [](const Fix&) { return Fixes::Outcome::notPermitted(); };
    auto shown = std::make_unique<Shown>();
    shown->composition = TonerwiseApp::compose(std::move(services));
    shown->window =
        qobject_cast<QQuickWindow*>(TonerwiseApp::load(shown->engine, shown->composition));
    if (!shown->window)
        return nullptr;
    shown->window->resize(size);
    auto& model = shown->model();
    if (!QTest::qWaitFor([&] { return !model.checking(); }))
        return nullptr;
    const auto all = model.diagnosis()->all();
    if (then == "evidence")
        model.setShowingEvidence(true);
    if (then.startsWith("stuck"))
        model.openStuck(then != "stuck");
    if (then == "stuck online") {
        QTest::qWait(50);
        auto* flow = shown->window->findChild<StuckFlow*>();
        if (!flow)
            return nullptr;
        flow->chooseCloud();
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (then == "confirm" && all[i].fix && all[i].fix->is<Fix::DeleteQueue>())
            model.press(int(i), QStringLiteral("fix"));
        if ((then == "fail" || then == "refuse") && i == 0)
            model.press(0, QStringLiteral("fix"));
    }
    QTest::qWait(100);
    if (!QTest::qWaitForWindowExposed(shown->window))
        return nullptr;
    return shown;
}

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
    everyItem(window->contentItem(), found);
    return found;
}

bool inPopupLayer(QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

bool isControl(QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField") ||
           item->inherits("QQuickTextArea");
}

// Every control on screen (or in the open dialog), in reading order: top to
// bottom, then left to right.
std::vector<QQuickItem*> controls(QQuickWindow* window, bool dialogOpen) {
    std::vector<QQuickItem*> found;
    for (auto* item : visibleItems(window)) {
        if (isControl(item) && item->isEnabled() && inPopupLayer(item) == dialogOpen)
            found.push_back(item);
    }
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        auto pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
        return pa.y() + 1 < pb.y() || (std::abs(pa.y() - pb.y()) <= 1 && pa.x() < pb.x());
    });
    return found;
}

QString accessibleName(QObject* object) {
    auto* interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(QAccessible::Name) : QString();
}

void walk(QAccessibleInterface* node, QStringList& names, QStringList& unnamed,
          QStringList& headings, int depth = 0) {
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
    for (int i = 0; i < node->childCount() && depth < 64; ++i) {
        if (auto* child = node->child(i))
            walk(child, names, unnamed, headings, depth + 1);
    }
}

} // namespace

class WindowTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

    void aScreenReaderFindsANameOnEveryControl_data() { states(); }
    void aScreenReaderFindsANameOnEveryControl() {
        QFETCH(QString, recording);
        QFETCH(QString, then);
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

    void tabReachesEveryControlInReadingOrder_data() { states(); }
    void tabReachesEveryControlInReadingOrder() {
        QFETCH(QString, recording);
        QFETCH(QString, then);
        auto shown = show(recording, then);
        QVERIFY(shown);
        const bool dialog = then == "confirm";
        auto expected = controls(shown->window, dialog);
        QVERIFY(expected.size() >= (dialog ? 2u : 4u));

        std::vector<QQuickItem*> reached;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QTest::keyClick(shown->window, Qt::Key_Tab);
            reached.push_back(shown->window->activeFocusItem());
        }
        // Wherever it starts, it goes round in reading order.
        auto first = std::find(expected.begin(), expected.end(), reached.front());
        QVERIFY2(first != expected.end(),
                 reached.front() ? reached.front()->metaObject()->className() : "nothing");
        std::rotate(expected.begin(), first, expected.end());
        QStringList want, got;
        for (auto* item : expected)
            want << accessibleName(item);
        for (auto* item : reached)
            got << accessibleName(item);
        QCOMPARE(got, want);
    }

    void spaceAndReturnPressTheFocusedButton() {
        auto shown = show("examples/paper-jam.json", "");
        QVERIFY(shown);
        for (auto* item : controls(shown->window, false)) {
            if (accessibleName(item) == "Show me what I checked")
                item->forceActiveFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(shown->window, Qt::Key_Space);
        QTRY_VERIFY(shown->model().showingEvidence());
        QTest::keyClick(shown->window, Qt::Key_Return);
        QTRY_VERIFY(!shown->model().showingEvidence());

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
        auto shown = show("examples/paused-queue.json", "");
        QVERIFY(shown);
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
        press("Throw away the stuck page");
        QTRY_VERIFY(shown->model().confirming());
    }

    void atTwiceTheFontNothingIsCutAtTheSmallestSize_data() { states(); }
    void atTwiceTheFontNothingIsCutAtTheSmallestSize() {
        QFETCH(QString, recording);
        QFETCH(QString, then);
        const QFont normal = QGuiApplication::font();
        QFont large = normal;
        large.setPointSizeF(normal.pointSizeF() * 2);
        QGuiApplication::setFont(large);
        auto restore = qScopeGuard([&] { QGuiApplication::setFont(normal); });

        auto shown = show(recording, then, {560, 560});
        QVERIFY(shown);
        QCOMPARE(shown->window->width(), 560);
        auto* column = shown->window->findChild<QQuickItem*>(QStringLiteral("column"));
        QVERIFY(column);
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
            QVERIFY2(!item->property("truncated").toBool(), qPrintable(text));
            QVERIFY2(contentWidth <= item->width() + 1,
                     qPrintable(QStringLiteral("%1: %2 wide in %3")
                                    .arg(text)
                                    .arg(contentWidth)
                                    .arg(item->width())));
            QVERIFY2(contentHeight <= item->height() + 1, qPrintable(text));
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
        QVERIFY(texts >= 5);
    }
};

QTEST_MAIN(WindowTests)
#include "WindowTests.moc"
