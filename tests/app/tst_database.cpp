// The local database on real SQLite files in scratch folders.
#include "app/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns a result into one text per row, with columns joined by '|' and SQL nulls written as NULL,
// so a null differs from an empty text. A failing statement gives a single "error: ..." row, which
// makes the comparison in the test print the reason. Blob columns are best wrapped in hex() by the
// query, as in "0A|NULL|NULL".
QStringList Rows(const QString& sql, const QSqlDatabase& db = QSqlDatabase::database()) {
    QStringList rows;
    QSqlQuery q(db);
    if (!q.exec(sql)) return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cols.join(QLatin1Char('|'));
    }
    return rows;
}

// Ends the default connection completely, which the tests use to imitate the end of a program run.
void CloseDefault() {
    {
        // The false keeps Qt from opening the connection just to hand it out. The inner block
        // destroys this handle before removeDatabase, which otherwise warns that the connection is
        // still in use.
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// Runs statements on a separate SQLite file (an older generation, or a prepared state).
void Prepare(const QString& path, const QStringList& statements) {
    {
        // The separate connection name leaves the default connection alone. The query and the
        // handle go out of scope before the name is removed, so Prepare can be called several
        // times in one test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(path);
        // SQLite creates a missing file but not a missing folder, so callers make the folder
        // first.
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
}

// In alphabetical order, because the query it is compared with sorts by name.
const QStringList kTables{QStringLiteral("configs"),  QStringLiteral("courses"), QStringLiteral("downloads"),
                          QStringLiteral("licenses"), QStringLiteral("metas"),   QStringLiteral("uploads")};

} // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so no case
// sees the files or the connection of another.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartCreatesFolderAndSchema();
    void existingVersions_data();
    void existingVersions();
    void migratesPreviousGeneration();
    void migrationResumesAfterInterruptedRename();
    void unreadableOldFileStays_data();
    void unreadableOldFileStays();
    void unusableFolder_data();
    void unusableFolder();
    void dropDeletesTheFile();
    void errorMessage_data();
    void errorMessage();

private:
    std::unique_ptr<QTemporaryDir> tmp;
    // Two levels below the scratch folder, neither of which exists at first, so OpenDatabase has
    // to create the whole path unless the test has made it.
    QString Folder() const { return tmp->filePath(QStringLiteral("data/Quorvel")); }
};

void TestDatabase::init() {
    // The variable selects an existing folder to hold the scratch folders; when unset or empty,
    // the system's temporary folder is used. QTemporaryDir replaces the XXXXXX with random
    // characters.
    const QByteArray base = qgetenv("QUORVEL_TEST_TMP");
    tmp = base.isEmpty()
              ? std::make_unique<QTemporaryDir>()
              : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(base) + QStringLiteral("/db-XXXXXX"));
    QVERIFY(tmp->isValid());
}

// The connection is closed before the folder is deleted, since some systems refuse to delete an
// open file.
void TestDatabase::cleanup() {
    CloseDefault();
    tmp.reset();
}

void TestDatabase::firstStartCreatesFolderAndSchema() {
    // Makes sure the folder found later was created by OpenDatabase.
    QVERIFY(!QDir(Folder()).exists());
    QVERIFY(OpenDatabase(Folder()));
    QVERIFY(QFile::exists(Folder() + QStringLiteral("/kv5.db")));
    // Names starting with sqlite_ belong to SQLite itself and are left out.
    QCOMPARE(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                 "'sqlite_%' ORDER BY name")),
             kTables);
    QCOMPARE(
        Rows(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND name='uniq'")),
        QStringList{QStringLiteral("uniq|downloads")});
    QCOMPARE(Rows(QStringLiteral("SELECT key, val FROM configs")), QStringList{QStringLiteral("ver|1")});
    // SQLite keeps the text of the CREATE statement, so this compares wording and spacing too: a
    // reformatted but equivalent statement in the schema would fail here.
    QCOMPARE(Rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='courses'")),
             QStringList{
                 QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path "
                                "TEXT, sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))")});
    // The unique index rejects a second entry for the same item and variant.
    QSqlQuery q;
    // The same lid, cid and mid are refused a second time with low 0 but accepted with low 1, so
    // low is part of what makes an entry unique.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low) VALUES (x'01', x'02', x'03', 0)")));
    QVERIFY(!q.exec(
        QStringLiteral("INSERT INTO downloads (lid, cid, mid, low) VALUES (x'01', x'02', x'03', 0)")));
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low) VALUES (x'01', x'02', x'03', 1)")));
    // No older file: nothing else appears in the folder.
    QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("kv5.db")});
}

void TestDatabase::existingVersions_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("withOld");
    QTest::addColumn<int>("tables"); // tables present after the open
    QTest::addColumn<bool>("migrated");
    // The prepared file holds only configs, so a count of 1 means that the schema was not created.
    QTest::newRow("version 1, no old file") << "1" << false << 1 << false;
    QTest::newRow("version 1 migrates an old file") << "1" << true << 1 << true;
    // An old file stays where it is when the version is not 1.
    QTest::newRow("version 2 is left alone") << "2" << true << 1 << false;
    // Text that is no number is treated like a missing version: the other five tables are created
    // beside configs, which makes 6.
    QTest::newRow("version text not a number") << "x" << false << 6 << false;
}

// A database that already has a version row: only the row decides what runs.
void TestDatabase::existingVersions() {
    QFETCH(QString, version);
    QFETCH(bool, withOld);
    QFETCH(int, tables);
    QFETCH(bool, migrated);
    QVERIFY(QDir().mkpath(Folder()));
    // Only configs with its version row, so that the number of tables afterwards tells whether the
    // schema statements ran.
    Prepare(Folder() + QStringLiteral("/kv5.db"),
            {QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
             QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '%1')").arg(version)});
    if (withOld) {
        Prepare(Folder() + QStringLiteral("/kv.db"),
                {QStringLiteral("CREATE TABLE licenses (lid BLOB PRIMARY KEY)"),
                 QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, path TEXT)"),
                 QStringLiteral("INSERT INTO licenses VALUES (x'aa')")});
        // Version 1 with an old file: the target tables must exist for the copy.
        if (version == QLatin1String("1"))
            Prepare(Folder() + QStringLiteral("/kv5.db"),
                    {QStringLiteral("CREATE TABLE licenses (lid BLOB PRIMARY KEY, user BLOB, info TEXT)")});
    }
    QVERIFY(OpenDatabase(Folder()));
    const QStringList present = Rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    // In the migrating case the licenses table prepared above counts as well, giving 1 + 1 = 2.
    QCOMPARE(present.size(), tables + (withOld && version == QLatin1String("1") ? 1 : 0));
    // The old name survives only where a file existed and was not migrated: true for version 2,
    // false for both rows with version 1.
    QCOMPARE(QFile::exists(Folder() + QStringLiteral("/kv.db")), withOld && !migrated);
    if (migrated)
        QCOMPARE(Rows(QStringLiteral("SELECT hex(lid) FROM licenses")), QStringList{QStringLiteral("AA")});
    // The version row is never rewritten.
    QVERIFY(Rows(QStringLiteral("SELECT val FROM configs WHERE key='ver'")).contains(version));
}

// Follows a full migration from kv.db to kv5.db: which columns are copied, how the old file is
// renamed, and that a second start leaves the result alone.
void TestDatabase::migratesPreviousGeneration() {
    QVERIFY(QDir().mkpath(Folder()));
    const QString old = Folder() + QStringLiteral("/kv.db");
    // The old tables have filled columns that the copy must not carry over, such as user, data and
    // sync, and one, extra, that is not expected in the result at all.
    Prepare(old,
            {QStringLiteral("CREATE TABLE licenses (lid BLOB PRIMARY KEY, user BLOB, info TEXT, extra TEXT)"),
             QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, path TEXT, data BLOB, "
                            "sync INTEGER, PRIMARY KEY (lid, cid))"),
             QStringLiteral("INSERT INTO licenses VALUES (x'0a', 'u1', 'i1', 'e')"),
             QStringLiteral("INSERT INTO licenses VALUES (x'0b', 'u2', 'i2', 'e')"),
             QStringLiteral("INSERT INTO courses VALUES (x'0a', x'01', '{\"n\":1}', '/c/one', 'd', 5)"),
             QStringLiteral("INSERT INTO courses VALUES (x'0a', x'02', '{\"n\":2}', '/c/two', 'd', 5)"),
             QStringLiteral("INSERT INTO courses VALUES (x'0b', x'03', '{\"n\":3}', '/c/three', 'd', 5)")});
    QVERIFY(OpenDatabase(Folder()));

    // Only lid is taken from licenses; user and info are NULL although the old rows had values.
    QCOMPARE(Rows(QStringLiteral("SELECT hex(lid), user, info FROM licenses ORDER BY lid")),
             (QStringList{QStringLiteral("0A|NULL|NULL"), QStringLiteral("0B|NULL|NULL")}));
    // For courses, lid, cid, info and path arrive. The old data 'd' and sync 5 are dropped, and
    // star and last start as NULL.
    QCOMPARE(Rows(QStringLiteral("SELECT hex(lid), hex(cid), info, path, data, sync, star, last FROM courses "
                                 "ORDER BY cid")),
             (QStringList{QStringLiteral("0A|01|{\"n\":1}|/c/one|NULL|NULL|NULL|NULL"),
                          QStringLiteral("0A|02|{\"n\":2}|/c/two|NULL|NULL|NULL|NULL"),
                          QStringLiteral("0B|03|{\"n\":3}|/c/three|NULL|NULL|NULL|NULL")}));

    // The old file now carries the dated name and is not read again.
    QVERIFY(!QFile::exists(old));
    const QStringList renamed = QDir(Folder()).entryList({QStringLiteral("kv4@*")}, QDir::Files);
    QCOMPARE(renamed.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^kv4@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$"))
                 .match(renamed.first())
                 .hasMatch(),
             qPrintable(renamed.first()));
    // Skips the 4 characters of "kv4@" and takes the 16 of the date and time, leaving ".db"
    // behind.
    const QDateTime stamp =
        QDateTime::fromString(renamed.first().mid(4, 16), QStringLiteral("yyyy-MM-dd-hh-mm"));
    // The name holds local time without seconds, so it can lag by almost a minute even when the
    // rename has just happened; 120 seconds leaves room for that and for a slow run.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120);
    // The connection used to read the old file must be removed after the migration.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("kv4")));

    // A second start copies nothing and renames nothing.
    CloseDefault();
    QVERIFY(OpenDatabase(Folder()));
    QCOMPARE(Rows(QStringLiteral("SELECT count(*) FROM courses")), QStringList{QStringLiteral("3")});
    // Just kv5.db and the one dated file.
    QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), 2);
}

// The copy ran before but the rename did not: the copy runs again, the primary
// keys reject what is there, and the rest still arrives.
void TestDatabase::migrationResumesAfterInterruptedRename() {
    QVERIFY(QDir().mkpath(Folder()));
    Prepare(Folder() + QStringLiteral("/kv.db"),
            {QStringLiteral("CREATE TABLE licenses (lid BLOB PRIMARY KEY)"),
             QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, path TEXT)"),
             QStringLiteral("INSERT INTO licenses VALUES (x'01')"),
             QStringLiteral("INSERT INTO courses VALUES (x'01', x'01', 'old', '/p1')"),
             QStringLiteral("INSERT INTO courses VALUES (x'01', x'02', 'new', '/p2')")});
    // The first start does a normal migration, which gives both files the state that the
    // interruption is then built from.
    QVERIFY(OpenDatabase(Folder()));
    // Both files are changed directly below, so the connection to kv5.db has to be gone first.
    CloseDefault();
    // Put the old file back as if the rename had failed, and change the new copy.
    const QString renamed = QDir(Folder()).entryList({QStringLiteral("kv4@*")}, QDir::Files).value(0);
    QVERIFY(QFile::rename(Folder() + QLatin1Char('/') + renamed, Folder() + QStringLiteral("/kv.db")));
    // Course 01 gets a text that the old file does not have, and course 02 is removed as if it had
    // never been copied.
    Prepare(Folder() + QStringLiteral("/kv5.db"), {QStringLiteral("DELETE FROM courses WHERE cid = x'02'"),
                                                   QStringLiteral("UPDATE courses SET info = 'kept'")});
    QVERIFY(OpenDatabase(Folder()));
    // "kept" shows that the repeated copy does not overwrite an existing row, and "new" that a
    // refused row does not stop the ones after it.
    QCOMPARE(Rows(QStringLiteral("SELECT hex(cid), info FROM courses ORDER BY cid")),
             (QStringList{QStringLiteral("01|kept"), QStringLiteral("02|new")}));
    QVERIFY(!QFile::exists(Folder() + QStringLiteral("/kv.db")));
}

// A row with content is written as raw bytes; a row with empty content builds a real SQLite file
// from its statements.
void TestDatabase::unreadableOldFileStays_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("not a database") << QByteArray(4096, 'x') << QStringList{};
    // A valid database that can be opened and has a licence, but fails when the courses are read.
    QTest::newRow("no courses table") << QByteArray()
                                      << QStringList{QStringLiteral("CREATE TABLE licenses (lid BLOB)"),
                                                     QStringLiteral("INSERT INTO licenses VALUES (x'01')")};
}

// An old file whose library cannot be read keeps its name, so that nothing is
// lost: the next start tries again.
void TestDatabase::unreadableOldFileStays() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, statements);
    QVERIFY(QDir().mkpath(Folder()));
    const QString old = Folder() + QStringLiteral("/kv.db");
    if (!content.isEmpty()) {
        QFile junk(old);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(content);
        junk.close();
    } else {
        Prepare(old, statements);
    }
    // Read before the open, so that the file can be compared byte for byte afterwards. The lambda
    // is called on the spot, which lets the result be const.
    const QByteArray before = [&] {
        QFile f(old);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A failed migration does not make the start fail: the new database opens with an empty
    // courses table.
    QVERIFY(OpenDatabase(Folder()));
    QCOMPARE(Rows(QStringLiteral("SELECT count(*) FROM courses")), QStringList{QStringLiteral("0")});
    // Even after a failure the connection to the old file must not remain registered.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("kv4")));
    QVERIFY(QFile::exists(old));
    QFile after(old);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Checks the content as well as the name: the attempt must not write to the old file.
    QCOMPARE(after.readAll(), before);
    QCOMPARE(QDir(Folder()).entryList({QStringLiteral("kv4@*")}, QDir::Files), QStringList());
}

// Paths are relative to the scratch folder, where the test creates a regular file called "file".
// The empty one stands for a null path.
void TestDatabase::unusableFolder_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("folder under a regular file") << "file/Quorvel";
    QTest::newRow("folder is a regular file") << "file";
    QTest::newRow("no folder") << "";
}

void TestDatabase::unusableFolder() {
    QFETCH(QString, relative);
    QFile file(tmp->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    // An empty entry is passed on as a null QString; joined to the scratch folder it would name a
    // folder that can be used.
    QVERIFY(!OpenDatabase(relative.isEmpty() ? QString() : tmp->filePath(relative)));
    // "not a folder" is 12 bytes long, so the failed open has neither emptied nor extended the
    // file.
    QCOMPARE(QFile(tmp->filePath(QStringLiteral("file"))).size(), qint64(12));
}

void TestDatabase::dropDeletesTheFile() {
    QVERIFY(OpenDatabase(Folder()));
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("INSERT INTO configs (key, val) VALUES ('plang', 'Farsi')")));
    // Releases the statement before the drop, so that q does not keep the database busy while its
    // file is being deleted.
    q.finish();
    QVERIFY(DropDatabase());
    // The false matters here: by default database() would reopen the connection, and SQLite would
    // then create the deleted file again.
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    QVERIFY(!QFile::exists(Folder() + QStringLiteral("/kv5.db")));
    // The next start begins with an empty database.
    CloseDefault();
    QVERIFY(OpenDatabase(Folder()));
    // The plang row from before is gone; only the version row written by the new start is there.
    QCOMPARE(Rows(QStringLiteral("SELECT key FROM configs")), QStringList{QStringLiteral("ver")});
}

void TestDatabase::errorMessage_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("message");
    // The number in the message is the value of the QSqlError type, 2 for a statement error. The
    // database text comes before the driver text, with a space between them.
    QTest::newRow("statement")
        << int(QSqlError::StatementError) << "no such table: x"
        << "Unable to execute statement"
        << "<div>DB 2 Error.</div></div>no such table: x Unable to execute statement</div>";
    QTest::newRow("connection") << int(QSqlError::ConnectionError) << "c"
                                << "d"
                                << "<div>DB 1 Error.</div></div>c d</div>";
    // No space is added when the database text already ends in a line break.
    QTest::newRow("text ending in a line break") << int(QSqlError::TransactionError) << "t\n"
                                                 << "d"
                                                 << "<div>DB 3 Error.</div></div>t\nd</div>";
    // With both texts empty the separating space is still there.
    QTest::newRow("unknown") << int(QSqlError::UnknownError) << ""
                             << ""
                             << "<div>DB 4 Error.</div></div> </div>";
}

void TestDatabase::errorMessage() {
    QFETCH(int, type);
    QFETCH(QString, databaseText);
    QFETCH(QString, driverText);
    QFETCH(QString, message);
    // QSqlError takes the driver text first, the reverse of the order in the message. The type
    // travels through the table as an int and is cast back here.
    QCOMPARE(DbErrorMessage(QSqlError(driverText, databaseText, QSqlError::ErrorType(type))), message);
}

// The QCoreApplication that this creates is also what Qt needs to load its SQL driver plugins.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
