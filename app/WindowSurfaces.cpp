#include "app/WindowSurfaces.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace {
bool forced = false; // ChooseWindowSurfaces made windows raster-only (GUI thread)
} // namespace

void ChooseWindowSurfaces(bool gpu) {
    forced = !gpu;
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, forced);
}

void AllowOpenGlChildren(QWidget* widget) {
    if (!forced) return;
    forced = false;
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    QWidget* top = widget ? widget->window() : nullptr;
    QWindow* handle = top ? top->windowHandle() : nullptr;
    // A window not made yet is made with the right surface when it is shown.
    if (!handle || handle->surfaceType() != QSurface::RasterSurface) return;
    // The toolkit composes OpenGL children only into a window made for them: a
    // raster-only one stays blank where they are.
    const bool shown = top->isVisible();
    handle->destroy();
    handle->setSurfaceType(QSurface::RasterGLSurface);
    handle->create();
    if (shown) top->show();
}
