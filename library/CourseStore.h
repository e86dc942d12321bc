#pragma once
// The course library's statements on the table "courses" (joined with "licenses"
// where a course's group matters), on the default connection. Every outside value
// is bound. GUI thread only.
#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <vector>

// One course of the list: its group and course ids (bytes as stored), its storage
// folder and its description JSON text; the share done in percent is the
// learner's progress (ProgressStore), 0 until the list reads it.
struct CourseRow {
    QByteArray lid;
    QByteArray cid;
    QString path;
    QString info;
    int percent = 0;
};

namespace CourseStore {

// The courses that have a group record, most recently opened first. On a failing
// query the list is empty and `error` (when given) holds the error.
std::vector<CourseRow> List(QSqlError* error = nullptr);

// The courses whose content names entries marked "importing" (a course entered
// while its folder was imported), in the list's order. The mark is looked for in
// the stored text; whether the content holds such an entry is for the caller to
// read (FolderRules::HoldsPendingEntries).
std::vector<CourseRow> WithImportMarks(QSqlError* error = nullptr);

// Records the time of the last opening (milliseconds since 1970-01-01 UTC).
bool Touch(const QByteArray& lid, const QByteArray& cid, qint64 msecsSinceEpoch);

// What opening a course reads: the course's description (courses.info) and content
// (courses.data), its storage folder (courses.path), and its group's user record
// (licenses.user) and service settings (licenses.info). Each column is read by its
// table: both tables have an `info` and a `lid`.
struct CourseRecord {
    QString info;
    QByteArray data;
    QString path;
    QByteArray user;
    QByteArray settings;
};
// The stored record of a course and its group. True when the query ran; `found`
// says whether the course (with a group record) is there. A failing query leaves
// its error in `error` when given.
bool Record(const QByteArray& lid, const QByteArray& cid, CourseRecord& record, bool& found,
            QSqlError* error = nullptr);

// Stores the group's user record (compact JSON); true when the statement succeeded.
bool SetUser(const QByteArray& lid, const QByteArray& user);

// A new storage folder; true only when the statement succeeded.
bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path);

// Removes the course from the library (its files and other records stay).
bool Delete(const QByteArray& lid, const QByteArray& cid, QSqlError* error = nullptr);

// --- Adding and removing courses (course packages) ---
// Lookups return true when the query ran; `found` says whether the row is there.
// Statements that fail leave their error in `error` when given.

bool FindGroup(const QByteArray& lid, bool& found, QSqlError* error = nullptr);
// `path` (when given) receives the course's storage folder.
bool FindCourse(const QByteArray& lid, const QByteArray& cid, bool& found, QString* path = nullptr,
                QSqlError* error = nullptr);
// A new group record: its user record (JSON bytes) and its description (JSON text).
bool AddGroup(const QByteArray& lid, const QByteArray& user, const QString& info, QSqlError* error = nullptr);
// A new course row: content array (JSON bytes), description (JSON text), storage
// folder, and `sync`, the time its records were taken (ms since 1970-01-01 UTC).
bool AddCourse(const QByteArray& lid, const QByteArray& cid, const QByteArray& data, const QString& info,
               const QString& path, qint64 sync, QSqlError* error = nullptr);
// New content array and description of a course in the library (a rescanned
// folder); its storage folder, times and records stay.
bool SetContent(const QByteArray& lid, const QByteArray& cid, const QByteArray& data, const QString& info,
                QSqlError* error = nullptr);
// The number of courses of a group; -1 when the query failed.
int CountCourses(const QByteArray& lid, QSqlError* error = nullptr);
// The course's entries of the download list.
bool DeleteDownloads(const QByteArray& lid, const QByteArray& cid, QSqlError* error = nullptr);
// The group record (its courses are not touched).
bool DeleteGroup(const QByteArray& lid, QSqlError* error = nullptr);

} // namespace CourseStore
