/*
 * Translates between DownloadEntry values and rows of the downloads table, one statement per
 * function. The id that List reads or Add returns is the key Remove takes.
 */
#include "downloads/DownloadStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace DownloadStore {

std::vector<DownloadEntry> List(QSqlError* error) {
    std::vector<DownloadEntry> rows;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT * FROM downloads"))) {
        if (error) *error = q.lastError();
        return rows;
    }
    while (q.next()) {
        DownloadEntry e;
        // Columns are read by name, so their order in the table does not matter.
        e.id = q.value(QStringLiteral("id")).toLongLong();
        e.lid = q.value(QStringLiteral("lid")).toByteArray();
        e.cid = q.value(QStringLiteral("cid")).toByteArray();
        e.mid = q.value(QStringLiteral("mid")).toByteArray();
        e.low = q.value(QStringLiteral("low")).toInt() != 0;
        e.size = q.value(QStringLiteral("size")).toLongLong();
        e.name = q.value(QStringLiteral("name")).toString();
        rows.push_back(std::move(e));
    }
    return rows;
}

qint64 Add(const DownloadEntry& entry) {
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
    // Values fill the question marks in the order they are bound, so these calls must follow the
    // column list above.
    q.addBindValue(entry.lid);
    q.addBindValue(entry.cid);
    q.addBindValue(entry.mid);
    q.addBindValue(entry.low ? 1 : 0);
    q.addBindValue(entry.size);
    q.addBindValue(entry.name);
    if (!q.exec()) return -1;
    const QVariant id = q.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

// An id that matches no row still gives true, because the statement itself succeeds.
bool Remove(qint64 id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"));
    q.addBindValue(id);
    return q.exec();
}

} // namespace DownloadStore
