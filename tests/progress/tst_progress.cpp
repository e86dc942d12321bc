// A learner's progress: the stretch bitmap, the completion rule, the row states and
// the way to the next item as tables; the store on real SQLite files, opened by
// this program and by the statements of the program before it.
#include "app/Database.h"
#include "app/MetaStore.h"
#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Progress;

namespace {

using Spans = QVector<QPair<int, int>>;

// The bitmap as a string of '1' and '0', stretch 0 first.
QString Pattern(const QByteArray& bits, int count) {
    QString s;
    for (int k = 0; k < count; ++k)
        s += Marked(bits, k) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QByteArray FromPattern(const QString& pattern) {
    QByteArray bits;
    for (int k = 0; k < pattern.size(); ++k)
        if (pattern[k] == QLatin1Char('1')) {
            if (bits.size() <= k / 8) bits.append(QByteArray(k / 8 + 1 - bits.size(), '\0'));
            bits[k / 8] = char(uchar(bits[k / 8]) | (1u << (k % 8)));
        }
    return bits;
}

// The schema and version row the program before this one made (and still makes):
// a library file written by it.
const char* const kPreviousSchema[] = {
    "CREATE TABLE licenses (lid BLOB PRIMARY KEY, user BLOB, info TEXT)",
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, "
    "last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, low "
    "INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
    "INSERT INTO configs (key, val) VALUES ('ver', '1')",
};

const QByteArray kItem = QByteArray::fromHex("5eed00000000000000000a01");
const QByteArray kOther = QByteArray::fromHex("5eed00000000000000000a02");
const QByteArray kLid = QByteArray::fromHex("5eed000000000000000000aa");
const QByteArray kCid = QByteArray::fromHex("5eed000000000000000000cc");

void CloseDefault() {
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// Runs statements on the file through a connection of its own, as another program
// would; the rows of the last statement come back joined by '|'.
QStringList Run(const QString& path, const QList<QPair<QString, QVariantList>>& statements) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        if (!db.open()) return {QStringLiteral("cannot open")};
        QSqlQuery q(db);
        for (const auto& [sql, values] : statements) {
            rows.clear();
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec()) {
                rows << QStringLiteral("error: ") + q.lastError().text();
                break;
            }
            while (q.next())
                rows << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return rows;
}

QString Schema(const QString& path) {
    return Run(path, {{QStringLiteral("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                      "ORDER BY name)"),
                       {}}})
        .join(QLatin1Char('|'));
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void played_data();
    void played();
    void states_data();
    void states();
    void texts();
    void steps_data();
    void steps();
    void previousLibraryOpens();
    void newLibraryOpensInPrevious();
    void storeKeepsItemsApart();
};

void TestProgress::played_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<Spans>("spans"); // played without a seek, in order
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("completed");

    // 48 s: nine stretches of 5 s and a last one of 3 s.
    QTest::newRow("whole item") << 48 << Spans{{0, 48}} << "1111111111" << 100 << true;
    QTest::newRow("last partial stretch, 2 of its 3 s")
        << 48 << Spans{{0, 47}} << "1111111111" << 100 << true;
    QTest::newRow("last partial stretch, 1 of its 3 s") << 48 << Spans{{0, 46}} << "1111111110" << 90 << true;
    QTest::newRow("seek skips the middle") << 48 << Spans{{0, 12}, {40, 48}} << "1100000011" << 40 << false;
    QTest::newRow("replay counts once") << 48 << Spans{{0, 20}, {0, 20}} << "1111000000" << 40 << false;
    QTest::newRow("overlapping spans") << 48 << Spans{{0, 12}, {8, 30}} << "1111110000" << 60 << false;
    QTest::newRow("a seek alone marks nothing") << 48 << Spans{{30, 30}} << "0000000000" << 0 << false;
    QTest::newRow("2 s inside a stretch") << 48 << Spans{{10, 12}} << "0000000000" << 0 << false;
    QTest::newRow("3 s inside a stretch") << 48 << Spans{{10, 13}} << "0010000000" << 10 << false;
    // Two pieces of one stretch played apart are not one played stretch.
    QTest::newRow("spans across stretch edges")
        << 48 << Spans{{3, 8}, {8, 12}} << "0100000000" << 10 << false;
    QTest::newRow("past the end is cut") << 48 << Spans{{40, 60}} << "0000000011" << 20 << false;
    QTest::newRow("before the start is cut") << 48 << Spans{{-10, 4}} << "1000000000" << 10 << false;
    QTest::newRow("backwards span") << 48 << Spans{{20, 10}} << "0000000000" << 0 << false;
    // Items shorter than one stretch: one stretch of their own length.
    QTest::newRow("3 s item played") << 3 << Spans{{0, 3}} << "1" << 100 << true;
    QTest::newRow("3 s item, 2 s") << 3 << Spans{{0, 2}} << "1" << 100 << true;
    QTest::newRow("3 s item, 1 s") << 3 << Spans{{1, 2}} << "0" << 0 << false;
    QTest::newRow("1 s item") << 1 << Spans{{0, 1}} << "1" << 100 << true;
    QTest::newRow("no duration") << 0 << Spans{{0, 10}} << "" << 0 << false;
    // The completion rule on 100 s (20 stretches).
    QTest::newRow("90 % without the end") << 100 << Spans{{0, 90}} << "11111111111111111100" << 90 << true;
    QTest::newRow("85 % without the end") << 100 << Spans{{0, 85}} << "11111111111111111000" << 85 << false;
    QTest::newRow("the end after most of it")
        << 100 << Spans{{0, 35}, {70, 100}} << "11111110000000111111" << 65 << true;
    QTest::newRow("the end after half of it")
        << 100 << Spans{{0, 25}, {75, 100}} << "11111000000000011111" << 50 << false;
    QTest::newRow("the end after a skip from the start")
        << 100 << Spans{{0, 5}, {90, 100}} << "10000000000000000011" << 15 << false;
}

void TestProgress::played() {
    QFETCH(int, duration);
    QFETCH(Spans, spans);
    QFETCH(QString, marked);
    QFETCH(int, percent);
    QFETCH(bool, completed);
    QByteArray bits;
    for (const auto& [from, to] : spans)
        MarkPlayed(bits, duration, from, to);
    QCOMPARE(StretchCount(duration), marked.size());
    QCOMPARE(Pattern(bits, marked.size()), marked);
    QCOMPARE(SharePercent(bits, duration), percent);
    QCOMPARE(Completed(bits, duration), completed);
    // The same bitmap read back from its pattern (as stored) gives the same answers.
    QCOMPARE(SharePercent(FromPattern(marked), duration), percent);
    QCOMPARE(Completed(FromPattern(marked), duration), completed);
}

void TestProgress::states_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("state");

    const int media = int(Kind::Media), page = int(Kind::Page), exam = int(Kind::Exam);
    QTest::newRow("media untouched") << media << false << false << false << "" << int(State::NotStarted);
    QTest::newRow("media begun") << media << false << false << false << "11" << int(State::InProgress);
    QTest::newRow("media done") << media << false << false << false << "1111111110" << int(State::Completed);
    QTest::newRow("media behind its exam")
        << media << true << false << false << "1111111111" << int(State::Locked);
    QTest::newRow("page unopened") << page << false << false << false << "" << int(State::NotStarted);
    QTest::newRow("page read") << page << false << false << true << "" << int(State::Completed);
    QTest::newRow("page behind its exam") << page << true << false << true << "" << int(State::Locked);
    QTest::newRow("exam not passed") << exam << false << false << false << "" << int(State::NotStarted);
    QTest::newRow("exam passed") << exam << false << true << false << "" << int(State::Passed);
    QTest::newRow("exam behind another") << exam << true << true << false << "" << int(State::Locked);
}

void TestProgress::states() {
    QFETCH(int, kind);
    QFETCH(bool, locked);
    QFETCH(bool, passed);
    QFETCH(bool, opened);
    QFETCH(QString, marked);
    QFETCH(int, state);
    const State s = StateOf(Kind(kind), locked, passed, opened, FromPattern(marked), 48);
    QCOMPARE(int(s), state);
    QCOMPARE(Done(s), s == State::Completed || s == State::Passed);
}

void TestProgress::texts() {
    QCOMPARE(StateText(State::NotStarted, 0), QStringLiteral("Not started"));
    QCOMPARE(StateText(State::InProgress, 40), QStringLiteral("In progress, 40 %"));
    QCOMPARE(StateText(State::Completed, 100), QStringLiteral("Completed"));
    QCOMPARE(StateText(State::Passed, 0), QStringLiteral("Passed"));
    QCOMPARE(StateText(State::Locked, 0), QStringLiteral("Locked"));
    QCOMPARE(SegmentText(3, 5), QStringLiteral("3 of 5 done"));
    QCOMPARE(PercentText(CoursePercent(7, 20)), QStringLiteral("35 %"));
    QCOMPARE(CoursePercent(2, 3), 66);
    QCOMPARE(CoursePercent(0, 0), 0);
    QCOMPARE(CoursePercent(9, 3), 100);
    QCOMPARE(RowDescription(QStringLiteral("Completed"), QString()), QStringLiteral("Completed"));
    QCOMPARE(RowDescription(QStringLiteral("Locked"), QStringLiteral("Start here")),
             QStringLiteral("Locked\nStart here"));
}

void TestProgress::steps_data() {
    // Rows: '.' a row that may be opened, 'L' one behind an exam not passed, 'h' a
    // segment's header.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");

    QTest::newRow("next") << "..." << 0 << 1 << 1;
    QTest::newRow("previous") << "..." << 2 << -1 << 1;
    QTest::newRow("next after the last") << "..." << 2 << 1 << -1;
    QTest::newRow("previous before the first") << "..." << 0 << -1 << -1;
    QTest::newRow("over a header") << ".h." << 0 << 1 << 2;
    QTest::newRow("over locked rows") << ".LLh." << 0 << 1 << 4;
    QTest::newRow("back over locked rows") << ".hLL." << 4 << -1 << 0;
    QTest::newRow("only locked ahead") << "..hLL" << 1 << 1 << -1;
    QTest::newRow("from no row, next") << "hL.." << -1 << 1 << 2;
    QTest::newRow("from no row, previous") << "..." << -1 << -1 << -1;
    QTest::newRow("from a locked row") << ".L." << 1 << 1 << 2;
    QTest::newRow("no rows") << "" << -1 << 1 << -1;
}

void TestProgress::steps() {
    QFETCH(QString, rows);
    QFETCH(int, current);
    QFETCH(int, step);
    QFETCH(int, expected);
    QVector<Stop> stops;
    for (const QChar c : rows)
        stops << Stop{c == QLatin1Char('h'), c == QLatin1Char('L')};
    QCOMPARE(StepFrom(stops, current, step), expected);
}

// A library file written by the program before this one opens as it is: its resume
// positions read back, no progress is made up, and writing progress changes
// neither its schema nor its resume rows.
void TestProgress::previousLibraryOpens() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kv5.db"));
    QList<QPair<QString, QVariantList>> previous;
    for (const char* s : kPreviousSchema)
        previous.append({QLatin1String(s), {}});
    previous.append({QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"), {kItem, 42}});
    QVERIFY(Run(path, previous).isEmpty());
    const QString schema = Schema(path);
    QVERIFY(schema.contains(QLatin1String("CREATE TABLE metas")));

    QVERIFY(OpenDatabase(dir.path()));
    QCOMPARE(MetaStore::Number(kItem), qint64(42));
    QVERIFY(ProgressStore::Items().isEmpty());
    QVERIFY(ProgressStore::Item(kItem).isEmpty());
    QCOMPARE(ProgressStore::Course(kLid, kCid).percent, 0);

    QByteArray bits;
    MarkPlayed(bits, 48, 0, 20);
    QVERIFY(ProgressStore::SetItem(kItem, StretchCount(48), bits));
    QVERIFY(ProgressStore::SetCourse(kLid, kCid, {35, kItem}));
    QCOMPARE(MetaStore::Number(kItem), qint64(42));
    CloseDefault();

    QCOMPARE(Schema(path), schema);
    QCOMPARE(Run(path, {{QStringLiteral("SELECT val FROM configs WHERE key='ver'"), {}}}),
             QStringList{QStringLiteral("1")});
}

// A library written by this program still opens in the one before: the same
// version and tables, the resume position where it reads it, and its own writes
// of resume positions leave the progress alone.
void TestProgress::newLibraryOpensInPrevious() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kv5.db"));
    QVERIFY(OpenDatabase(dir.path()));
    QVERIFY(MetaStore::SetNumber(kItem, 17));
    QByteArray bits;
    MarkPlayed(bits, 48, 0, 48);
    QVERIFY(ProgressStore::SetItem(kItem, StretchCount(48), bits));
    QVERIFY(ProgressStore::SetCourse(kLid, kCid, {100, kItem}));
    CloseDefault();

    // What the program before reads and writes, on a connection of its own.
    QList<QPair<QString, QVariantList>> previous;
    for (const char* s : kPreviousSchema)
        previous.append({QLatin1String(s), {}});
    QTemporaryDir reference;
    QVERIFY(Run(reference.filePath(QStringLiteral("kv5.db")), previous).isEmpty());
    QCOMPARE(Schema(path), Schema(reference.filePath(QStringLiteral("kv5.db"))));
    QCOMPARE(Run(path, {{QStringLiteral("SELECT val FROM configs WHERE key='ver'"), {}}}),
             QStringList{QStringLiteral("1")});
    QCOMPARE(Run(path, {{QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"), {kItem}}}),
             QStringList{QStringLiteral("17")});
    QVERIFY(Run(path, {{QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"), {kItem, 30}}})
                .isEmpty());

    // Back in this program: the position the other wrote, and the progress intact.
    QVERIFY(OpenDatabase(dir.path()));
    QCOMPARE(MetaStore::Number(kItem), qint64(30));
    QCOMPARE(Pattern(ProgressStore::Item(kItem), 10), QStringLiteral("1111111111"));
    const ProgressStore::CourseMark mark = ProgressStore::Course(kLid, kCid);
    QCOMPARE(mark.percent, 100);
    QCOMPARE(mark.last, kItem);
    CloseDefault();
}

// Items and courses each keep their own rows; rewriting one keeps the others.
void TestProgress::storeKeepsItemsApart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(OpenDatabase(dir.path()));
    QVERIFY(ProgressStore::SetItem(kItem, 10, FromPattern(QStringLiteral("11"))));
    QVERIFY(ProgressStore::SetItem(kOther, 1, FromPattern(QStringLiteral("1"))));
    QVERIFY(ProgressStore::SetItem(kItem, 10, FromPattern(QStringLiteral("111"))));
    QVERIFY(ProgressStore::SetCourse(kLid, kCid, {20, QByteArray()}));
    const QHash<QByteArray, QByteArray> items = ProgressStore::Items();
    QCOMPARE(items.size(), 2);
    QCOMPARE(Pattern(items.value(kItem), 10), QStringLiteral("1110000000"));
    QCOMPARE(Pattern(items.value(kOther), 1), QStringLiteral("1"));
    const QHash<QByteArray, ProgressStore::CourseMark> courses = ProgressStore::Courses();
    QCOMPARE(courses.size(), 1);
    QCOMPARE(courses.value(kLid + kCid).percent, 20);
    QVERIFY(courses.value(kLid + kCid).last.isEmpty());
    // The key-0 row of the same identifier is another row.
    QCOMPARE(MetaStore::Number(kItem), qint64(0));
    CloseDefault();
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
