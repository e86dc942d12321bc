#pragma once
// The statements of the download list (table "downloads") on the default
// connection. Every outside value is bound. GUI thread only.
#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <vector>

// One listed file as stored.
struct DownloadEntry {
    qint64 id = 0;
    QByteArray lid;
    QByteArray cid;
    QByteArray mid;
    bool low = false;
    qint64 size = 0; // the media size of that variant, header not included
    QString name;
};

namespace DownloadStore {

// Every row in the database's order; empty (with `error` when given) on failure.
std::vector<DownloadEntry> List(QSqlError* error = nullptr);
// Inserts a row; its id, or -1 when the statement failed (for example because the
// item and variant are listed already).
qint64 Add(const DownloadEntry& entry);
// Removes a row; true when the statement succeeded.
bool Remove(qint64 id);

} // namespace DownloadStore
