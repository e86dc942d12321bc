#pragma once
// The small mark of a row's progress, drawn in the colour of the row's text so
// that it follows the tree's style (the current row's highlight too): an empty
// ring (not started), a ring filled in proportion to the share (in progress), a
// filled disc with a tick (completed), a star (passed), a padlock (locked). Marks
// are kept per state, share in tenths, colour and pixel ratio. GUI thread only.
#include "progress/ProgressRules.h"

#include <QColor>
#include <QPixmap>

// The side of a mark in device-independent pixels: that of the type icons.
inline constexpr int kProgressMarkSize = 13;

QPixmap ProgressMark(Progress::State state, int percent, const QColor& colour, qreal ratio = 1.0);
