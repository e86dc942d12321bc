#pragma once
// The local database: one SQLite file "kv5.db" in the per-user application-data
// folder, reached by every part through the default connection. Main thread only.
#include <QSqlError>
#include <QString>

// Opens (and on first use creates) the database in the given folder on the
// default connection, creating the folder when missing, and carries over the
// library of an older "kv.db" found beside it. False when the file cannot be
// opened; the caller then shows the start-up failure dialog.
bool OpenDatabase(const QString& folder);

// Closes the default connection and deletes its file. False when the file
// could not be deleted (the next start then opens it again).
bool DropDatabase();

// The message of the database error dialog: the translated "DB %1 Error." of the
// context "Win" with the error's type number (1 connection, 2 statement,
// 3 transaction, 4 unknown), then the database's and the driver's text.
QString DbErrorMessage(const QSqlError& error);
