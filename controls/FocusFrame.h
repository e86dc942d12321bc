#pragma once
// The frame that shows which control the keyboard is on. It is drawn over the
// control's own children (a row's labels cover its whole surface), in two tones, a
// dark ring inside a light one, so that it stands out on the light side panel, on
// its coloured headers and on the dark control bar alike. It takes no mouse events.
// GUI thread only.
#include <QColor>

class QWidget;

// Gives `widget` the frame: shown while the widget has the keyboard focus.
void AddFocusFrame(QWidget* widget);

// The frame's two tones and its width in pixels.
inline constexpr int FocusFrameWidth = 4;
QColor FocusFrameOuter();
QColor FocusFrameInner();
