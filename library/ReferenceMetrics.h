#pragma once
// The font metrics the list rows elide their texts with: the family "kvfont" at a
// size where the average character is 0.78 pixels wide per hundred points measured
// at 100 points. Made on first use (the main window asks for it once while it
// builds itself); needs the application object. GUI thread only.
#include <QFontMetrics>

const QFontMetrics& ReferenceMetrics();

// The point size of the reference font for an average character width of
// `averageWidth` pixels at 100 points: floor(78.0 / averageWidth * 100).
int ReferencePointSize(int averageWidth);
