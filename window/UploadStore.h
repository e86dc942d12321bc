#pragma once
// The upload queue's statements on the table "uploads", on the default
// connection: one complete request body per row, stored before the first attempt
// and deleted once the service accepted it. Every value is bound. GUI thread only.
#include <QByteArray>
#include <QSqlError>
#include <vector>

struct UploadRow {
    qint64 id = -1;
    QByteArray body;
};

namespace UploadStore {

// Stores a request body; the new row's id, or -1 when the insert failed.
qint64 Add(const QByteArray& body);

// Deletes the row; true when the statement succeeded.
bool Remove(qint64 id);

// Every stored row, in the order the table returns them. On a failing query the
// list is empty and `error` (when given) holds the error.
std::vector<UploadRow> All(QSqlError* error = nullptr);

} // namespace UploadStore
