/*
 * Hands a report to the mail program or the clipboard and turns the outcome into a sentence for
 * the panel. Sending runs as a coroutine, since the desktop may answer late, and the sentence is
 * chosen by what Support says became of the message; copying is done within the call. One flag,
 * set for the length of a delivery, keeps a second one from starting.
 */
#include "SupportRequest.h"

#include "StuckText.h"
#include "desktop/Support.h"
#include "window/Changed.h"

#include <QPointer>

namespace tonerwise {

using StuckText::qt;
using StuckText::tr;

SupportRequest::SupportRequest(MailPrograms::Check mailProgram, QObject* parent)
    : QObject(parent), mailProgram_(std::move(mailProgram)) {}

void SupportRequest::setNote(const QString& note) {
    // The note is cut before it is compared and kept, so it holds at most longestNote UTF-16
    // units.
    if (changed(note_, note.left(longestNote)))
        emit noteChanged();
}

void SupportRequest::send(std::string report, std::string printerName) {
    if (!sending_)
        deliver(std::move(report), std::move(printerName));
}

QCoro::Task<> SupportRequest::deliver(std::string report, std::string printerName) {
    // Set before the first wait, so a second press meanwhile finds it true in send() and is
    // dropped.
    sending_ = true;
    // The panel can close during the wait and take this object with it. The pointer is null then,
    // and no member may be touched.
    QPointer<SupportRequest> self(this);
    auto sent = co_await Support::send(std::move(report), std::move(printerName), mailProgram_);
    if (!self)
        co_return;
    sending_ = false;
    switch (sent) {
    case Support::Sent::openedMail:
        setStatus(tr("It's waiting in your mail program, ready to go — nothing has been "
                     "sent yet. Read it, add anything you like, then press send."));
        break;
    case Support::Sent::openedMailShortened:
        setStatus(tr("It's waiting in your mail program — nothing has been sent yet. It "
                     "was too long to fit in whole, so I've copied all of it too: paste "
                     "it into the email in place of what's there, then press send."));
        break;
    case Support::Sent::mailProgramFailed:
        setStatus(tr("Your mail program didn't open, so I've copied the message instead. "
                     "Paste it into an email to %1 — that address is here to copy too.")
                      .arg(qt(Support::address())));
        break;
    case Support::Sent::copiedToClipboard:
        setStatus(tr("This computer hasn't got a mail program set up, so I've copied the "
                     "message instead. Paste it into an email to %1 — that address is "
                     "here to copy too.")
                      .arg(qt(Support::address())));
        break;
    }
}

void SupportRequest::copy(const std::string& report) {
    Support::copy(report);
    setStatus(tr("Copied. Paste it into an email to %1.").arg(qt(Support::address())));
}

void SupportRequest::setStatus(QString status) {
    if (changed(status_, std::move(status)))
        emit statusChanged();
}

} // namespace tonerwise
