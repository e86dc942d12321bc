#pragma once
// The course library's statements on the table "courses" (joined with "licenses"
// where a course's group matters), on the default connection. Every outside value
// is bound. GUI thread only.
#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <vector>

// One course of the list: its group and course ids (bytes as stored), its storage
// folder and its description JSON text.
struct CourseRow {
    QByteArray lid;
    QByteArray cid;
    QString path;
    QString info;
};

namespace CourseStore {

// The courses that have a group record, most recently opened first. On a failing
// query the list is empty and `error` (when given) holds the error.
std::vector<CourseRow> List(QSqlError* error = nullptr);

// Records the time of the last opening (milliseconds since 1970-01-01 UTC).
bool Touch(const QByteArray& lid, const QByteArray& cid, qint64 msecsSinceEpoch);

// A new storage folder; true only when the statement succeeded.
bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path);

// Removes the course from the library (its files and other records stay).
bool Delete(const QByteArray& lid, const QByteArray& cid);

} // namespace CourseStore
