/*
 * Turns the state of a diagnosis and the outcome of a fix into translated text for the screen.
 * Titles, labels and questions go through the local tr, while sentences about refused, cancelled
 * or failed fixes come from Catalogue as UTF-8 and become QString here. Text that carries data,
 * such as a printer's name or a failure reason, passes through ScreenData::fromData on its way
 * out. The functions keep no state of their own, so the caller asks again when the diagnosis or
 * the fix changes.
 */
#include "ScreenText.h"

#include "ScreenData.h"
#include "catalogue/Catalogue.h"
#include "rules/Overloaded.h"

#include <QCoreApplication>
#include <variant>

namespace tonerwise::ScreenText {

namespace {

// Qt looks a translation up by context and source text together and falls back to the source text
// when it finds none. The context therefore has to stay "DiagnosisView", which ScreenData.cpp also
// uses for its own button; another name here would quietly leave these texts untranslated.
QString tr(const char* text) {
    return QCoreApplication::translate("DiagnosisView", text);
}

} // namespace

// The count matters only below a blocking finding, because "other" needs something above it to
// refer to. With `blocked` true, 1 gives the singular title, and 0 or 2 the plural one.
QString sectionTitle(std::size_t count, bool blocked) {
    if (!blocked)
        return tr("Not stopping you printing, but worth knowing");
    return count == 1 ? tr("One other thing I noticed") : tr("Other things I noticed");
}

// With no diagnosis on screen (null) the label is the one for a printer that won't print; the null
// test has to come before status() is read.
QString secondFooterLabel(const Diagnosis* onScreen) {
    return onScreen && onScreen->status().canPrint ? tr("Things to try anyway")
                                                   : tr("It still won't print");
}

// The first match wins: single kinds of fix are tested before the broader throughThisComputer()
// and installsSoftware(), so a kind named above them keeps its own question whatever those two
// would answer.
QString confirmTitle(const std::optional<Fix>& pending) {
    if (!pending)
        return {};
    if (pending->is<Fix::CancelJobs>())
        return tr("Throw away everything waiting to print?");
    // The name is put in after translation, so a translated sentence can place %1 where its
    // grammar wants it. It is data, so its control characters are replaced first.
    if (const auto* remove = pending->as<Fix::DeleteQueue>())
        return tr("Delete the duplicate listing for \u201c%1\u201d?")
            .arg(ScreenData::fromData(remove->displayName));
    if (pending->is<Fix::AllowDiscovery>())
        return tr("Let printers through your firewall?");
    if (pending->throughThisComputer())
        return tr("Print through the new route on this computer?");
    if (pending->installsSoftware())
        return tr("Add the piece that finds printers by name?");
    // A pending fix without a question of its own is asked about with the label its button
    // carries.
    return ScreenData::fromData(pending->label());
}

// std::visit picks the handler by the type held in `action`. An exact handler is preferred to the
// generic one at the end, so their order doesn't matter. A new kind of fix compiles without a
// handler here and gets the general sentence until one is added. All handlers must return the same
// type, here const char*.
QString refused(const Fix& refused) {
    const char* sentence = std::visit(
        Overloaded{
            [](const Fix::ResumeQueue&) {
                // The shared ending is repeated in each sentence rather than joined on in code,
                // which would impose one word order on every translation.
                return Catalogue::tr("I couldn't start printing again: this account isn't allowed "
                                     "to change printer settings. Whoever set up this computer "
                                     "can.");
            },
            [](const Fix::CancelJobs&) {
                return Catalogue::tr("I couldn't throw away the stuck page: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            [](const Fix::MakeDefault&) {
                return Catalogue::tr("I couldn't switch to the one that works: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            [](const Fix::DeleteQueue&) {
                return Catalogue::tr("I couldn't delete the duplicate listing: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            [](const Fix::AcceptJobs&) {
                return Catalogue::tr("I couldn't make this computer accept printing again: this "
                                     "account isn't allowed to change printer settings. Whoever "
                                     "set up this computer can.");
            },
            [](const Fix::SetUpDriverless&) {
                return Catalogue::tr("I couldn't set it up again without extra software: this "
                                     "account isn't allowed to change printer settings. Whoever "
                                     "set up this computer can.");
            },
            [](const Fix::ReleaseJobs&) {
                return Catalogue::tr("I couldn't let your printing through: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            [](const Fix::UseAddress&) {
                return Catalogue::tr("I couldn't point this computer at the printer's new "
                                     "address: this account isn't allowed to change printer "
                                     "settings. Whoever set up this computer can.");
            },
            [](const Fix::SetUpPrinter&) {
                return Catalogue::tr("I couldn't set up the printer: this account isn't allowed "
                                     "to change printer settings. Whoever set up this computer "
                                     "can.");
            },
            [](const Fix::UseOtherPrinter&) {
                return Catalogue::tr("I couldn't send your printing to the other printer: this "
                                     "account isn't allowed to change printer settings. Whoever "
                                     "set up this computer can.");
            },
            [](const Fix::RestoreAddress&) {
                return Catalogue::tr("I couldn't put the old address back: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            [](const Fix::RestoreDriver&) {
                return Catalogue::tr("I couldn't put the old printer software back: this account "
                                     "isn't allowed to change printer settings. Whoever set up "
                                     "this computer can.");
            },
            [](const Fix::UsePaper&) {
                return Catalogue::tr("I couldn't change the paper size: this account isn't "
                                     "allowed to change printer settings. Whoever set up this "
                                     "computer can.");
            },
            // The firewall is not a printer setting: its own service decides.
            [](const Fix::AllowDiscovery&) {
                return Catalogue::tr("I couldn't let printers through the firewall: this account "
                                     "isn't allowed to change it. Whoever set up this computer "
                                     "can.");
            },
            [](const Fix::AddNameLookup&) {
                return Catalogue::tr("I couldn't add the missing piece: this account isn't allowed "
                                     "to add software. Whoever set up this computer can.");
            },
            [](const Fix::PrintTestPage&) {
                // What is refused here is printing, not a change of settings, so the sentence ends
                // with who can lift the restriction.
                return Catalogue::tr("I couldn't print a test page: this account isn't allowed to "
                                     "print on this printer. Whoever set up this computer can "
                                     "change that.");
            },
            // These open a page or look again; none changes a printer setting.
            [](const auto&) {
                // Fix::LookAgain and Fix::Guidance, for example, have no handler above and end
                // here.
                return Catalogue::tr("I couldn't do that: this account isn't allowed to change "
                                     "printer settings. Whoever set up this computer can.");
            },
        },
        refused.action);
    return QString::fromUtf8(sentence);
}

QString refusedWithoutQuestion() {
    // TRANSLATORS: under the button of a fix this account may not make, when
    // only the print tools could make it and they cannot ask for a password
    return QString::fromUtf8(
        Catalogue::tr("I couldn't do that: this account isn't allowed to change printer settings, "
                      "and this is a change I can't ask for a password for. Whoever set up this "
                      "computer can."));
}

// Closing the question is the user's choice and not a refusal, so unlike refused() this names no
// cause and nobody to ask.
QString unchanged() {
    // TRANSLATORS: under the button of a fix, after the user closed the
    // question for an administrator's password
    return QString::fromUtf8(Catalogue::tr("Nothing was changed."));
}

// The reason is filled in before fromData runs, so the cleaning covers it too: a reason of two
// lines stays on one, with U+FFFD where the line feed was.
QString failed(const std::string& reason) {
    // TRANSLATORS: under the button of a fix that failed; {reason} is what the
    // print tool or the page opener said went wrong.
    return ScreenData::fromData(
        Catalogue::fill(Catalogue::tr("That didn't work: {reason}"), {{"reason", reason}}));
}

// A negative level counts as not known: -1 gives the dash, while 0 is a real level and goes on to
// Catalogue::percent. ScreenData::inkBars passes the raw number on beside this text, so a bar can
// hold -1 as its level and still read as a dash.
QString levelText(std::optional<std::int64_t> level) {
    if (!level || *level < 0)
        return QStringLiteral("\u2014");
    return QString::fromStdString(Catalogue::percent(*level));
}

} // namespace tonerwise::ScreenText
