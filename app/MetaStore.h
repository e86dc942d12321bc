#pragma once
// The numbers kept per identifier in the table "metas" under key 0: a media item's
// resume second (written when it closes, read by the decoder when it opens) and an
// exam's last failed attempt, in whole seconds since 1970-01-01 UTC. Every value is
// bound. GUI thread only, on the default connection.
#include <QByteArray>
#include <QtGlobal>

class QSqlError;

namespace MetaStore {

// The stored number, 0 when there is none (or it could not be read).
qint64 Number(const QByteArray& id);
// The stored number into `num` (0 when there is none); false when the statement
// failed, with its error in `error` when given.
bool Read(const QByteArray& id, qint64& num, QSqlError* error = nullptr);
// Stores the number; true when the statement succeeded, else its error goes to
// `error` when given.
bool SetNumber(const QByteArray& id, qint64 num, QSqlError* error = nullptr);

} // namespace MetaStore
