// The settings record loaded from and saved to a real database file.
#include "app/Config.h"
#include "app/Database.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Rows = QList<QPair<QString, QByteArray>>;

// Leaves exactly the given rows beside the 'ver' row, which stays so the table still looks like an
// opened database. A failing QVERIFY returns from this helper only, but the running test is still
// marked as failed.
void Store(const Rows& rows) {
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    // Prepared once and bound anew for each row. The value goes in as a QByteArray, so SQLite
    // holds a blob even for numbers: 7 is stored as the single byte '7'.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO configs (key, val) VALUES (?, ?)")));
    for (const auto& row : rows) {
        q.bindValue(0, row.first);
        q.bindValue(1, row.second);
        QVERIFY(q.exec());
    }
}

// Reads the raw bytes back without going through Config. A missing row or a failed query gives a
// marker text, so neither can be mistaken for an empty value.
QByteArray Stored(const QString& key) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.bindValue(0, key);
    if (!q.exec() || !q.next()) return "<none>";
    return q.value(0).toByteArray();
}

// Every member as one line, so a table row can name exactly what it expects.
QString Dump(const Config& c) {
    // Each piece numbers its markers from %1 again. The three audio and video texts go through one
    // multi-argument call, which fills all markers in a single pass, so a percent sign in a device
    // name is not taken for a marker.
    return QStringLiteral("vgpu=%1 vhwd=%2 vlow=%3 ppause=%4 pcont=%5 pratea=%6 prate=%7 pgain=%8 "
                          "vquality=%9 pnext=%10 ")
               .arg(c.vgpu)
               .arg(c.vhwd)
               .arg(c.vlow)
               .arg(c.ppause)
               .arg(c.pcont)
               .arg(c.pratea)
               .arg(c.prate)
               .arg(c.pgain)
               .arg(c.vquality)
               .arg(c.pnext) +
           QStringLiteral(
               "pcache=%1 dlfrom=%2 dltill=%3 arate=%4 amono=%5 aamp=%6 vapi=%7 adevice=%8 asample=%9 ")
               .arg(c.pcache)
               .arg(c.dlfrom)
               .arg(c.dltill)
               .arg(c.arate)
               .arg(c.amono)
               .arg(c.aamp)
               .arg(c.vapi, c.adevice, c.asample) +
           QStringLiteral("plang=%1 precs=%2 ccap=%3 csize=%4")
               .arg(c.plang, QString::fromLatin1(c.precs.toHex()))
               .arg(c.ccap)
               .arg(c.csize);
}

// Must match the output of Dump character for character, including the member order and the single
// space between its pieces.
const QString kDefaults = QStringLiteral(
    "vgpu=0 vhwd=0 vlow=0 ppause=0 pcont=1 pratea=0 prate=5 pgain=50 vquality=1 pnext=1 pcache=2 dlfrom=-1 "
    "dltill=0 "
    "arate=0 amono=0 aamp=0 vapi=Auto adevice=Default Output Device asample=Auto plang= precs= ccap=1 csize=1");

// The change is split at spaces, so a new value cannot contain one. Each name must occur in
// kDefaults: for an unknown name indexOf gives -1, the position becomes 0 and the first pair would
// be overwritten.
QString With(const QString& change) {
    // Replaces "name=value" pairs of the defaults with the given ones.
    QString out = kDefaults;
    for (const QString& pair : change.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        // Searching with the leading space keeps a name from matching inside a longer one, and the
        // + 1 steps past that space. For "vhwd=1" the space is at 6, so the pair starts at 7. The
        // first pair has no space before it, hence startsWith.
        const int at = out.startsWith(name) ? 0 : out.indexOf(QLatin1Char(' ') + name) + 1;
        // The old value ends at the next " name=", not at the next space, because "Default Output
        // Device" contains spaces. The last pair, csize, has no successor and runs to the end of
        // the text.
        int end = out.indexOf(QRegularExpression(QStringLiteral(" [a-z]+=")), at);
        if (end < 0) end = out.size();
        out.replace(at, end - at, pair);
    }
    return out;
}
} // namespace

// The tests share one database, so those that read rows first set the table's content with Store.
// Qt Test runs the slots in the order they are declared here.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultsWithoutDatabase();
    void load_data();
    void load();
    void loadStartsFromDefaults();
    void save_data();
    void save();
    void setLanguage();
    void missingTableKeepsDefaults();

private:
    // Deletes the folder when the test object is destroyed, which is after cleanupTestCase has
    // closed the database file in it.
    QTemporaryDir tmp;
};

// Opens the default connection, the one that a QSqlQuery built without arguments uses in Store and
// Stored.
void TestConfig::initTestCase() {
    QVERIFY(tmp.isValid());
    QVERIFY(OpenDatabase(tmp.filePath(QStringLiteral("Quorvel"))));
}

void TestConfig::cleanupTestCase() {
    QSqlDatabase::database().close();
}

// The database is already open at this point, but Load is not called: a new Config must hold the
// defaults by itself.
void TestConfig::defaultsWithoutDatabase() {
    const Config fresh;
    QCOMPARE(Dump(fresh), kDefaults);
    // Dump leaves ltr out, so it needs its own check.
    QCOMPARE(fresh.ltr, false);
}

void TestConfig::load_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table: defaults") << Rows{} << kDefaults;
    // Values outside 1 to 3 move to the nearest bound: 7 becomes 3, while 0 and -4 become 1.
    QTest::newRow("vquality 7 -> 3") << Rows{{"vquality", "7"}} << With("vquality=3");
    QTest::newRow("vquality 0 -> 1") << Rows{{"vquality", "0"}} << With("vquality=1");
    QTest::newRow("vquality 2 stays") << Rows{{"vquality", "2"}} << With("vquality=2");
    QTest::newRow("vquality -4 -> 1") << Rows{{"vquality", "-4"}} << With("vquality=1");
    // The same kind of limit with the bounds 1 and 100.
    QTest::newRow("pcache 0 -> 1") << Rows{{"pcache", "0"}} << With("pcache=1");
    QTest::newRow("pcache 250 -> 100") << Rows{{"pcache", "250"}} << With("pcache=100");
    QTest::newRow("pcache 35 stays") << Rows{{"pcache", "35"}} << With("pcache=35");
    QTest::newRow("ppause 2 is true") << Rows{{"ppause", "2"}} << With("ppause=1");
    QTest::newRow("ppause yes is false") << Rows{{"ppause", "yes"}} << With("ppause=0");
    QTest::newRow("pcont 0") << Rows{{"pcont", "0"}} << With("pcont=0");
    // The default of pcont is 1, so the 0 shows that unreadable text counts as false and does not
    // fall back to the default.
    QTest::newRow("pcont not a number") << Rows{{"pcont", "on"}} << With("pcont=0");
    QTest::newRow("pnext 0") << Rows{{"pnext", "0"}} << With("pnext=0");
    // These are not limited: a pgain of -7 stays -7. The dlfrom row equals its default and so is
    // absent from the expected change.
    QTest::newRow("integers as stored")
        << Rows{{"prate", "35"},    {"pgain", "-7"}, {"dlfrom", "-1"}, {"dltill", "24"},
                {"arate", "44100"}, {"amono", "1"},  {"aamp", "5"}}
        << With("prate=35 pgain=-7 dltill=24 arate=44100 amono=1 aamp=5");
    // Gives 0, not the default 5.
    QTest::newRow("integer not a number") << Rows{{"prate", "fast"}} << With("prate=0");
    // The bytes of precs begin with a zero, so the length 2 is passed explicitly; otherwise the
    // array would end before its first byte.
    QTest::newRow("texts and bytes") << Rows{{"plang", "Farsi"},
                                             {"vapi", "GL"},
                                             {"adevice", "Speakers"},
                                             {"asample", "Int16"},
                                             {"precs", QByteArray("\x00\xff", 2)}}
                                     << With("plang=Farsi vapi=GL adevice=Speakers asample=Int16 precs=00ff");
    QTest::newRow("UTF-8 text") << Rows{{"adevice", "بلندگو"}} << With("adevice=بلندگو");
    QTest::newRow("booleans") << Rows{{"vgpu", "1"}, {"vhwd", "1"}, {"vlow", "1"}, {"pratea", "1"}}
                              << With("vgpu=1 vhwd=1 vlow=1 pratea=1");
    QTest::newRow("captions off, large") << Rows{{"ccap", "0"}, {"csize", "2"}} << With("ccap=0 csize=2");
    // Unlike vquality, a csize outside 0 to 2 is not moved to the nearest bound: 3 becomes 1, not
    // 2.
    QTest::newRow("caption size 3 -> medium") << Rows{{"csize", "3"}} << With("csize=1");
    QTest::newRow("caption size -1 -> medium") << Rows{{"csize", "-1"}} << With("csize=1");
    QTest::newRow("caption size small") << Rows{{"csize", "0"}} << With("csize=0");
    // PLANG shows that keys are matched with their exact case.
    QTest::newRow("unknown keys ignored") << Rows{{"ltr", "1"}, {"PLANG", "x"}, {"query", "1"}} << kDefaults;
}

void TestConfig::load() {
    QFETCH(Rows, rows);
    QFETCH(QString, expected);
    Store(rows);
    Config config;
    config.Load();
    // Comparing the whole dump also catches a row that changes a member other than its own.
    QCOMPARE(Dump(config), expected);
}

// Loading again forgets values whose rows are gone.
void TestConfig::loadStartsFromDefaults() {
    Config config;
    Store({{"pcache", "9"}, {"plang", "Kurdi"}});
    config.Load();
    // Proves that the first load really read the rows; without it the final comparison could pass
    // with a Load that reads nothing.
    QCOMPARE(config.pcache, 9);
    Store({});
    config.Load();
    QCOMPARE(Dump(config), kDefaults);
}

void TestConfig::save_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("dlfrom off") << "dlfrom" << -1 << QByteArray("-1");
    QTest::newRow("prate") << "prate" << 35 << QByteArray("35");
    QTest::newRow("boolean true") << "pcont" << 1 << QByteArray("1");
    QTest::newRow("boolean false") << "pcont" << 0 << QByteArray("0");
}

void TestConfig::save() {
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QByteArray, stored);
    // No row exists for the key, so the first save has to insert and the second has to replace.
    Store({});
    Config config;
    config.Load();
    config.SaveInt(key, value);
    QCOMPARE(Stored(key), stored);
    // Saving the same key again replaces the row.
    config.SaveInt(key, value + 1);
    // For prate the second save turns "35" into "36", for dlfrom "-1" into "0".
    QCOMPARE(Stored(key), QByteArray::number(value + 1));
}

void TestConfig::setLanguage() {
    Store({});
    Config config;
    config.Load();
    // Must change the member and write the row in one call; no separate save follows.
    config.SetLanguage(QStringLiteral("Farsi"));
    QCOMPARE(config.plang, QStringLiteral("Farsi"));
    QCOMPARE(Stored(QStringLiteral("plang")), QByteArray("Farsi"));
    QVERIFY(config.SaveSetting(QStringLiteral("precs"), QByteArray("\x01\x00\x02", 3)));
    // A second object can know these values only from the database. The zero byte inside precs
    // must survive the round trip.
    Config reloaded;
    reloaded.Load();
    QCOMPARE(reloaded.plang, QStringLiteral("Farsi"));
    QCOMPARE(reloaded.precs, QByteArray("\x01\x00\x02", 3));
}

void TestConfig::missingTableKeepsDefaults() {
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DROP TABLE configs")));
    Config config;
    // A value that is not the default, so the comparison shows that Load resets members even when
    // its query cannot run.
    config.pcache = 77;
    config.Load();
    QCOMPARE(Dump(config), kDefaults);
    // A save that fails reports it and changes nothing else.
    QVERIFY(!config.SaveSetting(QStringLiteral("pcache"), "5"));
    // Restores the table for whatever runs after this test, without the 'ver' row.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)")));
}

// Runs with a QCoreApplication and no GUI. The moc file is included because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
