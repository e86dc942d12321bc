#pragma once
// The accessibility bus on Linux desktops (AT-SPI), joined whether it was up
// before the program or starts after it.
class QCoreApplication;

// Installs, on the application object, the guard that keeps Qt's accessibility
// bridge from setting itself up before its connection to the accessibility bus
// exists. Call it right after the application object is made, before the first
// widget. Once the bridge has been seen (or when the program runs without one)
// the guard takes itself away; calling it again does nothing.
void GuardAccessibilityBusJoin(QCoreApplication& app);
