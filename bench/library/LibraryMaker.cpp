/*
 * Fills the licenses and courses tables with made-up rows and gives each course its progress
 * through ProgressStore. The course number alone decides a row's group, texts, path and time, so
 * equal sizes give equal libraries and a caller can work out how many rows a search must find.
 */
#include "bench/library/LibraryMaker.h"

#include "progress/ProgressStore.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace {

const char* const kSubjects[] = {"Algebra",   "Chemistry", "Physics",  "Biology",    "History",
                                 "Geography", "Economics", "Painting", "Statistics", "Programming"};

} // namespace

bool MakeLibrary(int courses) {
    // One transaction for all rows; otherwise each insert would be committed by itself.
    QSqlDatabase::database().transaction();
    QSqlQuery group, course;
    group.prepare(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)"));
    course.prepare(
        QStringLiteral("INSERT INTO courses (lid, cid, data, info, path, last) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < courses; ++i) {
        const QByteArray lid = QByteArray::number(i / 4); // four courses per group
        // The group's row goes in before its first course. Ten courses make groups 0, 1 and 2, the
        // last with only two.
        if (i % 4 == 0) {
            group.addBindValue(lid);
            group.addBindValue(QByteArray("{}"));
            group.addBindValue(QStringLiteral("{}"));
            if (!group.exec()) return false;
        }
        const QString subject = QString::fromLatin1(kSubjects[i % 10]);
        QJsonObject info;
        info.insert(QStringLiteral("name"),
                    QStringLiteral("%1 course %2: from the first steps to the exam").arg(subject).arg(i));
        // Course 12 is a Physics course with 22 lessons, level 3 and teacher 12.
        info.insert(
            QStringLiteral("desc"),
            QStringLiteral("<p>%1 in %2 lessons with exercises, worked examples and a final exam. "
                           "<b>Level %3</b>, taught by teacher number %4.</p><p>Updated every term.</p>")
                .arg(subject)
                .arg(10 + i % 30)
                .arg(1 + i % 5)
                .arg(i % 97));
        // Values are bound in the order of the placeholders above, so the two must change
        // together.
        course.addBindValue(lid);
        course.addBindValue(QByteArray::number(i));
        course.addBindValue(QByteArray("[]"));
        course.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        course.addBindValue(QStringLiteral("/srv/courses/%1").arg(i));
        // One higher for each course, so no two share a value.
        course.addBindValue(qint64(1700000000000) + i);
        if (!course.exec()) return false;
        // Every course shows a share done.
        if (!ProgressStore::SetCourse(lid, QByteArray::number(i), {i % 101, QByteArray()})) return false;
    }
    return QSqlDatabase::database().commit();
}
