// The support request: a plain-text report of what the program found, handed
// to the user's mail program, or copied when no mail program takes it. Nothing
// is ever sent without the user.
#pragma once

#include "MailPrograms.h"
#include "Workspace.h"
#include "rules/Diagnosis.h"

#include <QCoroTask>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Support {

enum class Sent {
    openedMail,          // a new message is open in the mail program, not yet sent
    openedMailShortened, // as openedMail, with the start of the report; the whole is
                         // on the clipboard
    mailProgramFailed,   // the desktop names a mail program, which did not open; the
                         // report is on the clipboard
    copiedToClipboard    // no mail program is set up; the report is on the clipboard
};

// The longest "mailto" address handed over: far below what one program
// argument may hold (128 KiB on Linux), and short enough for mail programs.
inline constexpr std::size_t longestMailAddress = 32 * 1024;

// The application's version from the information file, or "?".
std::string appVersion();

// The report: the user's note, the diagnosis (none when the check had not
// finished), up to 40 evidence lines and this computer's versions.
std::string report(const std::optional<Diagnosis>& diagnosis,
                   const std::vector<std::string>& evidence, const std::string& note);

// The support address from the information file, else the one built in.
std::string address();

// The "mailto" address of a new message to the support address, at most
// longestMailAddress long: a body too long for it keeps its first lines and
// says that the whole report is on the clipboard.
struct MailAddress {
    std::string address;
    bool shortened = false;
    bool operator==(const MailAddress&) const = default;
};
MailAddress mailAddress(const std::string& subject, const std::string& body);

// Puts the text alone on the clipboard. Needs the window application.
void copy(const std::string& text);

// Opens the report as a message titled after the printer when `mailProgram`
// finds one, else copies it; a mail program that does not open it within
// `openLimit` has failed. Learning whether there is a mail program takes the
// desktop up to a few seconds; the caller's thread goes on meanwhile.
QCoro::Task<Sent> send(std::string report, std::string printerName, MailPrograms::Check mailProgram,
                       std::chrono::milliseconds openLimit = Workspace::timeLimit);

} // namespace tonerwise::Support
