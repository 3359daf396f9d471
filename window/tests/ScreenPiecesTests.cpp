// The screen's pieces that are pure functions: marker colours and fills, the
// texts that depend on what is shown, and which buttons a finding offers.
#include "window/MarkerColour.h"
#include "window/ScreenData.h"
#include "window/ScreenText.h"

#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QTest>

using namespace tonerwise;

Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<tonerwise::Fix>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(std::optional<tonerwise::Diagnosis>)
Q_DECLARE_METATYPE(tonerwise::Finding)
Q_DECLARE_METATYPE(tonerwise::Confidence)
Q_DECLARE_METATYPE(tonerwise::Glyph)

namespace {

// Takes components from 0 to 255 and scales them to 0 to 1, e.g. 0x88 = 136 gives 136 / 255 =
// 0.533. It returns an optional so that it fits the colour column directly.
std::optional<QColor> rgb(int red, int green, int blue) {
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0));
}

Finding withFixes(std::string id, std::optional<Fix> fix, std::optional<Fix> alsoFix = {}) {
    return {.id = std::move(id),
            .headline = "Something",
            .fix = std::move(fix),
            .alsoFix = std::move(alsoFix)};
}

// The name of a button's kind, as the table of buttons writes it.
QString kind(ScreenAction::Kind kind) {
    // Needs Kind to be known to the meta-object system. A value without a key gives a null
    // pointer, which fromLatin1 turns into an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<ScreenAction::Kind>().valueToKey(int(kind)));
}

Diagnosis withStatus(bool canPrint) {
    return Diagnosis(Status{.printerName = "Office", .canPrint = canPrint}, std::nullopt, {});
}

} // namespace

// All but one of the tests come in pairs: the function ending in _data adds the rows, and Qt Test
// calls its partner once for each row. A new case usually needs just a row.
class ScreenPiecesTests : public QObject {
    Q_OBJECT

  private slots:
    void markerColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QColor>>("colour");
        const auto orange = rgb(255, 0x88, 0);
        const auto grey = std::optional(QColor::fromRgbF(0.45f, 0.45f, 0.45f));
        const std::optional<QColor> secondary;

        QTest::newRow("#FF8800") << "#FF8800" << orange;
        QTest::newRow("FF8800") << "FF8800" << orange;
        // Three digits are each doubled: F, 8 and 0 become FF, 88 and 00, the same orange as
        // above.
        QTest::newRow("F80, doubled") << "F80" << orange;
        QTest::newRow("lower case") << "#ff8800" << orange;
        QTest::newRow("black is drawn grey") << "#000000" << grey;
        // 0x18 is 24, and 3 * 24 / 255 = 0.282, which is under 0.3, so grey takes its place.
        QTest::newRow("#181818, sum below 0.3") << "#181818" << grey;
        // 0x1A is 26, and 3 * 26 / 255 = 0.306, so the colour is kept. With the row above, this
        // pins the limit from both sides.
        QTest::newRow("#1A1A1A, sum just above") << "#1A1A1A" << rgb(0x1A, 0x1A, 0x1A);
        // Number signs come off both ends before the digits are counted, which leaves 00FF00. One
        // in the middle, as in the last row, makes the text no colour.
        QTest::newRow("number signs at both ends") << "##00FF00#" << rgb(0, 255, 0);
        // The sign counts as one of the six characters, so five digits remain: 0x0FFFFF, which is
        // red 0F, green FF and blue FF.
        QTest::newRow("a leading plus") << "+FFFFF" << rgb(0x0F, 0xFF, 0xFF);
        // Read as the number -1, whose low 24 bits are all set, hence white.
        QTest::newRow("a leading minus") << "-00001" << rgb(255, 255, 255);
        QTest::newRow("empty") << "" << secondary;
        QTest::newRow("only number signs") << "###" << secondary;
        // Without the number sign this is five characters and the next row seven, neither the
        // three nor the six of a colour.
        QTest::newRow("five digits") << "#FF880" << secondary;
        QTest::newRow("seven digits") << "#FF88000" << secondary;
        QTest::newRow("a G") << "#FF88G0" << secondary;
        // Six characters long, so the length doesn't rule it out: the x must not pass as part of a
        // hexadecimal prefix.
        QTest::newRow("0x prefix") << "0x8800" << secondary;
        // Six characters too, with the blank counted; it must not be skipped, as strtol would do.
        QTest::newRow("a blank") << " F8800" << secondary;
        QTest::newRow("two signs") << "+-FFFF" << secondary;
        QTest::newRow("a number sign inside") << "FF#800" << secondary;
    }
    void markerColour() {
        QFETCH(QString, text);
        QFETCH(std::optional<QColor>, colour);
        QCOMPARE(MarkerColour::colour(text.toStdString()), colour);
    }

    void fillWidth_data() {
        QTest::addColumn<std::optional<std::int64_t>>("level");
        QTest::addColumn<double>("width");
        // The track is 200 wide in each row, and 4 is the least that is drawn, also when the level
        // is unknown.
        QTest::newRow("no level") << std::optional<std::int64_t>() << 4.0;
        QTest::newRow("not known (negative)") << std::optional<std::int64_t>(-2) << 4.0;
        QTest::newRow("empty") << std::optional<std::int64_t>(0) << 4.0;
        // 1% of 200 is 2, which is raised to the least width of 4.
        QTest::newRow("below the sliver") << std::optional<std::int64_t>(1) << 4.0;
        QTest::newRow("half") << std::optional<std::int64_t>(50) << 100.0;
        QTest::newRow("full") << std::optional<std::int64_t>(100) << 200.0;
        // There is no upper limit: 200 * 150 / 100 = 300, wider than the track.
        QTest::newRow("past full") << std::optional<std::int64_t>(150) << 300.0;
    }
    void fillWidth() {
        QFETCH(std::optional<std::int64_t>, level);
        QFETCH(double, width);
        QCOMPARE(MarkerColour::fillWidth(200, level), width);
    }

    void levelText_data() {
        QTest::addColumn<std::optional<std::int64_t>>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<std::int64_t>() << QStringLiteral("\u2014");
        // A negative level reads like a missing one. Zero is a real level and is written out,
        // although fillWidth gives all three the same width.
        QTest::newRow("not known") << std::optional<std::int64_t>(-3) << QStringLiteral("\u2014");
        QTest::newRow("empty") << std::optional<std::int64_t>(0) << QStringLiteral("0%");
        QTest::newRow("low") << std::optional<std::int64_t>(12) << QStringLiteral("12%");
    }
    void levelText() {
        QFETCH(std::optional<std::int64_t>, level);
        QFETCH(QString, text);
        QCOMPARE(ScreenText::levelText(level), text);
    }

    void confirmTitle_data() {
        QTest::addColumn<std::optional<Fix>>("pending");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << std::optional<Fix>() << QString();
        QTest::newRow("cancel jobs") << std::optional(Fix::cancelJobs("Office"))
                                     << QStringLiteral("Throw away everything waiting to print?");
        QTest::newRow("delete a listing")
            << std::optional(Fix::deleteQueue("Office_2", "Office"))
            << QStringLiteral("Delete the duplicate listing for \u201cOffice\u201d?");
        // The title holds the name unescaped, so it reads properly only where it is shown as plain
        // text.
        QTest::newRow("a name with markup, as it is")
            << std::optional(Fix::deleteQueue("Study", "Study <b>Printer</b>"))
            << QStringLiteral("Delete the duplicate listing for \u201cStudy <b>Printer</b>\u201d?");
        // If the name went in through QString::arg and another arg followed, a placeholder inside
        // the name would be replaced as well. It has to come out unchanged.
        QTest::newRow("a name with a placeholder, as it is")
            << std::optional(Fix::deleteQueue("Study", "Study %1 %2"))
            << QStringLiteral("Delete the duplicate listing for \u201cStudy %1 %2\u201d?");
        QTest::newRow("a route this computer offers")
            << std::optional(
                   Fix::useRouteOnThisComputer("Study", "ipp://localhost:60000/ipp/print"))
            << QStringLiteral("Print through the new route on this computer?");
        QTest::newRow("installing software")
            << std::optional(Fix::addNameLookup("libnss-mdns"))
            << QStringLiteral("Add the piece that finds printers by name?");
        // Stands for the fixes without a question of their own.
        QTest::newRow("any other fix: its label")
            << std::optional(Fix::resumeQueue("Office")) << QStringLiteral("Start printing again");
    }
    void confirmTitle() {
        QFETCH(std::optional<Fix>, pending);
        QFETCH(QString, title);
        QCOMPARE(ScreenText::confirmTitle(pending), title);
    }

    void sectionTitle_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("title");
        // The count matters only under a blocking finding, where 1 takes the singular; without
        // one, 1 and 3 share a title.
        QTest::newRow("one, under a blocking one") << 1 << true << "One other thing I noticed";
        QTest::newRow("two, under a blocking one") << 2 << true << "Other things I noticed";
        QTest::newRow("one, nothing blocking")
            << 1 << false << "Not stopping you printing, but worth knowing";
        QTest::newRow("three, nothing blocking")
            << 3 << false << "Not stopping you printing, but worth knowing";
    }
    void sectionTitle() {
        QFETCH(int, count);
        QFETCH(bool, blocked);
        QFETCH(QString, title);
        QCOMPARE(ScreenText::sectionTitle(count, blocked), title);
    }

    void secondFooterLabel_data() {
        QTest::addColumn<std::optional<Diagnosis>>("onScreen");
        QTest::addColumn<QString>("label");
        QTest::newRow("checking") << std::optional<Diagnosis>() << "It still won't print";
        QTest::newRow("can print") << std::optional(withStatus(true)) << "Things to try anyway";
        QTest::newRow("can't print") << std::optional(withStatus(false)) << "It still won't print";
    }
    void secondFooterLabel() {
        QFETCH(std::optional<Diagnosis>, onScreen);
        QFETCH(QString, label);
        // The function takes a pointer, null while there is no diagnosis. It points into the local
        // optional, which outlives the call.
        QCOMPARE(ScreenText::secondFooterLabel(onScreen ? &*onScreen : nullptr), label);
    }

    // Each button as kind, label and whether it is the filled one, left to right.
    void actionRow_data() {
        QTest::addColumn<Finding>("finding");
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("itsOnPressed");
        QTest::addColumn<QStringList>("buttons");
        auto label = [](const Fix& fix) { return QString::fromStdString(fix.label()); };
        // These prefixes go before a button's label, so an expected button reads e.g. "ItsOn It's
        // already on plain".
        const auto fix = kind(ScreenAction::Kind::Fix) + " ";
        const auto alsoFix = kind(ScreenAction::Kind::AlsoFix) + " ";
        const auto itsOn = kind(ScreenAction::Kind::ItsOn) + " ";
        QTest::newRow("guidance only: no row")
            << withFixes("paused", Fix::guidance("x")) << true << false << QStringList();
        QTest::newRow("no fix at all")
            << withFixes("ink-low", std::nullopt) << true << false << QStringList();
        // The button to look again, which the main card has in the "not-connected" row below,
        // gives way here to the user's word that the printer is on.
        QTest::newRow("not answering: only its own button")
            << withFixes("not-answering", Fix::lookAgain()) << true << false
            << QStringList{itsOn + "It's already on plain"};
        // Once that button has been pressed it goes too, and the one to look again does not come
        // back.
        QTest::newRow("not answering, once the user said it is on")
            << withFixes("not-answering", Fix::lookAgain()) << true << true << QStringList();
        QTest::newRow("another finding ignores the user's word")
            << withFixes("paused", Fix::resumeQueue("Office")) << true << true
            << QStringList{fix + label(Fix::resumeQueue("Office")) + " filled"};
        // A filled button stands out as the one to press; cancelling jobs loses the user's pages,
        // so it stays plain.
        QTest::newRow("a fix that throws away is plain")
            << withFixes("stuck-job", Fix::cancelJobs("Office")) << true << false
            << QStringList{fix + "Throw away the stuck page plain"};
        QTest::newRow("a second fix in the default style")
            << withFixes("paused", Fix::resumeQueue("Office"), Fix::openSoftwareUpdate()) << true
            << false
            << QStringList{fix + label(Fix::resumeQueue("Office")) + " filled",
                           alsoFix + label(Fix::openSoftwareUpdate()) + " plain"};
        // The second fix stays plain and keeps its kind; it isn't promoted when the first makes no
        // button.
        QTest::newRow("a second fix alone, after a guidance")
            << withFixes("paused", Fix::guidance("x"), Fix::openSoftwareUpdate()) << true << false
            << QStringList{alsoFix + label(Fix::openSoftwareUpdate()) + " plain"};
        QTest::newRow("looking again on the main card")
            << withFixes("not-connected", Fix::lookAgain()) << true << false
            << QStringList{fix + "Look again filled"};
        // Unlike the row above, this is not the blocking finding, so looking again gets no button
        // on the card.
        QTest::newRow("looking again on another card is the footer's")
            << withFixes("discovery-unavailable", Fix::lookAgain()) << false << false
            << QStringList();
        QTest::newRow("a second fix that only looks again is not offered")
            << withFixes("paused", Fix::resumeQueue("Office"), Fix::lookAgain()) << true << false
            << QStringList{fix + label(Fix::resumeQueue("Office")) + " filled"};
    }
    void actionRow() {
        QFETCH(Finding, finding);
        QFETCH(bool, blocking);
        QFETCH(bool, itsOnPressed);
        QFETCH(QStringList, buttons);
        QStringList shown;
        // Each button is flattened into one text, so a single comparison covers kinds, labels,
        // style and order, and shows missing or extra buttons too.
        for (const auto& button : ScreenData::finding(finding, 0, blocking, itsOnPressed).actions)
            shown << kind(button.kind) + " " + button.label +
                         (button.filled ? " filled" : " plain");
        QCOMPARE(shown, buttons);
    }

    // A refused fix says in one sentence which fix it couldn't make; each fix
    // that changes the printer's set-up names its own.
    void aRefusedFixNamesWhatItCouldNotDo() {
        QCOMPARE(ScreenText::refused(Fix::resumeQueue("Office")),
                 QStringLiteral("I couldn't start printing again: this account isn't allowed to "
                                "change printer settings. Whoever set up this computer can."));
        // This list is kept by hand: a new fix that changes the set-up has to be added, as nothing
        // here notices one left out.
        const std::vector<Fix> changesTheSetUp{Fix::resumeQueue("Office"),
                                               Fix::cancelJobs("Office"),
                                               Fix::makeDefault("Office", "Office"),
                                               Fix::deleteQueue("Office_2", "Office (2)"),
                                               Fix::acceptJobs("Office"),
                                               Fix::setUpDriverless("Office"),
                                               Fix::releaseJobs("Office"),
                                               Fix::useAddress("Office", "ipp://printer.local/"),
                                               Fix::setUpPrinter("Office", ""),
                                               Fix::printTestPage("Office"),
                                               Fix{Fix::UseOtherPrinter{.queue = "Office"}},
                                               Fix::restoreAddress("Office", "usb://Acme/L"),
                                               Fix::restoreDriver("Office", "/k/Office.ppd"),
                                               Fix::usePaper("Office", "iso_a4_210x297mm"),
                                               Fix::allowDiscovery("public"),
                                               Fix::addNameLookup("libnss-mdns")};
        // Equal sentences collapse in the set, so two fixes sharing one would leave 15 entries for
        // the 16 fixes and fail the size check.
        QSet<QString> said;
        for (const auto& fix : changesTheSetUp) {
            const auto sentence = ScreenText::refused(fix);
            // A brace in the sentence would mean a placeholder that was never filled in.
            QVERIFY2(sentence.startsWith("I couldn't ") && sentence.endsWith('.') &&
                         !sentence.contains("{"),
                     qPrintable(sentence));
            said.insert(sentence);
        }
        QCOMPARE(said.size(), qsizetype(changesTheSetUp.size()));
        // The firewall is no printer setting.
        QVERIFY(!ScreenText::refused(Fix::allowDiscovery("public")).contains("printer settings"));
    }

    // The glyph's icon is one of those the window bundles.
    void everyGlyphHasABundledIcon_data() {
        QTest::addColumn<Glyph>("glyph");
        // Listed by hand, so a new glyph is covered only once it is added here. The row's name may
        // come from a temporary string, since newRow keeps a copy.
        for (auto glyph : {Glyph::printer, Glyph::network, Glyph::ink, Glyph::paper, Glyph::queue,
                           Glyph::software, Glyph::brain})
            QTest::newRow(std::string(rawValue(glyph)).c_str()) << glyph;
    }
    void everyGlyphHasABundledIcon() {
        QFETCH(Glyph, glyph);
        auto symbol = ScreenData::symbol(glyph);
        // The leading colon names a Qt resource, so the icons have to be linked into the test
        // program; a file on the disk doesn't count.
        QVERIFY2(QFile::exists(":/Tonerwise/Window/icons/" + symbol + ".svg"), qPrintable(symbol));
    }

    // Anything short of certain counts as a guess, so likely and possible are expected alike.
    void onlyACertainFindingGoesWithoutTheBestGuessNote_data() {
        QTest::addColumn<Confidence>("confidence");
        QTest::addColumn<bool>("guess");
        QTest::newRow("certain") << Confidence::certain << false;
        QTest::newRow("likely") << Confidence::likely << true;
        QTest::newRow("possible") << Confidence::possible << true;
    }
    void onlyACertainFindingGoesWithoutTheBestGuessNote() {
        QFETCH(Confidence, confidence);
        QFETCH(bool, guess);
        auto finding = withFixes("paused", std::nullopt);
        finding.confidence = confidence;
        QCOMPARE(ScreenData::finding(finding, 0, true, false).guess, guess);
    }
};

// No display is needed: QColor and the resource lookup work without a GUI application.
QTEST_GUILESS_MAIN(ScreenPiecesTests)
#include "ScreenPiecesTests.moc"
