/*
 * Turns what QML can pass, a panel and a list of strings, into a new flow or an update to an open
 * one. Both paths convert the evidence to UTF-8 strings and call the diagnosis function at that
 * moment, so a flow gets the diagnosis as it stands at the call.
 */
#include "StuckFlowMaker.h"

#include <QQmlEngine>

namespace tonerwise {

StuckFlowMaker::StuckFlowMaker(StuckFlow::HelperMaker helpers, MailPrograms::Check mailProgram,
                               DiagnosisOnScreen diagnosis, QObject* parent)
    : QObject(parent), helpers_(std::move(helpers)), mailProgram_(std::move(mailProgram)),
      diagnosis_(std::move(diagnosis)) {}

namespace {

std::vector<std::string> lines(const QStringList& evidence) {
    std::vector<std::string> result;
    for (const auto& line : evidence)
        result.push_back(line.toStdString());
    return result;
}

} // namespace

StuckFlow* StuckFlowMaker::open(QObject* panel, const QStringList& evidence,
                                bool startAtHelpers) const {
    StuckFlow::Inputs inputs{
        .evidence = lines(evidence), .diagnosis = diagnosis_(), .startAtHelpers = startAtHelpers};
    auto* flow = new StuckFlow(std::move(inputs), helpers_, mailProgram_, panel);
    // The panel owns it, not the script engine's collector.
    QQmlEngine::setObjectOwnership(flow, QQmlEngine::CppOwnership);
    return flow;
}

void StuckFlowMaker::follow(StuckFlow* flow, const QStringList& evidence) const {
    // With a null flow there is nothing to update: the evidence isn't converted and the diagnosis
    // isn't read.
    if (flow)
        flow->follow(lines(evidence), diagnosis_());
}

} // namespace tonerwise
