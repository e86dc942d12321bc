#pragma once
// A scratch library for the side-panel tests: a real database file made by the
// program's own OpenDatabase in a temporary folder, on the default connection.
#include "app/Database.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <memory>

class LibraryFixture {
public:
    LibraryFixture() {
        const QByteArray base = qgetenv("QUORVEL_TEST_TMP");
        tmp = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                             : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(base) +
                                                               QStringLiteral("/lib-XXXXXX"));
        opened = tmp->isValid() && OpenDatabase(tmp->filePath(QStringLiteral("db")));
    }
    ~LibraryFixture() {
        {
            QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    LibraryFixture(const LibraryFixture&) = delete;
    LibraryFixture& operator=(const LibraryFixture&) = delete;

    bool Ok() const { return opened; }
    QString Path(const QString& relative) const { return tmp->filePath(relative); }
    QString Root() const { return tmp->path(); }

    static bool Exec(const QString& sql) {
        QSqlQuery q;
        return q.exec(sql);
    }
    // A group record for lid.
    static bool AddGroup(const QByteArray& lid) {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)"));
        q.addBindValue(lid);
        q.addBindValue(QByteArray("{}"));
        q.addBindValue(QStringLiteral("{}"));
        return q.exec();
    }
    // A course whose description holds name and desc; last may be null (QVariant()).
    static bool AddCourse(const QByteArray& lid, const QByteArray& cid, const QString& name,
                          const QString& desc, const QString& path, const QVariant& last) {
        QJsonObject info;
        info.insert(QStringLiteral("name"), name);
        info.insert(QStringLiteral("desc"), desc);
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "INSERT INTO courses (lid, cid, data, info, path, last) VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(lid);
        q.addBindValue(cid);
        q.addBindValue(QByteArray("[]"));
        q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        q.addBindValue(path);
        q.addBindValue(last);
        return q.exec();
    }
    static QVariant Value(const QString& sql) {
        QSqlQuery q;
        if (!q.exec(sql) || !q.next()) return QVariant();
        return q.value(0);
    }

private:
    std::unique_ptr<QTemporaryDir> tmp;
    bool opened = false;
};
