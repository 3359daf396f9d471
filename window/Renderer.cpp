#include "Renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>

namespace tonerwise::Renderer {

namespace {

bool hasRenderNode() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD"))
            return true;
    }
    return false;
}

// Loads the OpenGL driver once to ask for its name; empty when there is none.
std::string openGLRenderer() {
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return {};
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    context.doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareOpenGL(std::string_view renderer) {
    // Mesa's llvmpipe, softpipe and its older swrast ("Software Rasterizer");
    // "LLVM" alone is also in the names of AMD's hardware drivers.
    static constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe",
                                                              "software rasterizer", "swrast"};
    std::string lowered(renderer);
    for (auto& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto name : software) {
        if (lowered.find(name) != std::string::npos)
            return true;
    }
    return false;
}

void choose() {
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
        !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    if (hasRenderNode() && !isSoftwareOpenGL(openGLRenderer()))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // On Wayland the pictures then go to the compositor in shared memory. This
    // Qt asks its OpenGL layer whether it may draw a window frame of its own,
    // which loads Mesa's software OpenGL (twice the window's memory) for that
    // question alone; without that frame the compositor's, if any, is used.
    if (QGuiApplication::platformName() == QLatin1String("wayland") &&
        !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

} // namespace tonerwise::Renderer
