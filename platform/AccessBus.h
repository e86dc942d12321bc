#pragma once
// The accessibility bus on Linux desktops (AT-SPI), joined whether it was up
// before the program or starts after it.
class QCoreApplication;

// Installs, on the application object, the guard that keeps Qt's accessibility
// bridge from setting itself up before its connection to the accessibility bus
// exists (AccessBus.cpp says why). Call it right after the application object is
// made, before the first widget. It takes itself away once it has seen the bridge's
// first queued call; without a bridge (another platform, no session bus) it stays,
// looking at queued calls only. Calling it again while it is there does nothing.
void GuardAccessibilityBusJoin(QCoreApplication& app);
