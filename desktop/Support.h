// The support request: a plain-text report of what the program found, handed
// to the user's mail program, or copied when no mail program takes it. Nothing
// is ever sent without the user.
#pragma once

#include "rules/Diagnosis.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Support {

enum class Sent {
    openedMail,       // a new message is open in the mail program, not yet sent
    copiedToClipboard // no mail program took it; the report is on the clipboard
};

// The application's version from the information file, or "?".
std::string appVersion();

// The report: the user's note, the diagnosis (none when the check had not
// finished), up to 40 evidence lines and this computer's versions.
std::string report(const std::optional<Diagnosis>& diagnosis,
                   const std::vector<std::string>& evidence, const std::string& note);

// The support address from the information file, else the one built in.
std::string address();

// Opens a new message to the support address; true when a mail program took it.
bool composeEmail(const std::string& subject, const std::string& body);

// Puts the text alone on the clipboard. Needs the window application.
void copy(const std::string& text);

// Opens the report as a message titled after the printer, else copies it.
Sent send(const std::string& report, const std::string& printerName);

} // namespace tonerwise::Support
