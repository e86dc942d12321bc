#include "app/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const kSchema[] = {
    "CREATE TABLE licenses (lid BLOB PRIMARY KEY, user BLOB, info TEXT)",
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, "
    "last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, low "
    "INTEGER, "
    "size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
};

const char* const kOldConnection = "kv4";

qint64 SchemaVersion(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'")) || !q.next()) return 0;
    // Text that is not a number reads as 0.
    return q.value(0).toString().toLongLong();
}

// Copies the groups and courses of the previous generation's database into the
// new one. Single inserts that fail (a row copied by an earlier, interrupted run)
// are skipped. True when both tables were read to their end.
bool CopyOld(const QSqlDatabase& old, const QSqlDatabase& db) {
    QSqlQuery groups(old);
    QSqlQuery addGroup(db);
    addGroup.prepare(QStringLiteral("INSERT INTO licenses (lid) VALUES (?)"));
    if (!groups.exec(QStringLiteral("SELECT lid FROM licenses"))) return false;
    while (groups.next()) {
        addGroup.bindValue(0, groups.value(0));
        addGroup.exec();
    }
    if (groups.lastError().isValid()) return false;

    QSqlQuery courses(old);
    QSqlQuery addCourse(db);
    addCourse.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
    if (!courses.exec(QStringLiteral("SELECT * FROM courses"))) return false;
    while (courses.next()) {
        addCourse.bindValue(0, courses.value(QStringLiteral("lid")));
        addCourse.bindValue(1, courses.value(QStringLiteral("cid")));
        addCourse.bindValue(2, courses.value(QStringLiteral("info")));
        addCourse.bindValue(3, courses.value(QStringLiteral("path")));
        addCourse.exec();
    }
    return !courses.lastError().isValid();
}

// Carries the library of an older "kv.db" over and renames that file, so that it
// is never read again. A file that does not open or whose tables cannot be read
// keeps its name: nothing of it was carried over, and the next start tries again.
void MigrateOld(const QSqlDatabase& db, const QDir& dir) {
    const QString oldPath = dir.filePath(QStringLiteral("kv.db"));
    if (!QFile::exists(oldPath)) return;
    bool copied = false;
    {
        QSqlDatabase old =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kOldConnection));
        old.setDatabaseName(oldPath);
        if (old.open()) {
            copied = CopyOld(old, db);
            old.close();
        }
    }
    QSqlDatabase::removeDatabase(QLatin1String(kOldConnection));
    if (!copied) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm"));
    QFile::rename(oldPath, dir.filePath(QStringLiteral("kv4@") + stamp + QStringLiteral(".db")));
}

} // namespace

bool OpenDatabase(const QString& folder) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    QDir dir(folder);
    if (folder.isEmpty() || !dir.mkpath(QStringLiteral("."))) return false;
    db.setDatabaseName(dir.filePath(QStringLiteral("kv5.db")));
    if (!db.open()) return false;

    const qint64 version = SchemaVersion(db);
    if (version == 0) {
        QSqlQuery q(db);
        for (const char* statement : kSchema)
            q.exec(QLatin1String(statement));
        q.exec(QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '1')"));
    } else if (version != 1) {
        return true; // a newer schema is used as it stands
    }
    MigrateOld(db, dir);
    return true;
}

bool DropDatabase() {
    QString path;
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        path = db.databaseName();
        db.close();
    }
    if (path.isEmpty() || !QFile::exists(path)) return true;
    return QFile::remove(path);
}

QString DbErrorMessage(const QSqlError& error) {
    // The database's text, a space unless it ends in a line break, the driver's text.
    QString text = error.databaseText();
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char(' ');
    text += error.driverText();
    return QStringLiteral("<div>") +
           QCoreApplication::translate("Win", "DB %1 Error.").arg(static_cast<int>(error.type())) +
           QStringLiteral("</div></div>") + text + QStringLiteral("</div>");
}
