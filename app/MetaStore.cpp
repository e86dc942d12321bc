/*
 * Reads and writes one number per identifier; a missing row counts as a successful read of 0.
 */
#include "app/MetaStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace MetaStore {

// Hides a failed read behind 0; use Read where the difference matters.
qint64 Number(const QByteArray& id) {
    qint64 num = 0;
    return Read(id, num) ? num : 0;
}

bool Read(const QByteArray& id, qint64& num, QSqlError* error) {
    num = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(id);
    if (!q.exec()) {
        if (error) *error = q.lastError();
        return false;
    }
    if (q.next()) num = q.value(0).toLongLong();
    return true;
}

bool SetNumber(const QByteArray& id, qint64 num, QSqlError* error) {
    QSqlQuery q;
    // REPLACE rewrites the whole row, so any "buf" stored under key 0 is lost.
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(id);
    q.addBindValue(num);
    if (q.exec()) return true;
    if (error) *error = q.lastError();
    return false;
}

} // namespace MetaStore
