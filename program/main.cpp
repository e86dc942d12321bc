#include "app/Branding.h"
#include "platform/AccessBus.h"
#include "program/Startup.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so that it needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", AppName, AppVersion);
            return 0;
        }
    PrepareToolkit();
    QApplication app(argc, argv);
    GuardAccessibilityBusJoin(app);
    return RunStartup(app);
}
