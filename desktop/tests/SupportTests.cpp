/*
 * Checks the support request from its text to its delivery: the report is compared line by line,
 * then sent to a mail program or left on the clipboard. SupportTest puts an information file with
 * a known version and address in place, which the report's last lines and the mailto address
 * depend on. SendTest replaces the Workspace opener to record addresses, while SendThroughXdgOpen
 * sets no opener and swaps the xdg-open program instead. The opener and the clipboard belong to
 * the whole process, so tests set them before a send.
 */
#include "desktop/MailPrograms.h"
#include "desktop/Support.h"
#include "desktop/Workspace.h"
#include "desktop/tests/DesktopTools.h"
#include "tests/support/TemporaryInfo.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::TemporaryInfo;
using Lines = std::vector<std::string>;

// Keeps empty pieces, so blank lines and a newline at the end count in a comparison: "a\n\nb"
// gives "a", "", "b", and "a\n" gives "a" and "".
Lines lines(const std::string& text) {
    Lines result;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    result.push_back(text.substr(start));
    return result;
}

Finding finding(std::string headline) {
    Finding f;
    f.id = "paused";
    f.headline = std::move(headline);
    return f;
}

Diagnosis diagnosis(std::string printerName, std::string headline, std::string detail = "",
                    std::optional<Finding> blocking = {}, std::vector<Finding> others = {}) {
    Status status{.printerName = std::move(printerName),
                  .headline = std::move(headline),
                  .detail = std::move(detail)};
    return Diagnosis(status, std::move(blocking), std::move(others));
}

class SupportTest : public ::testing::Test {
  protected:
    // The tail of the expected reports. The empty string is the blank line before the heading, the
    // version must equal the one in `info` below, and the system's name is asked of Qt so that the
    // tests hold on any machine.
    Lines computer() const {
        return {"", "THIS COMPUTER", "Tonerwise 2.3.1",
                QSysInfo::prettyProductName().toStdString()};
    }
    Lines withComputer(Lines head) const {
        for (auto& line : computer())
            head.push_back(line);
        return head;
    }

    TemporaryInfo info{json{{"CFBundleShortVersionString", "2.3.1"},
                            {"TonerwiseSupportEmail", "help+printers@tonerwise.example"}}};
};

// Without a diagnosis one sentence stands in for printer, verdict and findings, and empty evidence
// gives "(none recorded)". The note is not trimmed: a single space still gets its section, an
// empty note gets none.
TEST_F(SupportTest, ReportLineForLine) {
    struct Case {
        const char* name;
        std::optional<Diagnosis> diagnosis;
        Lines evidence;
        std::string note;
        Lines expected;
    };
    // In the last case the detail is indented by nine spaces, the width of "Verdict: ", so a
    // change to that label must change the indent too.
    std::vector<Case> cases{
        {"note and a working printer",
         diagnosis("Office Laser", "Your printer is working."),
         {"Office: printer-state=3"},
         "It prints blank pages",
         withComputer({"WHAT I'M STUCK ON", "It prints blank pages", "", "WHAT TONERWISE FOUND",
                       "Printer: Office Laser", "Verdict: Your printer is working.",
                       "Findings: none", "", "THE RAW FACTS", "  Office: printer-state=3"})},
        {"empty note is left out",
         diagnosis("Office Laser", "Your printer is working."),
         {"Office: printer-state=3"},
         "",
         withComputer({"WHAT TONERWISE FOUND", "Printer: Office Laser",
                       "Verdict: Your printer is working.", "Findings: none", "", "THE RAW FACTS",
                       "  Office: printer-state=3"})},
        {"a blank note counts",
         std::nullopt,
         {},
         " ",
         withComputer({"WHAT I'M STUCK ON", " ", "", "WHAT TONERWISE FOUND",
                       "The check hadn't finished when this was written.", "", "THE RAW FACTS",
                       "(none recorded)"})},
        {"no printer, a detail, findings blocking first",
         diagnosis("", "Something is stopping your printing.", "",
                   finding("The printer is paused."),
                   {finding("Ink is low."), finding("It is listed twice.")}),
         {"a", "b"},
         "",
         withComputer({"WHAT TONERWISE FOUND", "Printer: none set up",
                       "Verdict: Something is stopping your printing.",
                       "Findings:", "  • The printer is paused.", "  • Ink is low.",
                       "  • It is listed twice.", "", "THE RAW FACTS", "  a", "  b"})},
        {"detail lines up under the verdict",
         diagnosis("Office Laser", "Your printer is working.", "It has printed 3 pages today."),
         {},
         "",
         withComputer({"WHAT TONERWISE FOUND", "Printer: Office Laser",
                       "Verdict: Your printer is working.",
                       "         It has printed 3 pages today.", "Findings: none", "",
                       "THE RAW FACTS", "(none recorded)"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(Support::report(c.diagnosis, c.evidence, c.note)), c.expected) << c.name;
}

TEST_F(SupportTest, ReportShowsAtMostFortyEvidenceLines) {
    // 40 is the last count shown in full and 41 the first that is cut. The closing line comes on
    // top of the forty: 41 ends with "… and 1 more lines", 52 with "… and 12 more lines".
    for (std::size_t count : {40u, 41u, 52u}) {
        Lines evidence;
        for (std::size_t i = 1; i <= count; ++i)
            evidence.push_back("Office: fact " + std::to_string(i));
        Lines expected{"WHAT TONERWISE FOUND", "The check hadn't finished when this was written.",
                       "", "THE RAW FACTS"};
        for (std::size_t i = 0; i < 40; ++i)
            expected.push_back("  " + evidence[i]);
        if (count > 40)
            expected.push_back("  … and " + std::to_string(count - 40) + " more lines");
        EXPECT_EQ(lines(Support::report(std::nullopt, evidence, "")), withComputer(expected))
            << count;
    }
}

TEST(SupportInfo, VersionAndAddressFromTheInformationFile) {
    struct Case {
        json info;
        std::string version;
        std::string address;
    };
    // A value of the wrong JSON type is treated like a missing one: the number 1.4 gives the
    // version "?" and the number 7 the built-in address, just as the empty object does.
    std::vector<Case> cases{
        {json{{"CFBundleShortVersionString", "1.4"}, {"TonerwiseSupportEmail", "a@b.example"}},
         "1.4", "a@b.example"},
        {json::object(), "?", TONERWISE_SUPPORT_EMAIL},
        {json{{"CFBundleShortVersionString", 1.4}, {"TonerwiseSupportEmail", 7}}, "?",
         TONERWISE_SUPPORT_EMAIL},
        {json{{"TonerwiseSupportEmail", ""}}, "?", ""},
    };
    for (const auto& c : cases) {
        TemporaryInfo info(c.info);
        EXPECT_EQ(Support::appVersion(), c.version) << c.info;
        EXPECT_EQ(Support::address(), c.address) << c.info;
    }
}

// The desktop in the tests: whether it has a mail program, what it was asked to
// open, whether that worked, and the clipboard.
class SendTest : public SupportTest {
  protected:
    void SetUp() override {
        // Records the address before answering, so `opened` also holds tries that fail. The lambda
        // keeps a pointer to this fixture, which is why TearDown takes it out before the object is
        // destroyed.
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return opens;
        });
        QGuiApplication::clipboard()->setText("before");
    }
    void TearDown() override { Workspace::setOpener({}); }
    std::string clipboard() const { return QGuiApplication::clipboard()->text().toStdString(); }
    // Runs the event loop until the coroutine has ended, so the result, `opened` and the clipboard
    // can be checked as soon as this returns. `hasMailProgram` is copied at the call and must be
    // set before it.
    Support::Sent send(const std::string& report, const std::string& printerName) const {
        return QCoro::waitFor(Support::send(
            report, printerName, [has = hasMailProgram]() -> QCoro::Task<bool> { co_return has; }));
    }

    bool hasMailProgram = true;
    bool opens = true;
    Lines opened;
    // Full of characters with a meaning in an address: a bare "&" would end the body after "R" and
    // begin a third query item, a bare "#" would cut the query off, and "%" begins an escape.
    const std::string report = "WHAT I'M STUCK ON\nR&D + \"50% off\" #3 a=b?c\n\n  • “done” — ok…";
};

TEST_F(SendTest, MailProgramGetsSubjectAndBodyUnchanged) {
    EXPECT_EQ(send(report, "Office Laser"), Support::Sent::openedMail);
    ASSERT_EQ(opened.size(), 1u);
    // Strict parsing rejects a stray "%" that Qt's tolerant mode would repair, so an encoding slip
    // shows up here.
    QUrl url(QString::fromStdString(opened[0]), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << opened[0];
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(QUrl::FullyDecoded).toStdString(), "help+printers@tonerwise.example");
    QUrlQuery query(url);
    auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, "subject");
    EXPECT_EQ(items[0].second.toStdString(), "Tonerwise — Office Laser");
    EXPECT_EQ(items[1].first, "body");
    EXPECT_EQ(items[1].second.toStdString(), report);
    EXPECT_EQ(clipboard(), "before");
}

TEST_F(SendTest, WithoutAMailProgramTheReportIsCopied) {
    struct Case {
        bool hasMailProgram;
        bool opens;
        std::size_t openings;
        Support::Sent sent;
    };
    // The launcher may say yes although nothing handles "mailto": it is not asked.
    // A mail program that fails is told apart from none at all.
    for (auto c : {Case{false, true, 0, Support::Sent::copiedToClipboard},
                   Case{true, false, 1, Support::Sent::mailProgramFailed}}) {
        hasMailProgram = c.hasMailProgram;
        opens = c.opens;
        // Both cases expect the same report on the clipboard. Unless "before" is put back, the
        // second would match what the first left there even if it copied nothing.
        opened.clear();
        QGuiApplication::clipboard()->setText("before");
        EXPECT_EQ(send(report, "help please"), c.sent);
        EXPECT_EQ(opened.size(), c.openings);
        EXPECT_EQ(clipboard(), report);
    }
}

// A note of 200 KiB: the address stays short enough for any program to take
// it, its body keeps the start of the report and says where the whole is, and
// the whole report is on the clipboard.
TEST_F(SendTest, ALongReportOpensShortenedAndIsCopiedWhole) {
    std::string note;
    // Counts bytes, so it stops at the first length of 204,800 or more. Each curly quote or dash
    // is three bytes in UTF-8 and nine characters once percent-encoded, so the address grows well
    // beyond the text it carries.
    while (note.size() < 200 * 1024)
        note += "The printer shows “Error 41” and then nothing — ";
    auto longReport = Support::report(std::nullopt, {"Office: printer-state=3"}, note);
    EXPECT_EQ(send(longReport, "Office Laser"), Support::Sent::openedMailShortened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_LE(opened[0].size(), Support::longestMailAddress);
    QUrlQuery query(QUrl(QString::fromStdString(opened[0]), QUrl::StrictMode));
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Tonerwise — Office Laser");
    auto body = query.queryItemValue("body", QUrl::FullyDecoded).toStdString();
    EXPECT_TRUE(body.starts_with("WHAT I'M STUCK ON\nThe printer shows “Error 41”"))
        << body.substr(0, 80);
    // The closing instruction has to fit within the limit too, so the report must be cut early
    // enough to leave room for it.
    EXPECT_TRUE(body.ends_with("The whole report is on the clipboard: paste it into this email "
                               "in place of all this."))
        << body.substr(body.size() - 200);
    EXPECT_EQ(clipboard(), longReport);

    // Short enough, it goes whole and the clipboard is left alone.
    opened.clear();
    QGuiApplication::clipboard()->setText("before");
    EXPECT_EQ(send(report, "Office Laser"), Support::Sent::openedMail);
    EXPECT_EQ(clipboard(), "before");
}

// The mail program is reached through the desktop's xdg-open, stood in for on
// PATH: the message is waiting there only when xdg-open says so in time;
// otherwise the report is copied.
class SendThroughXdgOpen : public SupportTest,
                           public ::testing::WithParamInterface<testing::OpenerEnd> {};

TEST_P(SendThroughXdgOpen, TheMessageIsWaitingOnlyWhenTheMailProgramOpened) {
    const auto end = GetParam();
    testing::DesktopTools tools;
    testing::putOpener(tools, end);
    QGuiApplication::clipboard()->setText("before");
    const std::string report = "WHAT TONERWISE FOUND\nPrinter: Office Laser";
    // The mail program question is answered yes so that the opener is reached for each ending. The
    // two seconds are what ends the wait when xdg-open never returns.
    auto sent = QCoro::waitFor(Support::send(
        report, "Office Laser", []() -> QCoro::Task<bool> { co_return true; },
        std::chrono::seconds(2)));
    auto clipboard = QGuiApplication::clipboard()->text().toStdString();
    if (end == testing::OpenerEnd::opens) {
        EXPECT_EQ(sent, Support::Sent::openedMail);
        // The expected address comes from mailAddress itself, so this shows only that it reached
        // xdg-open unchanged; SendTest checks the encoding.
        EXPECT_EQ(testing::openedBy(tools),
                  Support::mailAddress("Tonerwise — Office Laser", report).address);
        EXPECT_EQ(clipboard, "before");
    } else {
        EXPECT_EQ(sent, Support::Sent::mailProgramFailed);
        EXPECT_EQ(clipboard, report);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOpenerEnd, SendThroughXdgOpen,
                         ::testing::ValuesIn(testing::everyOpenerEnd),
                         [](const auto& info) { return testing::name(info.param); });

} // namespace
} // namespace tonerwise
