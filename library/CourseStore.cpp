/*
 * Runs the library's SQL through a few shared helpers: Run prepares, binds and executes, Find also
 * steps to the first row, and Rows collects the course list. The public functions mostly supply a
 * statement and its values in placeholder order. No transaction is opened here, so a caller whose
 * statements must succeed or fail together has to open one around them. Courses and groups are
 * tied by `lid`, and the joined reads leave out a course whose group record is gone.
 */
#include "library/CourseStore.h"

#include <QSqlQuery>
#include <QVariant>
#include <initializer_list>

namespace CourseStore {

namespace {

// Prepares `sql`, binds `values` in order and runs it; the statement's error goes to
// `error` when given. True when it ran.
bool Run(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values, QSqlError* error) {
    // Has to be set before the statement is run; the result can then be walked with next() but not
    // backwards.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& value : values)
            q.addBindValue(value);
        ok = q.exec();
    }
    // Written on success too, so an error the caller still held from an earlier statement is
    // replaced.
    if (error) *error = q.lastError();
    return ok;
}

bool Run(const QString& sql, std::initializer_list<QVariant> values, QSqlError* error = nullptr) {
    // The query ends with this call and its rows with it, so this overload suits statements that
    // return none.
    QSqlQuery q;
    return Run(q, sql, values, error);
}

// Whether the lookup finds a row; `found` says so. True when the query ran.
bool Find(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values, bool& found,
          QSqlError* error) {
    // Cleared first, so a failing query cannot leave an old true behind.
    found = false;
    if (!Run(q, sql, values, error)) return false;
    // Leaves the query on the first row, so callers read q.value() without calling next()
    // themselves.
    found = q.next();
    return true;
}

// The rows of the list query, narrowed by `where` (empty or "WHERE ... ").
std::vector<CourseRow> Rows(const QString& where, QSqlError* error) {
    std::vector<CourseRow> rows;
    QSqlQuery q;
    // `where` lands directly before ORDER BY and must end in a space. It is pasted in as SQL, so
    // pass fixed text from this file and no outside value.
    if (!Run(q,
             QStringLiteral("SELECT c.lid, c.cid, c.path, c.info FROM courses AS c "
                            "JOIN licenses AS l ON c.lid = l.lid %1ORDER BY c.last DESC")
                 .arg(where),
             {}, error))
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toString(),
                        q.value(3).toString()});
    // next() returns false both at the end and on an error, so the error is read again after the
    // loop; a list cut short is dropped, not returned as if complete.
    if (error) *error = q.lastError();
    if (q.lastError().isValid()) rows.clear();
    return rows;
}

} // namespace

std::vector<CourseRow> List(QSqlError* error) {
    return Rows(QString(), error);
}

std::vector<CourseRow> WithImportMarks(QSqlError* error) {
    // The quotes in the pattern keep out longer words such as "reimporting", but a text value that
    // is exactly this word matches as well, so the result may hold courses without such an entry.
    return Rows(QStringLiteral("WHERE instr(CAST(c.data AS TEXT), '\"importing\"') > 0 "), error);
}

bool Touch(const QByteArray& lid, const QByteArray& cid, qint64 msecsSinceEpoch) {
    // `last` is what the list is sorted by, so this moves the course to the top when the time is
    // the newest. True means the statement ran, even if no row had these ids; the same goes for
    // the other updates and deletes here.
    return Run(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"),
               {msecsSinceEpoch, lid, cid});
}

bool Record(const QByteArray& lid, const QByteArray& cid, CourseRecord& record, bool& found,
            QSqlError* error) {
    QSqlQuery q;
    if (!Find(q,
              QStringLiteral("SELECT c.info, c.data, c.path, l.user, l.info FROM courses AS c "
                             "JOIN licenses AS l ON c.lid = l.lid WHERE c.lid = ? AND c.cid = ?"),
              {lid, cid}, found, error))
        return false;
    // The indexes follow the column order of the SELECT above; change both together. When nothing
    // is found `record` is left untouched.
    if (found) {
        record.info = q.value(0).toString();
        record.data = q.value(1).toByteArray();
        record.path = q.value(2).toString();
        record.user = q.value(3).toByteArray();
        record.settings = q.value(4).toByteArray();
    }
    // Find reports success once the query has run, so an error while fetching the row would
    // otherwise look like a course that is not there.
    if (q.lastError().isValid()) {
        if (error) *error = q.lastError();
        found = false;
        return false;
    }
    return true;
}

bool SetUser(const QByteArray& lid, const QByteArray& user) {
    // The record belongs to the group, so every course with this `lid` reads the new one.
    return Run(QStringLiteral("UPDATE licenses SET user=? WHERE lid=?"), {user, lid});
}

bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path) {
    return Run(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?"), {path, lid, cid});
}

bool Delete(const QByteArray& lid, const QByteArray& cid, QSqlError* error) {
    return Run(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?"), {lid, cid}, error);
}

bool FindGroup(const QByteArray& lid, bool& found, QSqlError* error) {
    QSqlQuery q;
    return Find(q, QStringLiteral("SELECT 1 FROM licenses WHERE lid = ?"), {lid}, found, error);
}

bool FindCourse(const QByteArray& lid, const QByteArray& cid, bool& found, QString* path, QSqlError* error) {
    QSqlQuery q;
    if (!Find(q, QStringLiteral("SELECT path FROM courses WHERE lid = ? AND cid = ?"), {lid, cid}, found,
              error))
        return false;
    // Left alone when the course is not found, so the caller should test `found` before using it.
    if (found && path) *path = q.value(0).toString();
    return true;
}

bool AddGroup(const QByteArray& lid, const QByteArray& user, const QString& info, QSqlError* error) {
    return Run(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)"), {lid, user, info},
               error);
}

bool AddCourse(const QByteArray& lid, const QByteArray& cid, const QByteArray& data, const QString& info,
               const QString& path, qint64 sync, QSqlError* error) {
    // `last` is not among the columns, so it keeps the table's default until Touch sets it.
    return Run(
        QStringLiteral("INSERT INTO courses (lid, cid, data, info, path, sync) VALUES (?, ?, ?, ?, ?, ?)"),
        {lid, cid, data, info, path, sync}, error);
}

bool SetContent(const QByteArray& lid, const QByteArray& cid, const QByteArray& data, const QString& info,
                QSqlError* error) {
    // The ids come first as parameters but last in the binding, to match the placeholders.
    return Run(QStringLiteral("UPDATE courses SET data = ?, info = ? WHERE lid = ? AND cid = ?"),
               {data, info, lid, cid}, error);
}

int CountCourses(const QByteArray& lid, QSqlError* error) {
    QSqlQuery q;
    bool found = false;
    // COUNT(*) gives a row even for a group without courses, so having no row is a failure too.
    // Returning -1 keeps that apart from 0, which a caller may take as leave to delete the group.
    if (!Find(q, QStringLiteral("SELECT COUNT(*) FROM courses WHERE lid = ?"), {lid}, found, error) || !found)
        return -1;
    return q.value(0).toInt();
}

bool DeleteDownloads(const QByteArray& lid, const QByteArray& cid, QSqlError* error) {
    return Run(QStringLiteral("DELETE FROM downloads WHERE lid = ? AND cid = ?"), {lid, cid}, error);
}

bool DeleteGroup(const QByteArray& lid, QSqlError* error) {
    // Any course still stored under this `lid` would vanish from List and Record, which join on
    // the group, so check CountCourses first.
    return Run(QStringLiteral("DELETE FROM licenses WHERE lid = ?"), {lid}, error);
}

} // namespace CourseStore
