// The main window and the desktop around it, on private D-Bus daemons and the test
// X server: the desktop's media controls drive playback and read back what plays,
// the screen saver is held off while a video plays and the system kept from
// sleeping while audio plays, and the play/pause key toggles playback.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "controls/BLoad.h"
#include "controls/WSlider.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "player/MExam.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WQuestion.h"
#include "resources/Resources.h"
#include "tests/platform/BusStandins.h"
#include "tests/platform/PrivateBus.h"
#include "tests/window/WinFixture.h"
#include "window/ServiceClient.h"
#include "window/UploadStore.h"
#include "window/Win.h"

#include <QAccessible>
#include <QAudioDeviceInfo>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonArray>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using winfixture::A40;
using winfixture::V40;

namespace {

const QString kRootPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

PrivateBus sessionBus, systemBus;

// The desktop's side of the media controls: a connection of its own to the bus.
class Controls {
public:
    explicit Controls(const QString& service)
        : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("controls"))),
          service(service) {}
    ~Controls() { QDBusConnection::disconnectFromBus(QStringLiteral("controls")); }

    // Calls go out without blocking the window's thread, which answers them.
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, kRootPath, interface, method);
        call.setArguments(arguments);
        return CallAndWait(connection, call);
    }
    QVariant Get(const QString& property) {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kPlayer, property});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QVariantMap Metadata() {
        QVariantMap map;
        const QVariant value = Get(QStringLiteral("Metadata"));
        if (value.canConvert<QDBusArgument>())
            value.value<QDBusArgument>() >> map;
        else
            map = value.toMap();
        return map;
    }
    bool Player(const QString& method, const QVariantList& arguments = {}) {
        return Call(kPlayer, method, arguments).type() == QDBusMessage::ReplyMessage;
    }

    QDBusConnection connection;
    QString service;
};

// What a screen reader does to a row or button: its press action.
bool Press(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!face || !face->actionInterface()) return false;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace

class TestWinDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void mediaControls();
    void seekLandsWhereAsked_data();
    void seekLandsWhereAsked();
    void keepAwake();
    void mediaKey();
    void stopDuringExam();

private:
    QTemporaryDir tmp;
    QString media;
};

void TestWinDesktop::initTestCase() {
    QuorvelInitResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
    if (!sessionBus.pid || !systemBus.pid) QFAIL("dbus-daemon did not start");
    QVERIFY(tmp.isValid());
    QVERIFY(OpenDatabase(tmp.filePath(QStringLiteral("data"))));
    media = tmp.filePath(QStringLiteral("course"));
    QVERIFY(QDir().mkpath(media));
    QVERIFY(packed::Make(media, packed::AvSource(40), "v40.mp4", V40));
    QVERIFY(packed::Make(media, winfixture::ToneSource(40), "a40.m4a", A40));
}

void TestWinDesktop::init() {
    Config::Get().Load();
}

void TestWinDesktop::mediaControls() {
    Win win;
    QTRY_VERIFY(!win.Session()->ServiceName().isEmpty()); // registered off the main thread
    Controls controls(win.Session()->ServiceName());
    QCOMPARE(controls.Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));

    QVERIFY(winfixture::Open(win, media, winfixture::Item(media, V40, 40)));
    QCOMPARE(controls.Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    const QVariantMap metadata = controls.Metadata();
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Lesson one"));
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 40 * 1000000LL);
    const QString track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    QCOMPARE(track, MediaSession::TrackPath(QByteArray::fromHex(V40)));

    // Play/pause from the desktop toggles the window's playback and the decoder's output.
    QVERIFY(controls.Player(QStringLiteral("PlayPause")));
    QTRY_VERIFY(!win.Playing());
    QVERIFY(!win.MediaDecoder()->Output().Playing());
    QCOMPARE(controls.Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    QVERIFY(controls.Player(QStringLiteral("Play")));
    QTRY_VERIFY(win.Playing());
    QCOMPARE(controls.Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QVERIFY(controls.Player(QStringLiteral("Pause")));
    QTRY_VERIFY(!win.Playing());
    QVERIFY(controls.Player(QStringLiteral("PlayPause")));
    QTRY_VERIFY(win.Playing());

    // The position follows what the decoder reports; seeks from the desktop move it.
    QTRY_VERIFY(win.Position() >= 2);
    QTRY_COMPARE(controls.Get(QStringLiteral("Position")).toLongLong() / 1000000, qint64(win.Position()));
    const int from = win.Position();
    QVERIFY(controls.Player(QStringLiteral("Seek"), {QVariant::fromValue(qint64(15) * 1000000)}));
    QTRY_VERIFY_WITH_TIMEOUT(win.Position() >= from + 14, 5000);
    QVERIFY(win.Position() <= from + 18);
    QVERIFY(controls.Player(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(track)),
                                                            QVariant::fromValue(qint64(5) * 1000000)}));
    QTRY_VERIFY_WITH_TIMEOUT(win.Position() <= 7, 5000);
    QTRY_COMPARE(controls.Get(QStringLiteral("Position")).toLongLong() / 1000000, qint64(win.Position()));

    // The volume set from the desktop moves the volume control.
    const QDBusMessage set =
        controls.Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                      {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2))});
    QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(win.Player()->Foot()->Gain()->Slider()->value(), 20);
    QCOMPARE(Config::Get().pgain, 20);

    // Stop closes the item: the course picture in its place, nothing open for the desktop.
    QVERIFY(controls.Player(QStringLiteral("Stop")));
    QTRY_VERIFY(!win.Player()->MediaActive());
    QVERIFY(!win.Playing());
    QCOMPARE(controls.Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QTRY_COMPARE(win.MediaDecoder()->Pending(), 0);
}

void TestWinDesktop::seekLandsWhereAsked_data() {
    QTest::addColumn<int>("to"); // SetPosition to this second
    QTest::addColumn<int>("by"); // then Seek by this many seconds (0: none)
    QTest::addColumn<int>("expected");
    QTest::newRow("to 3 s") << 3 << 0 << 3;
    QTest::newRow("to 5 s") << 5 << 0 << 5;
    QTest::newRow("to 11 s") << 11 << 0 << 11;
    QTest::newRow("to 11 s, then back 6 s") << 11 << -6 << 5;
    QTest::newRow("to 5 s, then on 7 s") << 5 << 7 << 12;
    QTest::newRow("to 30 s, then back 27 s") << 30 << -27 << 3;
}

// The desktop's seeks land on the second asked for, not on a seek point near it
// (the test video has one every second; the step forward's rule would pick the one
// before 12 s coming from 5 s), paused so that the position stands still; what the
// bus then reads is that second. Played on, the position reads to the millisecond.
void TestWinDesktop::seekLandsWhereAsked() {
    QFETCH(int, to);
    QFETCH(int, by);
    QFETCH(int, expected);
    Config::Get().ppause = false; // the offscreen window's focus changes leave playback alone
    // From the start, not from where the last row left it: the position reaches `to`
    // only through the seek, which is done then (a seek asked while one is pending
    // is ignored).
    Config::Get().pcont = false;
    Win win;
    QTRY_VERIFY(!win.Session()->ServiceName().isEmpty());
    Controls controls(win.Session()->ServiceName());
    QVERIFY(winfixture::Open(win, media, winfixture::Item(media, V40, 40)));
    const QString track = MediaSession::TrackPath(QByteArray::fromHex(V40));
    QVERIFY(controls.Player(QStringLiteral("Pause")));
    QTRY_VERIFY(!win.Playing());

    QVERIFY(controls.Player(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(track)),
                                                            QVariant::fromValue(qint64(to) * 1000000)}));
    QTRY_COMPARE_WITH_TIMEOUT(win.Position(), to, 5000);
    if (by != 0) {
        QVERIFY(controls.Player(QStringLiteral("Seek"), {QVariant::fromValue(qint64(by) * 1000000)}));
        QTRY_COMPARE_WITH_TIMEOUT(win.Position(), expected, 5000);
    }
    winfixture::Pass(500); // nothing moves it on while paused
    QCOMPARE(win.Position(), expected);
    QCOMPARE(int(win.Session()->PlaybackStatus()), int(MediaSession::Status::Paused));
    QCOMPARE(controls.Get(QStringLiteral("Position")).toLongLong(), qint64(expected) * 1000000);

    // Played on: read to the millisecond, not in whole seconds.
    QVERIFY(controls.Player(QStringLiteral("Play")));
    QTRY_VERIFY(win.Playing());
    bool between = false;
    for (int i = 0; i < 20 && !between; ++i) {
        winfixture::Pass(70);
        between = controls.Get(QStringLiteral("Position")).toLongLong() % 1000000 != 0;
    }
    QVERIFY(between);
}

// While a video plays the screen saver is held off; while audio plays only the
// system is kept from sleeping; paused, nothing is held.
void TestWinDesktop::keepAwake() {
    Standing<ScreenSaver> saver;
    Standing<Login> login;
    QVERIFY(saver.ok);
    QVERIFY(login.ok);
    {
        Win win;
        QVERIFY(winfixture::Open(win, media, winfixture::Item(media, V40, 40)));
        QTRY_COMPARE(saver.service.held.size(), 1);
        QCOMPARE(login.service.Held(), 0);
        QVERIFY(!win.PlayPause(0));
        QTRY_COMPARE(saver.service.held.size(), 0);
        QVERIFY(win.PlayPause(1));
        QTRY_COMPARE(saver.service.held.size(), 1);

        // Another item, audio only (the window stops the decoder before it opens one).
        win.MediaDecoder()->Stop(false);
        QVERIFY(winfixture::Open(win, media, winfixture::Item(media, A40, 40, true)));
        QTRY_COMPARE(login.service.Held(), 1);
        QTRY_COMPARE(saver.service.held.size(), 0);
        QVERIFY(!win.PlayPause(0));
        QTRY_COMPARE(login.service.Held(), 0);
        QVERIFY(win.PlayPause(1));
        QTRY_COMPARE(login.service.Held(), 1);
    }
    // The window gone, nothing is held.
    QTRY_COMPARE(login.service.Held(), 0);
    QTRY_COMPARE(saver.service.held.size(), 0);
}

// The play/pause key of the keyboard, pressed on the X server, toggles playback;
// when that starts playback the window comes to the front.
void TestWinDesktop::mediaKey() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X server");
    Win win;
    QVERIFY(winfixture::Open(win, media, winfixture::Item(media, V40, 40)));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!win.isActiveWindow());

    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("key"), QStringLiteral("XF86AudioPlay")}),
             0);
    QTRY_VERIFY(!win.Playing());
    QVERIFY(!win.isActiveWindow());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("key"), QStringLiteral("XF86AudioPlay")}),
             0);
    QTRY_VERIFY(win.Playing());
    QTRY_VERIFY(win.isActiveWindow());
}

// The desktop's Stop while a timed exam runs: the exam stays on the page and goes
// on (the learner is told it is not over); when its time runs out the result is
// queued for the exam's course.
void TestWinDesktop::stopDuringExam() {
    const QByteArray lid = QByteArray::fromHex("5eed00000000000000000d01");
    const QByteArray cid = QByteArray::fromHex("c0de00000000000000000d02");
    const QByteArray tag = QByteArray::fromHex("0a0b");
    const char* const examHex = "aabbccddeeff00112233d0d0";
    const char* const questionHex = "aabbccddeeff0011223344d1";
    const QJsonArray content{
        QJsonObject{
            {"type", "exm"},
            {"_id", examHex},
            {"name", "Timed check"},
            {"stat", 1},
            {"exam", QJsonObject{{"mark", 100}, {"time", 1}, {"wait", 0}, {"preq", 1}, {"online", 0}}},
            {"items", QJsonArray{QJsonObject{
                          {"_id", questionHex}, {"desc", "2 + 2?"}, {"opts", QJsonArray{"4", "3"}}}}}},
        QJsonObject{{"type", "txt"},
                    {"_id", "5eed0000000000000000d0d2"},
                    {"name", "After"},
                    {"stat", 1},
                    {"text", "<p>Later</p>"}}};
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM courses")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM licenses")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM uploads")));
    q.prepare(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, '{}', ?)"));
    q.addBindValue(lid);
    q.addBindValue(QStringLiteral("{\"tag\": \"0a0b\"}"));
    QVERIFY(q.exec());
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, data, info, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(QJsonDocument(content).toJson(QJsonDocument::Compact));
    q.addBindValue(QStringLiteral("{\"name\": \"Exams\"}"));
    q.addBindValue(tmp.filePath(QStringLiteral("exam-course")));
    QVERIFY(q.exec());

    // The course service does not answer: queued records stay in the queue.
    Win win(MakeServiceUrl(QStringLiteral("127.0.0.1:9"), BuildNumber, QLatin1String(Branding.brand)));
    const QList<WCourse*> courses = win.Side()->CoursesPage()->Rows();
    QCOMPARE(courses.size(), 1);
    QVERIFY(Press(courses.front()));
    QVERIFY(win.CourseOpen());
    auto* exam = qobject_cast<WExam*>(win.Side()->CoursePage()->FindRow(QByteArray::fromHex(examHex)));
    QVERIFY(exam);
    MExam* page = win.Player()->ExamPage();
    QVERIFY(Press(exam));
    QVERIFY(page->isVisible());
    QVERIFY(Press(page->StartButton()));
    QVERIFY(exam->Active());

    Controls controls(win.Session()->ServiceName());
    QVERIFY(controls.Player(QStringLiteral("Stop")));
    winfixture::Pass(200);
    QCOMPARE(win.Current(), static_cast<WContent*>(exam));
    QVERIFY(page->isVisible());
    QVERIFY(exam->Active());
    QVERIFY(page->Timer()->isVisible());
    WDialog* dialog = winfixture::VisibleDialog();
    QVERIFY(dialog);
    QCOMPARE(winfixture::DialogText(dialog), QStringLiteral("<div>Exam Active.</div>"));
    winfixture::CloseDialogs();
    // Other rows stay out of reach while it runs.
    QVERIFY(Press(win.Side()->CoursePage()->FindRow(QByteArray::fromHex("5eed0000000000000000d0d2"))));
    QCOMPARE(win.Current(), static_cast<WContent*>(exam));
    winfixture::CloseDialogs();

    // The answer goes in; the clock then runs out in moments.
    page->Questions().at(0)->Option(0)->click();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    page->SetClock([now] { return now; }, 5);
    QTRY_VERIFY_WITH_TIMEOUT(!exam->Active(), 5000);
    QVERIFY(page->TimeOverLabel()->isVisible());
    QVERIFY(exam->Passed());
    const QByteArray record =
        QByteArray::fromHex(examHex) + char(1) + QByteArray::fromHex(questionHex) + char(0);
    const QByteArray body = RecordBody(kExamRecord, tag, lid, cid, record);
    bool queued = false;
    for (const UploadRow& row : UploadStore::All())
        queued = queued || row.body == body;
    QVERIFY(queued);
}

int main(int argc, char** argv) {
    // The buses come before the application object: the toolkit reads their addresses once.
    sessionBus.Start("DBUS_SESSION_BUS_ADDRESS");
    systemBus.Start("DBUS_SYSTEM_BUS_ADDRESS");
    QApplication app(argc, argv);
    TestWinDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windesktop.moc"
