#pragma once
// A learner's progress in the table "metas", beside the resume positions (key 0),
// in rows that no earlier generation reads, so that the schema stays as it is:
// - key 1, per item (`id` = the item's identifier bytes): `buf` = the bitmap of its
//   played stretches (ProgressRules), `num` = the number of stretches it had when
//   written; a text or download page opened has one stretch, marked.
// - key 2, per course (`id` = the group id bytes followed by the course id bytes):
//   `num` = the course's share done in percent, `buf` = the identifier of the item
//   that was current last.
// Every value is bound. GUI thread only, on the default connection.
#include <QByteArray>
#include <QHash>
#include <QtGlobal>

namespace ProgressStore {

// The bitmap of every item that has one. Empty when the query failed.
QHash<QByteArray, QByteArray> Items();
// The bitmap of one item, empty when there is none.
QByteArray Item(const QByteArray& id);
// Stores an item's bitmap; true when the statement succeeded.
bool SetItem(const QByteArray& id, int count, const QByteArray& bits);

struct CourseMark {
    int percent = 0;
    QByteArray last; // the item current last, empty when none
};
// The mark of every course that has one, by group id + course id.
QHash<QByteArray, CourseMark> Courses();
CourseMark Course(const QByteArray& lid, const QByteArray& cid);
bool SetCourse(const QByteArray& lid, const QByteArray& cid, const CourseMark& mark);

} // namespace ProgressStore
