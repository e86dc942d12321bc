/*
 * Keeps one number per exam in a database row; a missing row and a failed query both read as 0.
 */
#include "player/ExamStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace ExamStore {

qint64 LastFailed(const QByteArray& examId) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(examId);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool SetLastFailed(const QByteArray& examId, qint64 seconds) {
    QSqlQuery q;
    // REPLACE removes an older row only where a unique key covers it.
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(examId);
    q.addBindValue(seconds);
    return q.exec();
}

} // namespace ExamStore
