// Which of Qt Quick's renderers draws the window. Without a graphics card,
// OpenGL is a software rasteriser that takes about three times the memory and
// twice the time of Qt Quick's own software renderer for a screen like ours.
#pragma once

#include <string_view>

namespace tonerwise::Renderer {

// Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser.
bool isSoftwareOpenGL(std::string_view renderer);

// Chooses Qt Quick's software renderer when OpenGL would draw in software: no
// render node in /dev/dri, or a software rasteriser behind OpenGL. A backend
// the user named (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left to Qt. Call once
// the application object exists, before the window is made.
void choose();

} // namespace tonerwise::Renderer
