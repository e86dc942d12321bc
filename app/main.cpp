#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    PrepareToolkit();
    QApplication app(argc, argv);
    return RunStartup(app);
}
