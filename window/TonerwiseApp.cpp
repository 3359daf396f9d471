#include "TonerwiseApp.h"

#include "CatalogueTranslator.h"
#include "Renderer.h"
#include "SystemAssistants.h"
#include "catalogue/Catalogue.h"
#include "desktop/Tools.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tonerwise_WindowPlugin)

namespace tonerwise::TonerwiseApp {

QVariantMap Composition::rootProperties() const {
    return {{"model", QVariant::fromValue(model.get())},
            {"stuckFlows", QVariant::fromValue(stuckFlows.get())}};
}

Composition compose(Services services, MailPrograms::Check mailProgram) {
    auto model = std::make_unique<DiagnosisModel>(std::move(services));
    auto stuckFlows = std::make_unique<StuckFlowMaker>(
        SystemAssistants::make(), std::move(mailProgram),
        [screen = model.get()] { return screen->copyOfDiagnosis(); });
    return {std::move(model), std::move(stuckFlows)};
}

std::variant<Services, RecordingFile::Unreadable> servicesFromEnvironment() {
    auto recording = qEnvironmentVariable("TONERWISE_REPLAY");
    if (recording.isEmpty())
        return LiveServices::make();
    auto read = RecordingFile::read(recording.toStdString());
    if (auto* unreadable = std::get_if<RecordingFile::Unreadable>(&read))
        return std::move(*unreadable);
    return ReplayServices::make(std::move(std::get<PrinterWorld>(read)));
}

QObject* load(QQmlApplicationEngine& engine, const Composition& composition) {
    Renderer::choose();
    // Qt 6.4 does not look for static modules there by itself.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(composition.rootProperties());
    // The language the texts are in, for what the screen does by language
    // (capitals); empty in English.
    engine.setUiLanguage(QString::fromStdString(Catalogue::language()));
    engine.load(QUrl(QStringLiteral("qrc:/Tonerwise/Window/qml/Main.qml")));
    return engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().constFirst();
}

namespace {

constexpr const char* noDisplay =
    "no display to open the window on; the headless modes need none: --check, --dump "
    "[--offline], --replay FILE";

bool displayNamed() {
    auto platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // offscreen, minimal and the like draw without a display server.
    if (!platform.isEmpty() && !platform.contains(QLatin1String("xcb")) &&
        !platform.contains(QLatin1String("wayland")))
        return true;
    return !qEnvironmentVariable("DISPLAY").isEmpty() ||
           !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// While the platform starts, Qt's messages are held back: when it cannot
// start, Qt would print several lines and abort, and the user gets our one
// line and status 1 instead.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

// What kept the platform from starting: a plugin Qt did not find (Wayland's
// is a package of its own), else no display to reach.
std::string whyNoPlatform() {
    static const QRegularExpression notFound(
        QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    for (const auto& message : held) {
        if (auto match = notFound.match(message.text); match.hasMatch())
            return "the window can't open: Qt has no \"" + match.captured(1).toStdString() +
                   "\" platform plugin here (Wayland's comes in the package qt6-wayland); the "
                   "headless modes need none: --check, --dump [--offline], --replay FILE";
    }
    return noDisplay;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", whyNoPlatform().c_str());
        std::fflush(stderr);
        _exit(1);
    }
    held.push_back({type, context.category, text});
}

std::unique_ptr<QGuiApplication> startPlatform(int& argc, char** argv) {
    previousHandler = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const auto& message : held) {
        QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
    return application;
}

} // namespace

int run(int argc, char** argv) {
    // Read before anything else, so a bad recording is one line and status 1.
    auto chosen = servicesFromEnvironment();
    if (auto* unreadable = std::get_if<RecordingFile::Unreadable>(&chosen)) {
        std::fprintf(stderr, "%s\n", unreadable->reason.c_str());
        return 1;
    }
    auto services = std::move(std::get<Services>(chosen));
    if (!displayNamed()) {
        std::fprintf(stderr, "%s\n", noDisplay);
        return 1;
    }

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TONERWISE_APP_ID));
    auto application = startPlatform(argc, argv);
    CatalogueTranslator::install();

    int status = 1;
    {
        auto composition = compose(std::move(services));
        QQmlApplicationEngine engine;
        if (load(engine, composition))
            status = application->exec();
        // A collection may still be browsing the network, or a fix waiting for
        // a tool; nothing waits for them, and nothing of the window is worth
        // tidying up behind them.
        if (LiveServices::working()) {
            // A tool a fix waits for goes with the window.
            Tools::endRunning();
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(status);
        }
    }
    return status;
}

} // namespace tonerwise::TonerwiseApp
