/*
 * Reads and writes two kinds of row in the table metas: item bitmaps under key 1 and course marks
 * under key 2. Both setters go through Replace, which writes num and buf together. The readers
 * turn a failed query and a missing row into the same empty value, so a caller cannot tell them
 * apart.
 */
#include "progress/ProgressStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace ProgressStore {

namespace {

bool Replace(const QByteArray& id, int key, qint64 num, const QByteArray& buf) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num, buf) VALUES (?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(key);
    q.addBindValue(num);
    // An empty array would bind as NULL: a mark without bytes is stored as an empty blob.
    q.addBindValue(buf.isNull() ? QByteArray("") : buf);
    return q.exec();
}

} // namespace

QHash<QByteArray, QByteArray> Items() {
    QHash<QByteArray, QByteArray> items;
    QSqlQuery q;
    // The rows are walked once from first to last, so the driver need not keep those already
    // passed.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, buf FROM metas WHERE key=1"))) return items;
    while (q.next())
        items.insert(q.value(0).toByteArray(), q.value(1).toByteArray());
    return items;
}

QByteArray Item(const QByteArray& id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT buf FROM metas WHERE id=? AND key=1"));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return QByteArray();
    return q.value(0).toByteArray();
}

bool SetItem(const QByteArray& id, int count, const QByteArray& bits) {
    return Replace(id, 1, count, bits);
}

QHash<QByteArray, CourseMark> Courses() {
    QHash<QByteArray, CourseMark> courses;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, num, buf FROM metas WHERE key=2"))) return courses;
    while (q.next())
        courses.insert(q.value(0).toByteArray(), CourseMark{q.value(1).toInt(), q.value(2).toByteArray()});
    return courses;
}

CourseMark Course(const QByteArray& lid, const QByteArray& cid) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num, buf FROM metas WHERE id=? AND key=2"));
    // The two ids are joined without a separator and in the same order as in SetCourse; another
    // order would look for another row.
    q.addBindValue(lid + cid);
    if (!q.exec() || !q.next()) return CourseMark{};
    return CourseMark{q.value(0).toInt(), q.value(1).toByteArray()};
}

bool SetCourse(const QByteArray& lid, const QByteArray& cid, const CourseMark& mark) {
    return Replace(lid + cid, 2, mark.percent, mark.last);
}

} // namespace ProgressStore
