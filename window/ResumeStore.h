#pragma once
// The resume positions of media items, rows of the table "metas" with key 0: the
// item's identifier bytes and the second it was closed at. The decoder reads them
// when it opens an item; the window writes them when it closes one. Every value is
// bound. GUI thread only, on the default connection.
#include <QByteArray>

namespace ResumeStore {

// Stores `second` as the resume position of the item `id`; true when the
// statement succeeded.
bool Save(const QByteArray& id, int second);

} // namespace ResumeStore
