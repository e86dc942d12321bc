#pragma once
// The numbers kept per identifier in the table "metas" under key 0: a media item's
// resume second (written when it closes, read by the decoder when it opens) and an
// exam's last failed attempt, in whole seconds since 1970-01-01 UTC. Every value is
// bound. GUI thread only, on the default connection.
#include <QByteArray>
#include <QtGlobal>

namespace MetaStore {

// The stored number, 0 when there is none.
qint64 Number(const QByteArray& id);
// Stores the number; true when the statement succeeded.
bool SetNumber(const QByteArray& id, qint64 num);

} // namespace MetaStore
