#pragma once
// Whether the toolkit loads OpenGL. While the GPU video surface is not chosen the
// program's windows are raster-only, so that the window system's OpenGL
// integration, and with it the whole GL driver (about 50 ms of processor time and
// 50 MB at start-up), is never loaded. Choosing that surface later makes the main
// window able to show it. GUI thread.
class QWidget;

// Before the first window: windows made from now on are raster-only unless `gpu`.
void ChooseWindowSurfaces(bool gpu);

// Before an OpenGL child widget goes into the window of `widget`: windows made
// from now on may hold OpenGL again, and that window, when it was made
// raster-only above, gets a new native window that can show it (shown again
// when it was shown). Nothing happens when ChooseWindowSurfaces never made
// windows raster-only.
void AllowOpenGlChildren(QWidget* widget);
