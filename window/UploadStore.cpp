/*
 * Each function runs its own query on the default connection, so calls share only the table.
 */
#include "window/UploadStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace UploadStore {

qint64 Add(const QByteArray& body) {
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    q.addBindValue(body);
    if (!q.exec()) return -1;
    bool ok = false;
    const qint64 id = q.lastInsertId().toLongLong(&ok);
    return ok ? id : -1;
}

bool Remove(qint64 id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
    q.addBindValue(id);
    // An id that matches no row also gives true, since deleting nothing is no SQL error.
    return q.exec();
}

std::vector<UploadRow> All(QSqlError* error) {
    std::vector<UploadRow> rows;
    QSqlQuery q;
    q.setForwardOnly(true);
    const bool ok = q.exec(QStringLiteral("SELECT * FROM uploads"));
    if (error) *error = q.lastError();
    if (!ok) return rows;
    while (q.next())
        rows.push_back(
            {q.value(QStringLiteral("id")).toLongLong(), q.value(QStringLiteral("body")).toByteArray()});
    if (error) *error = q.lastError();
    // next() returns false both at the end and on a failure; after a failure the rows already read
    // are dropped.
    if (q.lastError().isValid()) rows.clear();
    return rows;
}

} // namespace UploadStore
