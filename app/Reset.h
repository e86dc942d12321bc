#pragma once
#include <QString>

// Closes the default connection, deletes the database file, starts a new
// instance of `program` without arguments (detached) and asks the application
// to quit. The course files in the storage folders are not touched; a failed
// delete is not reported (the new instance then opens the old file).
void ResetDatabase();
void ResetDatabase(const QString& program);
