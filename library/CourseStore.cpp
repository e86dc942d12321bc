#include "library/CourseStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace CourseStore {

std::vector<CourseRow> List(QSqlError* error) {
    std::vector<CourseRow> rows;
    QSqlQuery q;
    q.setForwardOnly(true);
    const bool ok = q.exec(QStringLiteral("SELECT c.lid, c.cid, c.path, c.info FROM courses AS c "
                                          "JOIN licenses AS l ON c.lid = l.lid ORDER BY c.last DESC"));
    if (error) *error = q.lastError();
    if (!ok) return rows;
    while (q.next())
        rows.push_back({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toString(),
                        q.value(3).toString()});
    if (error) *error = q.lastError();
    if (q.lastError().isValid()) rows.clear();
    return rows;
}

bool Touch(const QByteArray& lid, const QByteArray& cid, qint64 msecsSinceEpoch) {
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"));
    q.addBindValue(msecsSinceEpoch);
    q.addBindValue(lid);
    q.addBindValue(cid);
    return q.exec();
}

bool Record(const QByteArray& lid, const QByteArray& cid, CourseRecord& record, bool& found,
            QSqlError* error) {
    found = false;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.info, c.data, c.path, l.user, l.info FROM courses AS c "
                             "JOIN licenses AS l ON c.lid = l.lid WHERE c.lid = ? AND c.cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    const bool ok = q.exec();
    if (error) *error = q.lastError();
    if (!ok) return false;
    if (q.next()) {
        found = true;
        record.info = q.value(0).toString();
        record.data = q.value(1).toByteArray();
        record.path = q.value(2).toString();
        record.user = q.value(3).toByteArray();
        record.settings = q.value(4).toByteArray();
    }
    if (q.lastError().isValid()) {
        if (error) *error = q.lastError();
        found = false;
        return false;
    }
    return true;
}

bool SetUser(const QByteArray& lid, const QByteArray& user) {
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE licenses SET user=? WHERE lid=?"));
    q.addBindValue(user);
    q.addBindValue(lid);
    return q.exec();
}

bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path) {
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?"));
    q.addBindValue(path);
    q.addBindValue(lid);
    q.addBindValue(cid);
    return q.exec();
}

bool Delete(const QByteArray& lid, const QByteArray& cid) {
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    return q.exec();
}

namespace {

bool Run(QSqlQuery& q, QSqlError* error) {
    const bool ok = q.exec();
    if (error) *error = q.lastError();
    return ok;
}

} // namespace

bool FindGroup(const QByteArray& lid, bool& found, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM licenses WHERE lid = ?"));
    q.addBindValue(lid);
    found = false;
    if (!Run(q, error)) return false;
    found = q.next();
    return true;
}

bool FindCourse(const QByteArray& lid, const QByteArray& cid, bool& found, QString* path, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT path FROM courses WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    found = false;
    if (!Run(q, error)) return false;
    found = q.next();
    if (found && path) *path = q.value(0).toString();
    return true;
}

bool AddGroup(const QByteArray& lid, const QByteArray& user, const QString& info, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(user);
    q.addBindValue(info);
    return Run(q, error);
}

bool AddCourse(const QByteArray& lid, const QByteArray& cid, const QByteArray& data, const QString& info,
               const QString& path, qint64 sync, QSqlError* error) {
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO courses (lid, cid, data, info, path, sync) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(data);
    q.addBindValue(info);
    q.addBindValue(path);
    q.addBindValue(sync);
    return Run(q, error);
}

int CountCourses(const QByteArray& lid, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM courses WHERE lid = ?"));
    q.addBindValue(lid);
    if (!Run(q, error) || !q.next()) return -1;
    return q.value(0).toInt();
}

bool DeleteDownloads(const QByteArray& lid, const QByteArray& cid, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM downloads WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    return Run(q, error);
}

bool DeleteGroup(const QByteArray& lid, QSqlError* error) {
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM licenses WHERE lid = ?"));
    q.addBindValue(lid);
    return Run(q, error);
}

} // namespace CourseStore
