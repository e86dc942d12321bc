#pragma once
// The time of an exam's last failed attempt: the row of the table "metas" with the
// exam's 12-byte identifier and key 0, its num the time in whole seconds since
// 1970-01-01 UTC. Every value is bound. GUI thread only, on the default connection.
#include <QByteArray>
#include <QtGlobal>

namespace ExamStore {

// The stored time, 0 when there is none (no failed attempt).
qint64 LastFailed(const QByteArray& examId);
// Stores the time; true when the statement succeeded.
bool SetLastFailed(const QByteArray& examId, qint64 seconds);

} // namespace ExamStore
