// The support request: a note of the user's own, handed with the report to
// the mail program or the clipboard, and what became of it.
#pragma once

#include "desktop/MailPrograms.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <string>

namespace tonerwise {

class SupportRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A still-stuck flow holds the support request")

    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

  public:
    // The longest note.
    static constexpr qsizetype longestNote = 10'000;

    explicit SupportRequest(MailPrograms::Check mailProgram, QObject* parent = nullptr);

    QString note() const { return note_; }
    void setNote(const QString& note);
    QString status() const { return status_; } // empty: none

    // One request at a time: the desktop may take seconds to say whether it
    // has a mail program.
    void send(std::string report, std::string printerName);
    void copy(const std::string& report);

  signals:
    void noteChanged();
    void statusChanged();

  private:
    QCoro::Task<> deliver(std::string report, std::string printerName);
    void setStatus(QString status);

    MailPrograms::Check mailProgram_;
    QString note_;
    QString status_;
    bool sending_ = false;
};

} // namespace tonerwise
