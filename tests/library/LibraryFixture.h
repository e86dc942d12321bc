#pragma once
// What the side-panel tests share: a scratch library (a real database file made by
// the program's own OpenDatabase in a temporary folder, on the default connection,
// with a home folder of its own), the program's English texts, and a watch that acts
// on a menu or dialog from inside the nested event loop that runs it.
#include "app/Database.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVariant>
#include <functional>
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
    // Makes "home" in the scratch folder the user's home folder (HOME), so that the
    // refusals that compare against it never meet the real one; its path, or "" when
    // it cannot be made.
    QString ScratchHome() const {
        const QString home = Path(QStringLiteral("home"));
        if (!QDir().mkpath(home)) return QString();
        qputenv("HOME", home.toLocal8Bit());
        return QDir::homePath() == home ? home : QString();
    }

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

// The program's resources and its English catalogue, installed from Install until
// the end of the test.
class EnglishCatalogue {
public:
    EnglishCatalogue() = default;
    ~EnglishCatalogue() { QCoreApplication::removeTranslator(&translator); }
    EnglishCatalogue(const EnglishCatalogue&) = delete;
    EnglishCatalogue& operator=(const EnglishCatalogue&) = delete;

    bool Install() {
        QuorvelInitResources();
        return translator.load(QStringLiteral(":/qm/English")) &&
               QCoreApplication::installTranslator(&translator);
    }

private:
    QTranslator translator;
};

// Calls `act` with the first widget of type T that becomes the active popup (menus)
// or modal widget (dialogs), from inside whatever nested event loop runs then. The
// watch ends with its scope.
template <class T> class WhenShown {
public:
    explicit WhenShown(std::function<void(T*)> act, bool popup = false) {
        QObject::connect(&timer, &QTimer::timeout, [this, act, popup] {
            QWidget* w = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (auto* found = qobject_cast<T*>(w)) {
                timer.stop();
                act(found);
            }
        });
        timer.start(10);
    }

private:
    QTimer timer;
};
