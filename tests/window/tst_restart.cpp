// Restarting the program from the settings page (a new language, the database
// reset) and from the database error dialog, on the real window with a real
// database file and a real decoder playing packed media on the PulseAudio null
// sink. The new instance is this test program itself, started by the platform
// layer without arguments: it reports what it finds in the database the moment it
// starts, which shows that the window had closed as it always closes first.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "controls/BButton.h"
#include "library/SCourses.h"
#include "library/SSettings.h"
#include "library/WSide.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "tests/window/WinFixture.h"
#include "window/Win.h"

#include <QAudioDeviceInfo>
#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using winfixture::CloseDialogs;
using winfixture::DialogButtons;
using winfixture::DialogText;
using winfixture::V40;
using winfixture::VisibleDialog;

const char* const kProbe = "QUORVEL_RESTART_PROBE";      // the report file of the new instance
const char* const kProbeDb = "QUORVEL_RESTART_PROBE_DB"; // the database it looks at
// Nothing listens here: the window's requests to the course service fail at once.
const QString kService = QStringLiteral("https://127.0.0.1:9/?p=1&v=33&u=0");

// The new instance: what the database holds as it starts, one "key=value" a line.
int RunProbe() {
    QFile report(QString::fromLocal8Bit(qgetenv(kProbe)));
    const QString path = QString::fromLocal8Bit(qgetenv(kProbeDb));
    QByteArray lines = "db=" + QByteArray(QFile::exists(path) ? "1" : "0") + '\n';
    if (QFile::exists(path)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT key, val FROM configs"));
            while (q.next())
                lines += q.value(0).toByteArray() + '=' + q.value(1).toByteArray() + '\n';
            q.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
            q.addBindValue(QByteArray::fromHex(V40));
            if (q.exec() && q.next()) lines += "resume=" + q.value(0).toByteArray() + '\n';
        }
    }
    lines += "end=1\n";
    // Written under another name and renamed: the test never reads half a report.
    QFile part(report.fileName() + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly) || part.write(lines) != lines.size()) return 1;
    part.close();
    return QFile::rename(part.fileName(), report.fileName()) ? 0 : 1;
}

// The report of the new instance as key → value; empty when none came in time.
QHash<QString, QString> ProbeReport(const QString& file, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(file) && t.elapsed() < ms)
        QTest::qWait(20);
    QFile report(file);
    QHash<QString, QString> values;
    if (!report.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : report.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// Runs the event loop, with `act` as its first step, until the window quits it;
// the loop's result, or 7 when nothing quit it in time.
int RunUntilQuit(const std::function<void()>& act) {
    QTimer::singleShot(0, act);
    QTimer deadline; // never reached when the window quits
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    deadline.start(15000);
    return qApp->exec();
}

bool Press(WDialog* dialog, const QString& text) {
    if (!dialog) return false;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

// An exam row as the window sees it: an object whose "active" property tells
// whether its exam runs.
class RunningExam : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ Active)
public:
    bool Active() const { return true; }
};

} // namespace

class TestRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void languageRestartClosesFirst();
    void resetClosesFirst_data();
    void resetClosesFirst();
    void laterRestartsNothing();
    void refusedWhileAnExamRuns();

private:
    QString DbPath() const { return tmp.filePath(QStringLiteral("data/kv5.db")); }
    // Plays the 40 s item past its first second, with volume 73 and speed 8.
    bool Play(Win& win);
    // The report file the next instance writes, announced to it.
    QString ExpectRestart();

    QTemporaryDir tmp;
    QString media;
    QTranslator english;
    int restarts = 0;
};

void TestRestart::initTestCase() {
    QuorvelInitResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
    QVERIFY(tmp.isValid());
    QVERIFY(english.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english);
    qApp->setStyleSheet(AppStyleSheet(Branding));
    media = tmp.filePath(QStringLiteral("course"));
    QVERIFY(QDir().mkpath(media));
    QVERIFY(packed::Make(media, packed::AvSource(40), "v40.mp4", V40));
}

void TestRestart::init() {
    // A reset deletes the file: each test opens (and so creates) it anew.
    QVERIFY(OpenDatabase(tmp.filePath(QStringLiteral("data"))));
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM metas")));
    Config::Get().Load();
    Config::Get().SetLanguage(QStringLiteral("English"));
    Config::Get().pratea = true; // no speed warning in the way
    Config::Get().ltr = true;
}

void TestRestart::cleanup() {
    qunsetenv(kProbe);
    qunsetenv(kProbeDb);
    CloseDialogs();
}

bool TestRestart::Play(Win& win) {
    const MediaItem item = winfixture::Item(media, V40, 40);
    if (!winfixture::Open(win, media, item)) return false;
    WFoot* foot = win.Player()->Foot();
    foot->Gain()->Step(73, false);
    foot->Rate()->Step(8, false);
    return true;
}

QString TestRestart::ExpectRestart() {
    const QString report = tmp.filePath(QStringLiteral("restart-%1").arg(++restarts));
    qputenv(kProbe, QFile::encodeName(report));
    qputenv(kProbeDb, QFile::encodeName(DbPath()));
    return report;
}

// A new language: the window closes as it always closes (the item's resume
// position, speed and volume stored, the decoder thread ended), and only then the
// new instance starts, which finds all of it in the database.
void TestRestart::languageRestartClosesFirst() {
    Win win(kService);
    QVERIFY(Play(win));
    WSide* side = win.Side();
    side->CoursesPage()->SettingsButton()->click();
    SSettings* page = side->SettingsPage();
    QVERIFY(page->isVisible());
    page->LanguageBox()->setCurrentText(QStringLiteral("Farsi"));
    WDialog* question = VisibleDialog();
    QVERIFY(question);
    QCOMPARE(DialogButtons(question), (QStringList{"Later", "Restart"}));
    // Nothing of the close has happened yet.
    QVERIFY(win.Playing());

    const QString report = ExpectRestart();
    QCOMPARE(RunUntilQuit([question] { Press(question, QStringLiteral("Restart")); }), 0);
    QVERIFY(!win.isVisible());
    QVERIFY(win.MediaDecoder()->isFinished());
    const QHash<QString, QString> seen = ProbeReport(report);
    QVERIFY2(seen.contains("end"), "the new instance did not start");
    QCOMPARE(seen.value("db"), QStringLiteral("1"));
    QCOMPARE(seen.value("plang"), QStringLiteral("Farsi"));
    QCOMPARE(seen.value("pgain"), QStringLiteral("73"));
    QCOMPARE(seen.value("prate"), QStringLiteral("8"));
    QVERIFY2(seen.value("resume").toInt() >= 1, qPrintable(seen.value("resume")));
}

// The database reset, from the settings page and from the database error dialog:
// the window closes first (the decoder thread ended), then the file goes, then the
// new instance starts and finds no database.
void TestRestart::resetClosesFirst_data() {
    QTest::addColumn<bool>("fromErrorDialog");
    QTest::newRow("settings page") << false;
    QTest::newRow("database error dialog") << true;
}

void TestRestart::resetClosesFirst() {
    QFETCH(bool, fromErrorDialog);
    Win win(kService);
    QVERIFY(Play(win));
    WDialog* question = nullptr;
    QString answer;
    if (fromErrorDialog) {
        QVERIFY(win.DbError(QSqlError("driver", "database", QSqlError::StatementError)));
        answer = QStringLiteral("Reset the Program");
    } else {
        win.Side()->CoursesPage()->SettingsButton()->click();
        win.Side()->SettingsPage()->ResetButton()->click();
        answer = QStringLiteral("Reset DB");
    }
    question = VisibleDialog();
    QVERIFY(question);
    QVERIFY(DialogButtons(question).contains(answer));
    QVERIFY(win.Playing());
    QVERIFY(QFile::exists(DbPath()));

    const QString report = ExpectRestart();
    QCOMPARE(RunUntilQuit([question, answer] { Press(question, answer); }), 0);
    QVERIFY(!win.isVisible());
    QVERIFY(win.MediaDecoder()->isFinished());
    QVERIFY(!QFile::exists(DbPath()));
    const QHash<QString, QString> seen = ProbeReport(report);
    QVERIFY2(seen.contains("end"), "the new instance did not start");
    QCOMPARE(seen.value("db"), QStringLiteral("0"));
}

// "Later" keeps the language stored for the next start and changes nothing else.
void TestRestart::laterRestartsNothing() {
    Win win(kService);
    QVERIFY(Play(win));
    win.Side()->CoursesPage()->SettingsButton()->click();
    win.Side()->SettingsPage()->LanguageBox()->setCurrentText(QStringLiteral("Farsi"));
    QVERIFY(Press(VisibleDialog(), QStringLiteral("Later")));
    winfixture::Pass(300);
    QVERIFY(win.isVisible());
    QVERIFY(win.Playing());
    QVERIFY(!win.MediaDecoder()->isFinished());
    QCOMPARE(Config::Get().plang, QStringLiteral("Farsi"));
}

// While an exam runs the window refuses to close, and so to restart.
void TestRestart::refusedWhileAnExamRuns() {
    Win win(kService);
    RunningExam exam;
    win.SetExam(&exam);
    win.Restart(false);
    WDialog* refusal = VisibleDialog();
    QVERIFY(refusal);
    QCOMPARE(DialogText(refusal), QStringLiteral("<div>The exam is not over.</div>"));
    QVERIFY(win.isVisible());
    QVERIFY(!win.MediaDecoder()->isFinished());
    win.SetExam(nullptr);
}

int main(int argc, char** argv) {
    if (argc == 1 && !qgetenv(kProbe).isEmpty()) {
        QCoreApplication app(argc, argv);
        return RunProbe();
    }
    QApplication app(argc, argv);
    TestRestart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restart.moc"
