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

} // namespace CourseStore
