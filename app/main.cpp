/*
 * Prepares the toolkit before QApplication exists, then returns RunStartup's exit code.
 */
#include "app/Startup.h"
#include "platform/AccessBus.h"

#include <QApplication>

int main(int argc, char** argv) {
    PrepareToolkit();
    QApplication app(argc, argv);
    GuardAccessibilityBusJoin(app);
    return RunStartup(app);
}
