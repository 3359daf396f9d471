/*
 * Builds a new StuckFlow at each open from the stored helper maker and the evidence passed in. The
 * diagnosis is asked for at that moment, so a flow starts from the current one, not from the one
 * at construction.
 */
#include "StuckFlowMaker.h"

#include <QQmlEngine>

namespace tonerwise {

StuckFlowMaker::StuckFlowMaker(StuckFlow::HelperMaker helpers, DiagnosisOnScreen diagnosis,
                               QObject* parent)
    : QObject(parent), helpers_(std::move(helpers)), diagnosis_(std::move(diagnosis)) {}

StuckFlow* StuckFlowMaker::open(QObject* panel, const QStringList& evidence,
                                bool startAtHelpers) const {
    StuckFlow::Inputs inputs{.diagnosis = diagnosis_(), .startAtHelpers = startAtHelpers};
    for (const auto& line : evidence)
        inputs.evidence.push_back(line.toStdString());
    auto* flow = new StuckFlow(std::move(inputs), helpers_, panel);
    // The panel owns it, not the script engine's collector.
    QQmlEngine::setObjectOwnership(flow, QQmlEngine::CppOwnership);
    return flow;
}

} // namespace tonerwise
