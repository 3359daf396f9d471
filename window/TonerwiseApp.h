// The window application: one window, the diagnosis screen over its model.
#pragma once

#include "DiagnosisModel.h"
#include "Services.h"
#include "recordings/RecordingFile.h"
#include "stuck/StuckFlowMaker.h"

#include <QVariantMap>
#include <memory>
#include <variant>

class QQmlApplicationEngine;
class QObject;

namespace tonerwise::TonerwiseApp {

// What the window is made of, made in one place: each service and model the
// screen's root needs, and the root's required properties that hand them over.
struct Composition {
    std::unique_ptr<DiagnosisModel> model;
    // Makes the still-stuck panel's flow over the system's assistants.
    std::unique_ptr<StuckFlowMaker> stuckFlows;

    QVariantMap rootProperties() const;
};

// `mailProgram` says whether the support request can open a message: the
// desktop's answer unless a test puts its own in.
Composition compose(Services services, MailPrograms::Check mailProgram = MailPrograms::available);

// The services the environment asks for: a recording's when TONERWISE_REPLAY
// names one, otherwise this computer's; or why the recording gives none.
std::variant<Services, RecordingFile::Unreadable> servicesFromEnvironment();

// Loads the window into `engine`, drawn by the renderer that suits this
// computer (Renderer::choose); returns it, or null when it could not be made.
QObject* load(QQmlApplicationEngine& engine, const Composition& composition);

// Runs the window application to its end; returns the exit status.
int run(int argc, char** argv);

} // namespace tonerwise::TonerwiseApp
