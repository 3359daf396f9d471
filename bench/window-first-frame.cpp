// The window as the program makes it over a recording, timed to its first
// frame with a diagnosis on screen:
//   window-first-frame RECORDING LAUNCHED_NS
// LAUNCHED_NS: the wall clock in nanoseconds just before this program was
// started. Prints the milliseconds since then, the peak resident size in KiB
// after that frame, and the renderer that drew it.
#include "recordings/RecordingFile.h"
#include "window/TonerwiseApp.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>

using namespace tonerwise;

namespace {

long long wallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

const char* rendererName(QSGRendererInterface::GraphicsApi api) {
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "OpenGL";
    case QSGRendererInterface::Vulkan:
        return "Vulkan";
    default:
        return "other";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-first-frame RECORDING LAUNCHED_NS\n");
        return 2;
    }
    const long long launched = std::stoll(argv[2]);
    auto world = RecordingFile::read(argv[1]);
    if (auto* unreadable = std::get_if<RecordingFile::Unreadable>(&world)) {
        std::fprintf(stderr, "%s\n", unreadable->reason.c_str());
        return 1;
    }
    auto services = ReplayServices::make(std::move(std::get<PrinterWorld>(world)));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication application(argc, argv);
    auto composition = TonerwiseApp::compose(std::move(services));
    QQmlApplicationEngine engine;
    auto* window = qobject_cast<QQuickWindow*>(TonerwiseApp::load(engine, composition));
    if (!window)
        return 1;

    // The frame counts once the scene it shows was taken from a screen with a
    // diagnosis; the render thread, if any, reads only these two flags.
    std::atomic<bool> diagnosed{false}, synchronised{false};
    std::atomic<long long> drawnAt{0};
    QObject::connect(composition.model.get(), &DiagnosisModel::checkingChanged,
                     [&] { diagnosed = !composition.model->checking(); });
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window, [&] { synchronised = diagnosed.load(); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (synchronised && drawnAt == 0) {
                drawnAt = wallClockNs();
                QMetaObject::invokeMethod(&application, &QGuiApplication::quit,
                                          Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    application.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld %s\n", (drawnAt - launched) / 1e6, usage.ru_maxrss,
                rendererName(window->rendererInterface()->graphicsApi()));
    return 0;
}
