// Makes the still-stuck panel its flow. The window hands one to its screen,
// holding the assistants the flows talk to and a way to read the diagnosis on
// screen, which QML cannot carry.
#pragma once

#include "StuckFlow.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tonerwise {

class StuckFlowMaker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window makes the one maker")

  public:
    using DiagnosisOnScreen = std::function<std::optional<Diagnosis>()>;

    StuckFlowMaker(StuckFlow::HelperMaker helpers, MailPrograms::Check mailProgram,
                   DiagnosisOnScreen diagnosis, QObject* parent = nullptr);

    // A fresh flow belonging to `panel`, so that it goes when the panel goes.
    Q_INVOKABLE tonerwise::StuckFlow* open(QObject* panel, const QStringList& evidence,
                                           bool startAtHelpers) const;
    // The open flow follows the facts on screen.
    Q_INVOKABLE void follow(tonerwise::StuckFlow* flow, const QStringList& evidence) const;

  private:
    StuckFlow::HelperMaker helpers_;
    MailPrograms::Check mailProgram_;
    DiagnosisOnScreen diagnosis_;
};

} // namespace tonerwise
