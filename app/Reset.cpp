/*
 * Deletes the database before launching the new instance, which could otherwise open the old file.
 */
#include "app/Reset.h"

#include "app/Database.h"

#include <QCoreApplication>
#include <QProcess>

void ResetDatabase() {
    ResetDatabase(QCoreApplication::applicationFilePath());
}

void ResetDatabase(const QString& program) {
    DropDatabase();
    QProcess::startDetached(program, {});
    QCoreApplication::quit();
}
