/*
 * Builds the support request as plain text and passes it on. The report is gathered as a vector of
 * lines, with describe adding the diagnosis, and join makes one text of them. send picks the way
 * out: without a mail program the text is copied; with one, mailAddress packs it into a mailto
 * address, shortened if need be, for Workspace::open. When that fails or the text was shortened,
 * the full report goes to the clipboard.
 */
#include "Support.h"

#include "MailPrograms.h"
#include "Workspace.h"
#include "appinfo/AppInfo.h"
#include "catalogue/Catalogue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QSysInfo>
#include <QUrl>

namespace tonerwise::Support {

namespace {
constexpr std::size_t evidenceShown = 40;

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

void describe(const Diagnosis& diagnosis, std::vector<std::string>& lines) {
    const auto& status = diagnosis.status();
    // TRANSLATORS: the support request's lines; {printer} is the printer's
    // name, {headline} the sentence the window shows at the top.
    lines.push_back(status.printerName.empty()
                        ? std::string(Catalogue::tr("Printer: none set up"))
                        : Catalogue::fill(Catalogue::tr("Printer: {printer}"),
                                          {{"printer", status.printerName}}));
    const std::string verdict = Catalogue::tr("Verdict: ");
    lines.push_back(verdict + status.headline);
    // The detail lines up under the headline. The indent counts the translated label's UTF-16
    // units, not its UTF-8 bytes, so "é" takes one space instead of two.
    if (!status.detail.empty())
        lines.push_back(std::string(QString::fromStdString(verdict).size(), ' ') + status.detail);
    auto findings = diagnosis.all();
    if (findings.empty()) {
        lines.push_back(Catalogue::tr("Findings: none"));
        return;
    }
    lines.push_back(Catalogue::tr("Findings:"));
    // Whoever helps may not read the user's language: the finding's own id
    // stays beside a translated headline.
    const bool english = Catalogue::language().empty();
    for (const auto& finding : findings)
        lines.push_back("  • " + finding.headline + (english ? "" : " [" + finding.id + "]"));
}

// Everything but the unreserved characters is percent-encoded, so line breaks,
// "&", "+", "#" and "=" reach the mail program as they are.
std::string encoded(const std::string& text, const QByteArray& keep = {}) {
    return QUrl::toPercentEncoding(QString::fromStdString(text), keep).toStdString();
}
} // namespace

std::string appVersion() {
    return AppInfo::string(AppInfo::versionKey).value_or("?");
}

std::string report(const std::optional<Diagnosis>& diagnosis,
                   const std::vector<std::string>& evidence, const std::string& note) {
    std::vector<std::string> lines;
    // The empty string becomes a blank line once join has put in the breaks.
    if (!note.empty())
        lines.insert(lines.end(), {Catalogue::tr("WHAT I'M STUCK ON"), note, ""});
    lines.push_back(Catalogue::tr("WHAT TONERWISE FOUND"));
    if (diagnosis)
        describe(*diagnosis, lines);
    else
        lines.push_back(Catalogue::tr("The check hadn't finished when this was written."));

    lines.insert(lines.end(), {"", Catalogue::tr("THE RAW FACTS")});
    if (evidence.empty())
        lines.push_back(Catalogue::tr("(none recorded)"));
    for (std::size_t i = 0; i < evidence.size() && i < evidenceShown; ++i)
        lines.push_back("  " + evidence[i]);
    // With 43 facts, 40 are listed and this line says 3 more. The test also keeps the unsigned
    // subtraction from wrapping.
    if (evidence.size() > evidenceShown)
        // TRANSLATORS: after the first 40 raw facts; {count} is how many more
        // (the English says "lines" for one too).
        lines.push_back(
            "  " +
            Catalogue::fill(Catalogue::trn("… and {count} more lines", "… and {count} more lines",
                                           evidence.size() - evidenceShown),
                            {{"count", Catalogue::number(static_cast<std::int64_t>(
                                           evidence.size() - evidenceShown))}}));

    // The system's own name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    lines.insert(lines.end(), {"", Catalogue::tr("THIS COMPUTER"), "Tonerwise " + appVersion(),
                               QSysInfo::prettyProductName().toStdString()});
    return join(lines);
}

std::string address() {
    return AppInfo::string(AppInfo::supportEmailKey).value_or(TONERWISE_SUPPORT_EMAIL);
}

MailAddress mailAddress(const std::string& subject, const std::string& body) {
    auto start = "mailto:" + encoded(address(), "@") + "?subject=" + encoded(subject) + "&body=";
    // The limit applies to the encoded length, well above the text's own: a line break takes three
    // bytes, "é" six.
    auto whole = start + encoded(body);
    if (whole.size() <= longestMailAddress)
        return {whole, false};
    const auto notice = QStringLiteral("\n\n") +
                        QString::fromUtf8(Catalogue::tr(
                            "… The rest didn't fit here. The whole report is on the clipboard: "
                            "paste it into this email in place of all this."));
    // What the start and the encoded notice leave for the body: with 100 and 400 bytes, 32768 -
    // 100 - 400 = 32268.
    auto budget = qsizetype(longestMailAddress) - qsizetype(start.size()) -
                  qsizetype(encoded(notice.toStdString()).size());
    // The longest start of the body that fits, encoded character by character.
    auto text = QString::fromStdString(body);
    qsizetype low = 0, high = text.size();
    while (low < high) {
        // Rounded up so that the range shrinks each time: with low 4 and high 5, rounding down
        // would try 4 forever. Halving works because a longer start of the text never encodes to
        // fewer bytes.
        auto middle = (low + high + 1) / 2;
        if (QUrl::toPercentEncoding(text.left(middle)).size() <= budget)
            low = middle;
        else
            high = middle - 1;
    }
    // A cut between the two halves of a surrogate pair would leave a broken character at the end,
    // so the lone first half is dropped.
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    // With low at 1000, a last line break at 900 ends the text there; one at 300 is passed over
    // and the text stops mid-line.
    auto kept = text.left(low);
    // Whole lines, unless that would leave out most of what fits.
    if (auto lineEnd = kept.lastIndexOf('\n'); lineEnd > low / 2)
        kept.truncate(lineEnd);
    return {start + encoded((kept + notice).toStdString()), true};
}

void copy(const std::string& text) {
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

// The strings are taken by value because the coroutine uses them after it has been suspended, when
// a caller's own may be gone.
QCoro::Task<Sent> send(std::string report, std::string printerName, MailPrograms::Check mailProgram,
                       std::chrono::milliseconds openLimit) {
    auto hasMailProgram = co_await mailProgram();
    if (!hasMailProgram) {
        copy(report);
        co_return Sent::copiedToClipboard;
    }
    auto mail = mailAddress("Tonerwise — " + printerName, report);
    auto opening = co_await Workspace::open(mail.address, openLimit);
    if (std::holds_alternative<Workspace::Unopened>(opening)) {
        copy(report);
        co_return Sent::mailProgramFailed;
    }
    if (!mail.shortened)
        co_return Sent::openedMail;
    // The notice in the shortened message tells the user to paste the whole report, so it has to
    // be on the clipboard.
    copy(report);
    co_return Sent::openedMailShortened;
}

} // namespace tonerwise::Support
