// Opening a course and playing its items in the real main window: a real database
// file, the stand-in course service and download hosts on loopback (HTTPS for the
// service, its authority trusted through SSL_CERT_FILE), packed media played by the
// real decoder on the PulseAudio null sink, the side panel's rows pressed as a
// screen reader presses them. The pure rules of the open course come first, as
// tables.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/BLoad.h"
#include "controls/WSlider.h"
#include "downloads/SDownloads.h"
#include "engine/media/MediaFile.h"
#include "engine/playback/Decoder.h"
#include "engine/surfaces/MImage.h"
#include "engine/surfaces/MVideo.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSaidHit.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "player/ChromeRules.h"
#include "player/MError.h"
#include "player/MExam.h"
#include "player/MLoad.h"
#include "player/MText.h"
#include "player/WCaption.h"
#include "player/WFoot.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WQuestion.h"
#include "player/WRate.h"
#include "progress/ProgressStore.h"
#include "resources/Resources.h"
#include "tests/stream/Standin.h"
#include "tests/window/ServiceLog.h"
#include "tests/window/WinFixture.h"
#include "window/ServiceClient.h"
#include "window/TlsTrust.h"
#include "window/UploadStore.h"
#include "window/Win.h"
#include "window/WinRules.h"

#include <QAccessible>
#include <QAudioDeviceInfo>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(GroupSettings)
Q_DECLARE_METATYPE(Stretch)

using servicelog::Hex;
using servicelog::PictureNames;
using servicelog::UploadBodies;
using winfixture::CloseDialogs;
using winfixture::DialogText;
using winfixture::Pass;
using winfixture::VisibleDialog;

namespace {

// The group and course of the test library, their access segment and group tag.
const char* const kLid = "5eed00000000000000000a01";
const char* const kCid = "c0de00000000000000000a02";
const char* const kAccess = "3f2e";
const char* const kTag = "0a0b0c";

// The items: a long video that streams, a short one, one whose header is damaged,
// a tone with its own picture, a text page, a prerequisite exam and a video behind it.
const char* const kLong = "5eed000000000000000000c1";   // 130 s, 160x120
const char* const kShort = "5eed000000000000000000c2";  // 3 s
const char* const kBroken = "5eed000000000000000000c3"; // kShort with one header byte changed
const char* const kTone = "5eed000000000000000000c4";   // 8 s of audio
const char* const kText = "5eed000000000000000000c5";
const char* const kExam = "aabbccddeeff00112233c6c6";
const char* const kGated = "5eed000000000000000000c7"; // 3 s, behind the exam

// Speed 4.0x: the long item's minutes pass in seconds.
constexpr int kFastest = 35;

QByteArray Id(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Runs events until `done` holds; false after `ms`.
// Sees every paint event of the application, before the widget paints.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(std::function<void(QObject*)> seen) : seen(std::move(seen)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen(watched);
        return false;
    }

private:
    std::function<void(QObject*)> seen;
};

bool Until(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// What a screen reader does to a row: its press action.
bool Press(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!face || !face->actionInterface()) return false;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool Exec(const QString& sql) {
    QSqlQuery q;
    return q.exec(sql);
}

// The stored value of a setting, as bytes; empty when there is no row.
QByteArray ConfigValue(const char* key) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    q.addBindValue(QString::fromLatin1(key));
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

// The resume position stored for an item, -1 when there is none.
int Resume(const char* hexId) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(Id(hexId));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

bool SetResume(const char* hexId, int second) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(Id(hexId));
    q.addBindValue(second);
    return q.exec();
}

QVariant CourseColumn(const char* column) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1 FROM courses WHERE lid=? AND cid=?").arg(QLatin1String(column)));
    q.addBindValue(Id(kLid));
    q.addBindValue(Id(kCid));
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

QJsonObject StoredUser() {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT user FROM licenses WHERE lid=?"));
    q.addBindValue(Id(kLid));
    return q.exec() && q.next() ? QJsonDocument::fromJson(q.value(0).toByteArray()).object() : QJsonObject();
}

// A record upload of the test course as the service receives it, in hexadecimal.
QString RecordHex(int type, const QByteArray& payload) {
    return Hex(RecordBody(type, Id(kTag), Id(kLid), Id(kCid), payload));
}

bool WritePicture(const QString& path, const QColor& colour) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Seconds as the window receives them from the decoder, pausing playback the moment
// a wanted second arrives (the window has taken it first: its report was sent first).
class PauseAt : public QObject {
public:
    PauseAt(Win& win, int second) : win(win), second(second) {
        connect(win.MediaDecoder(), &Decoder::Playing, this, [this](int s, bool) {
            if (s == this->second && !reached) {
                reached = true;
                this->win.PlayPause(0);
            }
        });
    }
    bool Wait(int ms = 20000) {
        return Until([this] { return reached; }, ms);
    }
    Win& win;
    int second;
    bool reached = false;
};

} // namespace

class TestItems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Pure rules of the open course.
    void groupSettings_data();
    void groupSettings();
    void mediaPrefix();
    void courseFolder_data();
    void courseFolder();
    void contentPictures_data();
    void contentPictures();
    void watchedRecord_data();
    void watchedRecord();

    // Opening and closing.
    void opening();
    void pictureAfterClose();
    void failedOpening_data();
    void failedOpening();
    void versionNotice_data();
    void versionNotice();
    void versionNoticeWhilePlaying_data();
    void versionNoticeWhilePlaying();
    void versionNoticeDuringExam();

    // Items.
    void watchedWhileStreaming_data();
    void watchedWhileStreaming();
    void closingStoresForNextStart();
    void gateAndExam_data();
    void gateAndExam();
    void textAudioAndSelection();
    void captionsOfAnItem();
    void captionsFromTheService();
    void speedWarning_data();
    void speedWarning();
    void staleReportsIgnored();
    void resumeOnlyAfterASecond();
    void deleteItemFiles();
    void retryAndRedownload();
    void damagedFile_data();
    void damagedFile();
    void treeRebuilt();
    void onlineExam();
    void refusedExamLocksNothing_data();
    void refusedExamLocksNothing();
    void examTimeNotStored();
    void downloadHandOver();
    void deleteLetsTheSchedulerGo_data();
    void deleteLetsTheSchedulerGo();
    void usableDownloadHost_data();
    void usableDownloadHost();
    void noUsableHostEndsAtOnce();
    void unreachableHostsShowRetry();
    void firstPictureWithoutFlash();
    void itemIdsThatNameNoFile();
    void coursePictureOnlyByPlainName();

    // Progress and the way on.
    void playedToTheEndGoesOn();
    void nextAndPreviousSkipLockedRows();
    void noCountdownWhenSwitchedOff();
    void lessonOfACourseBeingImported();

private:
    // Points the library's group at a stand-in (its hosts and service) and makes it
    // the one the next window talks to.
    void Use(const Standin& standin, const QString& overlay = QString());
    // A window on the course, opened by pressing its row in the courses list.
    std::unique_ptr<Win> OpenWindow();
    // Night download open the whole day and a stand-in whose hosts send 150 kB/s,
    // in use: a listed file is still being fetched for seconds.
    std::unique_ptr<Standin> SlowHostsAllDay();
    WContent* Row(Win& win, const char* hexId) const;
    // Puts the first `bytes` bytes of a served item into the course folder (all of
    // it with -1); false when it cannot.
    bool Place(const char* hexId, qint64 bytes = -1) const;
    QString Served(const char* hexId) const;
    QJsonArray Content() const;
    // Content() with the exam's entry changed by `change`.
    QJsonArray ContentWithExam(const std::function<void(QJsonObject&)>& change) const;
    // content: the course's content array, Content() when empty.
    bool WriteCourse(const QString& path, const QJsonObject& user = {}, const QJsonArray& content = {});

    QString certs;
    QString root;   // the stand-in's folder: media under <lid>/<access>/<cid>/, pictures in img/
    QString course; // the course's storage folder
    QString make;   // where the media are made
    std::unique_ptr<Standin> hosts;
    QString serviceUrl;
    QHash<QString, MediaItem> items;
};

void TestItems::initTestCase() {
    QuorvelInitResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
    qApp->setStyleSheet(AppStyleSheet(Branding));
    certs = ScratchFolder(QStringLiteral("certs"));
    QVERIFY(Standin::MakeCertificates(certs));
    qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QStringLiteral("/ca.pem")));
    QCOMPARE(InstallTlsTrust(), 1);
    QVERIFY(OpenDatabase(ScratchFolder(QStringLiteral("db"))));

    make = ScratchFolder(QStringLiteral("make"));
    QVERIFY(packed::Make(make, packed::AvSource(130, QStringLiteral("160x120")), "long.mp4", kLong));
    QVERIFY(packed::Make(make, packed::AvSource(3, QStringLiteral("160x120")), "short.mp4", kShort));
    QVERIFY(packed::Make(make, packed::AvSource(3, QStringLiteral("160x120")), "gated.mp4", kGated));
    QVERIFY(packed::Make(make, winfixture::ToneSource(8), "tone.mp4", kTone));
    QVERIFY(winfixture::CopyWithBrokenHeader(make + "/" + kShort + ".mova", make + "/" + kBroken + ".mova"));
    items.insert(kLong, winfixture::Item(make, kLong, 130));
    items.insert(kShort, winfixture::Item(make, kShort, 3));
    items.insert(kGated, winfixture::Item(make, kGated, 3));
    items.insert(kTone, winfixture::Item(make, kTone, 8, true));
    MediaItem broken = items.value(kShort);
    broken.id = Id(kBroken);
    items.insert(kBroken, broken);

    root = ScratchFolder(QStringLiteral("hosts"));
    const QString served = root + QStringLiteral("/%1/%2/%3").arg(kLid, kAccess, kCid);
    QVERIFY(QDir().mkpath(served));
    for (const char* id : {kLong, kShort, kBroken, kTone, kGated})
        QVERIFY(QFile::copy(make + "/" + id + ".mova", served + "/" + id + ".mova"));
    QVERIFY(QDir().mkpath(root + "/img"));
    QVERIFY(WritePicture(root + "/img/cover.png", Qt::darkCyan));
    QVERIFY(WritePicture(root + "/img/long.png", Qt::red));
    QVERIFY(WritePicture(root + "/img/tone.png", Qt::yellow));
    QVERIFY(WritePicture(root + "/img/fig 1.png", Qt::green));
    QVERIFY(WritePicture(root + "/img/fig2.png", Qt::blue));
    QVERIFY(WritePicture(root + "/img/q1.png", Qt::magenta));
    QVERIFY(QDir().mkpath(root + "/vtt"));
    QFile captions(root + "/vtt/tone words.vtt");
    QVERIFY(captions.open(QIODevice::WriteOnly));
    QVERIFY(captions.write("WEBVTT\n\n00:00.000 --> 00:30.000\nA tone from the service\n") > 0);
    captions.close();

    hosts = std::make_unique<Standin>(
        root, QJsonObject{},
        QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts", "0,1"});
    QVERIFY(hosts->Running());
}

void TestItems::init() {
    // A course folder of its own for every test: no picture or file from the last.
    course = ScratchFolder(QStringLiteral("course"));
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(Exec("DELETE FROM metas"));
    QVERIFY(Exec("DELETE FROM uploads"));
    QVERIFY(Exec("DELETE FROM downloads"));
    QVERIFY(WriteCourse(course));
    Use(*hosts);
    Config& config = Config::Get();
    config.dlfrom = -1; // no night download unless a test asks for it
    config.dltill = 0;
    config.pratea = true; // no speed warning in the way, unless a test asks for it
    config.pcont = true;
    config.prate = 5;
}

void TestItems::cleanup() {
    CloseDialogs();
}

QString TestItems::Served(const char* hexId) const {
    return root + QStringLiteral("/%1/%2/%3/").arg(kLid, kAccess, kCid) + hexId + ".mova";
}

bool TestItems::Place(const char* hexId, qint64 bytes) const {
    QFile from(Served(hexId));
    QFile to(course + "/" + hexId + ".mova");
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly)) return false;
    const QByteArray all = from.readAll();
    const QByteArray part = bytes < 0 ? all : all.left(int(bytes));
    return to.write(part) == part.size();
}

QJsonArray TestItems::Content() const {
    const auto media = [this](const char* type, const char* hexId, const char* name) {
        const MediaItem& item = items[QLatin1String(hexId)];
        return QJsonObject{{"type", type},
                           {"_id", hexId},
                           {"name", name},
                           {"stat", 1},
                           {"time", item.duration * 1000},
                           {"cdn", QJsonArray{1, 0}},
                           {"size", QJsonArray{double(item.size[0]), 0}}};
    };
    QJsonObject longRow = media("vid", kLong, "Long lesson");
    longRow.insert("img", "long.png");
    QJsonObject tone = media("aud", kTone, "Tone");
    tone.insert("img", "tone.png");
    return QJsonArray{
        QJsonObject{{"type", "seg"}, {"name", "Part one"}, {"stat", 1}},
        longRow,
        media("vid", kShort, "Short lesson"),
        media("vid", kBroken, "Broken lesson"),
        tone,
        QJsonObject{{"type", "txt"},
                    {"_id", kText},
                    {"name", "Reading"},
                    {"stat", 1},
                    {"time", 5},
                    {"text", "<p>Read this first</p>"},
                    {"imgs", QJsonArray{"fig 1.png", "fig2.png", "../outside.png"}}},
        QJsonObject{{"type", "seg"}, {"name", "Part two"}, {"stat", 1}},
        QJsonObject{
            {"type", "exm"},
            {"_id", kExam},
            {"name", "Checkpoint"},
            {"stat", 1},
            {"exam", QJsonObject{{"mark", 60}, {"time", 10}, {"wait", 0}, {"preq", 1}, {"online", 0}}},
            {"items", QJsonArray{QJsonObject{{"_id", "aabbccddeeff0011223344a1"},
                                             {"desc", "2 + 2?"},
                                             {"opts", QJsonArray{"4", "3"}},
                                             {"img", "q1.png"}}}}},
        media("vid", kGated, "After the exam"),
    };
}

QJsonArray TestItems::ContentWithExam(const std::function<void(QJsonObject&)>& change) const {
    QJsonArray content = Content();
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject entry = content.at(i).toObject();
        if (entry.value("_id").toString() != QLatin1String(kExam)) continue;
        change(entry);
        content.replace(i, entry);
    }
    return content;
}

bool TestItems::WriteCourse(const QString& path, const QJsonObject& user, const QJsonArray& content) {
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)"));
    q.addBindValue(Id(kLid));
    q.addBindValue(QJsonDocument(user).toJson(QJsonDocument::Compact));
    q.addBindValue(QStringLiteral("{}"));
    if (!q.exec()) return false;
    // The course's own description carries a name and picture that the group's
    // record (licenses.info, also a column named info) does not.
    const QJsonObject info{{"name", "Signals"}, {"desc", "<p>Course</p>"}, {"img", "cover.png"}};
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, data, info, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(Id(kLid));
    q.addBindValue(Id(kCid));
    q.addBindValue(QJsonDocument(content.isEmpty() ? Content() : content).toJson(QJsonDocument::Compact));
    q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    q.addBindValue(path);
    return q.exec();
}

void TestItems::Use(const Standin& standin, const QString& overlay) {
    const QJsonObject settings{{"stem", "127.0."}, {"domain", standin.Domain()}, {"access", kAccess},
                               {"tag", kTag},      {"overlay", overlay},         {"name", "group record"}};
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE licenses SET info=? WHERE lid=?"));
    q.addBindValue(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
    q.addBindValue(Id(kLid));
    QVERIFY(q.exec());
    serviceUrl = MakeServiceUrl(QStringLiteral("127.0.0.1:%1").arg(standin.ServicePort()), BuildNumber,
                                QLatin1String(Branding.brand));
}

std::unique_ptr<Standin> TestItems::SlowHostsAllDay() {
    Config::Get().dlfrom = 0;
    Config::Get().dltill = 24;
    auto slow =
        std::make_unique<Standin>(root, QJsonObject{},
                                  QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key",
                                              "--hosts", "0,1", "--rate", "150000"});
    if (slow->Running()) Use(*slow);
    return slow;
}

std::unique_ptr<Win> TestItems::OpenWindow() {
    auto win = std::make_unique<Win>(serviceUrl);
    const QList<WCourse*> rows = win->Side()->CoursesPage()->Rows();
    if (rows.size() != 1 || !Press(rows.front())) return nullptr;
    if (!win->CourseOpen()) return nullptr;
    return win;
}

WContent* TestItems::Row(Win& win, const char* hexId) const {
    return win.Side()->CoursePage()->FindRow(Id(hexId));
}

// ---- Pure rules ----

void TestItems::groupSettings_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<GroupSettings>("settings");
    QTest::newRow("every key") << QByteArray(R"({"stem": "10.0.", "domain": ".1:8080/", "access": "3f2e",)"
                                             R"( "tag": "0A0b", "overlay": "AAEC"})")
                               << GroupSettings{"10.0.", ".1:8080/", "3f2e", QByteArray::fromHex("0a0b"),
                                                QByteArray::fromHex("000102")};
    QTest::newRow("nothing") << QByteArray("{}") << GroupSettings{};
    QTest::newRow("not JSON") << QByteArray("{stem") << GroupSettings{};
    QTest::newRow("an array") << QByteArray(R"(["stem"])") << GroupSettings{};
    QTest::newRow("numbers are no texts")
        << QByteArray(R"({"stem": 10, "access": 3, "tag": 12})") << GroupSettings{};
    QTest::newRow("a tag that is not hexadecimal")
        << QByteArray(R"({"tag": "0x0a", "access": "ab"})") << GroupSettings{"", "", "ab", {}, {}};
    QTest::newRow("an odd number of digits") << QByteArray(R"({"tag": "abc"})") << GroupSettings{};
    QTest::newRow("overlay that is not base64") << QByteArray(R"({"overlay": "%%%"})") << GroupSettings{};
}

void TestItems::groupSettings() {
    QFETCH(QByteArray, json);
    QFETCH(GroupSettings, settings);
    const GroupSettings read = ReadGroupSettings(json);
    QCOMPARE(read.stem, settings.stem);
    QCOMPARE(read.domain, settings.domain);
    QCOMPARE(read.access, settings.access);
    QCOMPARE(read.tag, settings.tag);
    QCOMPARE(read.overlay, settings.overlay);
}

void TestItems::mediaPrefix() {
    GroupSettings settings;
    settings.domain = QStringLiteral(".1:40123/");
    settings.access = QStringLiteral("3f2e");
    QCOMPARE(CourseMediaPrefix(settings, QByteArray::fromHex("5EED0A"), QByteArray::fromHex("C0DE")),
             QStringLiteral(".1:40123/5eed0a/3f2e/c0de/"));
}

void TestItems::courseFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("usable");
    QTest::newRow("absolute") << "/home/learner/courses/a" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "courses/a" << false;
    QTest::newRow("dot") << "." << false;
}

void TestItems::courseFolder() {
    QFETCH(QString, path);
    QFETCH(bool, usable);
    QCOMPARE(UsableCourseFolder(path), usable);
}

void TestItems::contentPictures_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("inner items before the next entries")
        << QByteArray(R"([{"img": "a", "items": [{"img": "b"}, {"imgs": ["c", "d"]}]}, {"img": "e"}])") << ""
        << QStringList{"b", "c", "d", "a", "e"};
    QTest::newRow("three imgs, three names")
        << QByteArray(R"([{"imgs": ["x", "y", "z"]}])") << "" << QStringList{"x", "y", "z"};
    QTest::newRow("each name once, the course picture apart")
        << QByteArray(R"([{"img": "cover"}, {"img": "a"}, {"imgs": ["a", "b"]}, {"img": "b"}])") << "cover"
        << QStringList{"a", "b"};
    QTest::newRow("empty and odd values")
        << QByteArray(R"([{"img": ""}, {"img": 3}, {"imgs": "a"}, 7, []])") << "" << QStringList{};
}

void TestItems::contentPictures() {
    QFETCH(QByteArray, content);
    QFETCH(QString, skip);
    QFETCH(QStringList, names);
    QCOMPARE(ContentPictures(QJsonDocument::fromJson(content).array(), skip), names);
}

void TestItems::watchedRecord_data() {
    QTest::addColumn<QVector<Stretch>>("stretches");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("none") << QVector<Stretch>{} << QByteArray("0102");
    QTest::newRow("(0, 1)") << QVector<Stretch>{{0, 1}}
                            << QByteArray("0102"
                                          "0000"
                                          "0001");
    QTest::newRow("(0, 2) and (20, 24)") << QVector<Stretch>{{0, 2}, {20, 24}}
                                         << QByteArray("0102"
                                                       "0000"
                                                       "0002"
                                                       "0014"
                                                       "0018");
    QTest::newRow("big-endian and signed") << QVector<Stretch>{{300, 32767}, {-2, -1}}
                                           << QByteArray("0102"
                                                         "012c"
                                                         "7fff"
                                                         "fffe"
                                                         "ffff");
}

void TestItems::watchedRecord() {
    QFETCH(QVector<Stretch>, stretches);
    QFETCH(QByteArray, hex);
    QCOMPARE(WatchedRecord(QByteArray::fromHex("0102"), stretches).toHex(), hex);
}

// ---- Opening and closing ----

// The course's own record and its group's: the page shows the course description
// (courses.info), the decoder takes the folder and the prefix from the group's
// settings (licenses.info); the picture surface is made at once, the pictures are
// fetched once each, and the opening time is stored.
void TestItems::opening() {
    const int askedBefore = PictureNames(*hosts).size();
    const int captionsAsked = servicelog::Logged(*hosts, QStringLiteral("vtt")).size();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(win->CourseName(), QStringLiteral("Signals"));
    QCOMPARE(win->CourseFolder().path(), course);
    QVERIFY(QDir(course + "/data").exists());
    SCourse* page = win->Side()->CoursePage();
    QVERIFY(page->isVisible());
    QVERIFY(win->Side()->isEnabled());
    QCOMPARE(win->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(page->Title()->text(), QStringLiteral("Signals"));
    QCOMPARE(page->Rows().size(), 7);
    // Every row takes a screen reader's press (they are made in an enabled panel).
    for (WContent* row : page->Rows()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
        QVERIFY(face && face->actionInterface());
        QVERIFY2(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 qPrintable(row->Name()));
    }
    const qint64 last = CourseColumn("last").toLongLong();
    QVERIFY(last >= before && last <= after);
    // The video surface is there before the picture has come.
    QVERIFY(win->Player()->Surface());

    // The course picture shows once it has arrived; every picture was asked for once,
    // the names that are not plain file names never.
    QTRY_VERIFY(win->Player()->ImagePage()->isVisible());
    QCOMPARE(win->Player()->ImagePage()->Picture().size(), QSize(24, 16));
    QStringList expected{"cover.png", "long.png", "tone.png", "fig 1.png", "fig2.png", "q1.png"};
    QTRY_COMPARE(PictureNames(*hosts).size(), askedBefore + expected.size());
    QStringList names = PictureNames(*hosts).mid(askedBefore);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
    for (const QString& name : expected)
        QTRY_VERIFY2(QFileInfo(course + "/data/" + name).size() > 0, qPrintable(name));
    QVERIFY(!QFile::exists(course + "/outside.png"));
    // A course whose items name no captions asks the service for nothing more.
    QCOMPARE(servicelog::Logged(*hosts, QStringLiteral("vtt")).size(), captionsAsked);
    QCOMPARE(servicelog::Logged(*hosts, QStringLiteral("unknown")).size(), 0);

    // Opened again (back and once more), the pictures are there: none is asked for.
    const int asked = PictureNames(*hosts).size();
    QVERIFY(page->BackButton());
    page->BackButton()->click();
    QVERIFY(!win->CourseOpen());
    QVERIFY(win->Player()->LogoPage()->isVisible());
    QVERIFY(win->Side()->CoursesPage()->isVisible());
    QVERIFY(Press(win->Side()->CoursesPage()->Rows().value(0)));
    QVERIFY(win->CourseOpen());
    QVERIFY(win->Player()->ImagePage()->isVisible());
    Pass(300);
    QCOMPARE(PictureNames(*hosts).size(), asked);
    // A second opening while one is open is ignored.
    win->Course(Id(kLid), Id("c0de00000000000000000bad"));
    QCOMPARE(win->CourseName(), QStringLiteral("Signals"));
    QVERIFY(page->isVisible());
}

// A course picture that arrives after its course was closed changes nothing.
void TestItems::pictureAfterClose() {
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QVERIFY(!win->Player()->ImagePage()->isVisible()); // not here yet
    win->Side()->CoursePage()->BackButton()->click();
    QVERIFY(!win->CourseOpen());
    QTRY_VERIFY(QFileInfo(course + "/data/cover.png").size() > 0);
    Pass(300);
    QVERIFY(!win->Player()->ImagePage()->isVisible());
    QVERIFY(win->Player()->LogoPage()->isVisible());
}

void TestItems::failedOpening_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("no such course") << "row" << false;
    QTest::newRow("no storage folder") << "empty path" << true;
    QTest::newRow("a relative storage folder") << "relative path" << true;
    QTest::newRow("the home folder") << "home" << true;
    QTest::newRow("the home folder by way of ..") << "home dots" << true;
    QTest::newRow("the root") << "root" << true;
    QTest::newRow("an overlay that does not decode") << "overlay" << false;
    QTest::newRow("a database error") << "database" << true;
}

// A failed opening ends on the idle page with the side panel enabled and the
// library list as it was; a database error also shows its dialog.
void TestItems::failedOpening() {
    QFETCH(QString, fault);
    QFETCH(bool, dialog);
    QByteArray cid = Id(kCid);
    if (fault == "row") cid = Id("c0de00000000000000000bad");
    if (fault == "empty path") QVERIFY(Exec("UPDATE courses SET path=''"));
    if (fault == "relative path") QVERIFY(Exec("UPDATE courses SET path='course'"));
    const QString home = QDir::homePath();
    const QStringList homeBefore = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QString stored = fault == "relative path" ? QStringLiteral("course") : QString();
    if (fault.startsWith("home") || fault == "root") {
        const QString path = fault == "home"   ? home
                             : fault == "root" ? QStringLiteral("/")
                                               : home + "/sub/..";
        stored = path;
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE courses SET path=?"));
        q.addBindValue(path);
        QVERIFY(q.exec());
    }
    if (fault == "overlay") {
        // The block's one image is one byte that is no picture.
        QByteArray block(535, '\0');
        block.append('\0').append('\1').append('\x7f').append(QByteArray(32, '\0'));
        Use(*hosts, QString::fromLatin1(block.toBase64()));
    }
    // Where the program runs: nothing may land there.
    const QString here = ScratchFolder(QStringLiteral("here"));
    const QString was = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here));
    Win win(serviceUrl);
    QVERIFY(win.Side()->CoursesPage()->isVisible());
    if (fault == "database") QVERIFY(Exec("ALTER TABLE licenses RENAME TO licenses_away"));
    win.Course(Id(kLid), cid);
    if (fault == "database") QVERIFY(Exec("ALTER TABLE licenses_away RENAME TO licenses"));
    QVERIFY(QDir::setCurrent(was));
    QVERIFY(!win.CourseOpen());
    QVERIFY(win.Player()->LogoPage()->isVisible());
    QVERIFY(!win.Player()->LoadingPage()->isVisible());
    QVERIFY(win.Side()->isEnabled());
    QCOMPARE(win.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(win.Side()->CoursesPage()->isVisible());
    QVERIFY(!win.Side()->CoursePage()->isVisible());
    QCOMPARE(VisibleDialog() != nullptr, dialog);
    // The learner is told why: the folder is not one of the course's own.
    if (dialog && fault != "database") {
        const QString told =
            QCoreApplication::translate("Win", "Course Folder Refused %1.").arg(stored.toHtmlEscaped());
        QVERIFY2(DialogText(VisibleDialog()).contains(told), qPrintable(DialogText(VisibleDialog())));
    }
    QCOMPARE(QDir(here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Nothing was made in the home folder either.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeBefore);
    CloseDialogs();

    // With the fault gone the same window opens it.
    if (fault.endsWith("path") || fault.startsWith("home") || fault == "root") {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE courses SET path=?"));
        q.addBindValue(course);
        QVERIFY(q.exec());
    }
    if (fault == "overlay") Use(*hosts);
    win.Course(Id(kLid), Id(kCid));
    QVERIFY(win.CourseOpen());
    QVERIFY(win.Side()->CoursePage()->isVisible());
}

void TestItems::versionNotice_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("code");
    QTest::newRow("33-34: a newer version") << "33-34" << 1;
    QTest::newRow("34-34: this one no longer runs") << "34-34" << 550;
    QTest::newRow("33-33") << "33-33" << 0;
    QTest::newRow("garbage") << "new!" << 0;
}

void TestItems::versionNotice() {
    QFETCH(QString, answer);
    QFETCH(int, code);
    Standin service(
        root, QJsonObject{{"version", answer}},
        QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts", "0"});
    QVERIFY(service.Running());
    Use(service);
    Win win(serviceUrl);
    QSignalSpy answered(win.Service(), &ServiceClient::VersionAnswered);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.front().at(0).toInt(), code);
    MError* page = win.Player()->ErrorPage();
    QCOMPARE(page->isVisible(), code != 0);
    QCOMPARE(win.Player()->LogoPage()->isVisible(), code == 0);
    if (code != 0) QCOMPARE(page->Message(), ErrorCatalogue(code, 0, QString()).message);
    // 550 leaves no way to a course.
    QCOMPARE(win.Side()->isHidden(), code == 550);
}

void TestItems::versionNoticeWhilePlaying_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("code");
    QTest::newRow("33-34: the notice waits, the lesson plays on") << "33-34" << 1;
    QTest::newRow("34-34: the course closes") << "34-34" << 550;
}

// A notice that comes while a lesson plays: a newer version (1) waits for the next
// start; a build that may no longer run (550) closes the course, its lesson with
// it, and hides the side panel.
void TestItems::versionNoticeWhilePlaying() {
    QFETCH(QString, answer);
    QFETCH(int, code);
    // The answer at the window's start calls for nothing; the next one for the notice.
    const QJsonObject faults{
        {"version", answer},
        {"rules", QJsonArray{QJsonObject{{"service", "version"}, {"body", "33-33"}, {"times", 1}}}}};
    Standin service(
        root, faults,
        QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts", "0,1"});
    QVERIFY(service.Running());
    Use(service);
    QVERIFY(Place(kLong));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QSignalSpy answered(win->Service(), &ServiceClient::VersionAnswered);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.front().at(0).toInt(), 0);
    QVERIFY(Press(Row(*win, kLong)));
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));

    win->Service()->CheckVersion();
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(1).at(0).toInt(), code);
    MError* error = win->Player()->ErrorPage();
    if (code == 1) {
        QVERIFY(!error->isVisible());
        QVERIFY(win->CourseOpen());
        QCOMPARE(win->Current(), Row(*win, kLong));
        QVERIFY(win->Playing());
        QVERIFY(win->Player()->MediaActive());
        QVERIFY(!win->Side()->isHidden());
        return;
    }
    QVERIFY(error->isVisible());
    QCOMPARE(error->Message(), ErrorCatalogue(550, 0, QString()).message);
    QVERIFY(!win->CourseOpen());
    QVERIFY(!win->Current());
    QVERIFY(!win->Playing());
    QVERIFY(!win->Player()->MediaActive());
    QVERIFY(win->Side()->isHidden());
    QVERIFY(Resume(kLong) >= 1); // closed as any lesson is closed
    QTRY_COMPARE(win->MediaDecoder()->Pending(), 0);
}

// A notice that this build may no longer run (550) comes while an exam runs: the
// exam goes on, and the notice closes the course when the exam ends. The result
// reaches the service for the exam's course, and so does one that comes after the
// course closed.
void TestItems::versionNoticeDuringExam() {
    const QJsonObject faults{
        {"version", "34-34"},
        {"rules", QJsonArray{QJsonObject{{"service", "version"}, {"body", "33-33"}, {"times", 1}}}}};
    Standin service(
        root, faults,
        QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts", "0,1"});
    QVERIFY(service.Running());
    Use(service);
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QSignalSpy answered(win->Service(), &ServiceClient::VersionAnswered);
    QVERIFY(answered.wait(10000));
    auto* exam = qobject_cast<WExam*>(Row(*win, kExam));
    QVERIFY(exam);
    MExam* page = win->Player()->ExamPage();
    QVERIFY(Press(exam));
    QVERIFY(Press(page->StartButton()));
    QVERIFY(exam->Active());

    win->Service()->CheckVersion();
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(1).at(0).toInt(), 550);
    Pass(100);
    MError* error = win->Player()->ErrorPage();
    QVERIFY(win->CourseOpen());
    QCOMPARE(win->Current(), static_cast<WContent*>(exam));
    QVERIFY(page->isVisible());
    QVERIFY(exam->Active());
    QVERIFY(!error->isVisible());
    QVERIFY(!win->Side()->isHidden());

    page->Questions().at(0)->Option(0)->click();
    QVERIFY(Press(page->EndButton()));
    QVERIFY(exam->Passed());
    // The notice that waited.
    QVERIFY(error->isVisible());
    QCOMPARE(error->Message(), ErrorCatalogue(550, 0, QString()).message);
    QVERIFY(!win->CourseOpen());
    QVERIFY(win->Side()->isHidden());
    const QByteArray record = Id(kExam) + char(1) + Id("aabbccddeeff0011223344a1") + char(0);
    QVERIFY(Until([&] { return UploadBodies(service).contains(RecordHex(kExamRecord, record)); }));
    QCOMPARE(StoredUser().value("exams").toArray(), QJsonArray{QString::fromLatin1(kExam)});

    // A result of that exam that comes now still goes to its course.
    const QByteArray late = Id(kExam) + char(0);
    win->ExamResult(exam, late);
    QVERIFY(Until([&] { return UploadBodies(service).contains(RecordHex(kExamRecord, late)); }));
}

// ---- Items ----

void TestItems::watchedWhileStreaming_data() {
    QTest::addColumn<int>("first");            // played from 0 to this second
    QTest::addColumn<int>("seek");             // then a seek there (-1: none)
    QTest::addColumn<int>("second");           // then played on to this second (-1: not played on)
    QTest::addColumn<QByteArray>("stretches"); // the record after the item id, hexadecimal ("": none)
    QTest::newRow("0-5, then a seek: nothing") << 5 << 20 << -1 << QByteArray();
    QTest::newRow("0-6: (0, 1)") << 6 << -1 << -1
                                 << QByteArray("0000"
                                               "0001");
    QTest::newRow("0-12, seek to 100, to 120: (0, 2) and (20, 24)") << 12 << 100 << 120
                                                                    << QByteArray("0000"
                                                                                  "0002"
                                                                                  "0014"
                                                                                  "0018");
}

// A lesson plays from a partial file while the rest streams from the download hosts
// (at 1 MB/s); closing the course stores its resume position and queues its watched
// stretches, which the service accepts (the row goes).
void TestItems::watchedWhileStreaming() {
    QFETCH(int, first);
    QFETCH(int, seek);
    QFETCH(int, second);
    QFETCH(QByteArray, stretches);
    Standin slow(root, QJsonObject{},
                 QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts",
                             "0,1", "--rate", "1000000"});
    QVERIFY(slow.Running());
    Use(slow);
    const qint64 full = QFileInfo(Served(kLong)).size();
    const qint64 partial = full / 5;
    QVERIFY(Place(kLong, partial));

    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    win->Player()->Foot()->Rate()->Step(kFastest, false);
    WContent* row = Row(*win, kLong);
    QVERIFY(row);
    PauseAt pauseFirst(*win, first);
    QVERIFY(Press(row));
    QCOMPARE(win->Current(), row);
    QVERIFY(Until([&] { return win->Player()->MediaActive(); }));
    // It started from the partial file, which is still filling.
    QVERIFY(QFileInfo(course + "/" + kLong + ".mova").size() < full);
    QVERIFY(pauseFirst.Wait());
    QCOMPARE(win->Position(), first);
    int at = first;
    if (seek >= 0) {
        QVERIFY(Until([&] { return win->MediaDecoder()->Available() > seek; }, 20000));
        int landed = -1;
        QMetaObject::Connection watch =
            connect(win->MediaDecoder(), &Decoder::Playing, this, [&landed](int s, bool seeked) {
                if (seeked && landed < 0) landed = s;
            });
        win->Player()->Foot()->Progress()->setValue(seek);
        QVERIFY(Until([&] { return landed >= 0; }));
        disconnect(watch);
        // The seek lands on the key frame's second (the first sound may be just before).
        QVERIFY2(std::abs(landed - seek) <= 1, qPrintable(QString::number(landed)));
        QCOMPARE(win->Position(), landed);
        at = landed;
    }
    if (second >= 0) {
        PauseAt pauseSecond(*win, second);
        QVERIFY(win->PlayPause(1));
        QVERIFY(pauseSecond.Wait());
        at = second;
    }
    Pass(200);
    QCOMPARE(win->Position(), at);

    win->Side()->CoursePage()->BackButton()->click();
    QVERIFY(!win->CourseOpen());
    QVERIFY(!win->Playing());
    QCOMPARE(Resume(kLong), at);
    if (stretches.isEmpty()) {
        Pass(500);
        QCOMPARE(UploadBodies(slow), QStringList());
    } else {
        const QString body = RecordHex(kWatchedRecord, Id(kLong) + QByteArray::fromHex(stretches));
        QTRY_COMPARE(UploadBodies(slow), QStringList{body});
    }
    QTRY_VERIFY(UploadStore::All().empty());

    // The rest of the item came from a download host, from where the file ended, on
    // the course's path below the group's domain.
    const QList<QJsonObject> media = slow.MediaRequests();
    QVERIFY(std::any_of(media.begin(), media.end(), [&](const QJsonObject& request) {
        return QueryField(request, "bytes") == QString::number(partial) &&
               request.value("path").toString() ==
                   QStringLiteral("/%1/%2/%3/%4.mova").arg(kLid, kAccess, kCid, kLong);
    }));
}

// Closing the window stores the watched stretches without sending them; the next
// window sends them at its start, and the row goes once the service accepted it.
void TestItems::closingStoresForNextStart() {
    QVERIFY(Place(kLong));
    const int sentBefore = UploadBodies(*hosts).size();
    {
        std::unique_ptr<Win> win = OpenWindow();
        QVERIFY(win);
        win->Player()->Foot()->Rate()->Step(kFastest, false);
        PauseAt pause(*win, 7);
        QVERIFY(Press(Row(*win, kLong)));
        QVERIFY(pause.Wait());
        QTimer::singleShot(0, win.get(), [&] { win->close(); });
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        deadline.start(10000);
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(Resume(kLong), 7);
    }
    const QString body = RecordHex(kWatchedRecord, Id(kLong) + QByteArray::fromHex("0000"
                                                                                   "0001"));
    const std::vector<UploadRow> stored = UploadStore::All();
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(Hex(stored.front().body), body);
    Pass(300);
    QCOMPARE(UploadBodies(*hosts).mid(sentBefore), QStringList());

    Win next(serviceUrl);
    QTRY_COMPARE(UploadBodies(*hosts).mid(sentBefore), QStringList{body});
    QTRY_VERIFY(UploadStore::All().empty());
}

void TestItems::gateAndExam_data() {
    QTest::addColumn<QJsonArray>("passed");
    QTest::newRow("not passed") << QJsonArray{};
    QTest::newRow("passed, listed in upper case") << QJsonArray{QString::fromLatin1(kExam).toUpper()};
}

// A row behind an exam that was not passed is refused with error 5, whose "Go to
// Exam" selects the exam; a passed exam is recorded, listed once in the user record
// (identifiers compared as bytes) and opens the row behind it.
void TestItems::gateAndExam() {
    QFETCH(QJsonArray, passed);
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(WriteCourse(course, QJsonObject{{"exams", passed}}));
    Use(*hosts);
    QVERIFY(Place(kGated));
    QVERIFY(Place(kShort));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    auto* exam = qobject_cast<WExam*>(Row(*win, kExam));
    WContent* gated = Row(*win, kGated);
    QVERIFY(exam && gated);
    QCOMPARE(gated->Gate(), exam);
    MError* error = win->Player()->ErrorPage();

    if (passed.isEmpty()) {
        QVERIFY(Press(gated));
        QVERIFY(error->isVisible());
        QCOMPARE(error->Message(), ErrorCatalogue(5, 0, QString()).message);
        QVERIFY(!error->ExamButton()->isHidden());
        QVERIFY(!win->Current());
        QVERIFY(!gated->Current());
        QCOMPARE(win->Exam(), static_cast<QObject*>(exam));
        QCOMPARE(win->MediaDecoder()->Pending(), 0);

        error->ExamButton()->click();
        QCOMPARE(win->Current(), static_cast<WContent*>(exam));
        QVERIFY(exam->Current());
        QVERIFY(win->Player()->ExamPage()->isVisible());
        QCOMPARE(win->Player()->ExamPage()->Item(), exam->Item());
        QVERIFY(!error->isVisible());

        // While it runs, no other row is taken and the window stays.
        exam->SetActive(true);
        QVERIFY(Press(Row(*win, kShort)));
        WDialog* dialog = VisibleDialog();
        QVERIFY(dialog);
        QCOMPARE(DialogText(dialog), QStringLiteral("<div>Exam Active.</div>"));
        QCOMPARE(win->Current(), static_cast<WContent*>(exam));
        CloseDialogs();
        exam->SetActive(false);
        QVERIFY(!exam->Passed());
        exam->SetPassed(true); // what the exam view does when it is passed
    } else {
        QVERIFY(exam->Passed());
    }

    const QByteArray result = QByteArray::fromHex("e1e2e3");
    win->ExamResult(exam, result);
    QTRY_VERIFY(UploadBodies(*hosts).contains(RecordHex(kExamRecord, result)));
    QJsonArray listed = passed;
    if (passed.isEmpty()) listed.append(QString::fromLatin1(kExam));
    QCOMPARE(win->User().value("exams").toArray(), listed);
    QCOMPARE(StoredUser().value("exams").toArray(), listed);

    // The row behind it plays now.
    QVERIFY(Press(gated));
    QCOMPARE(win->Current(), gated);
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Playing(); }));
    QVERIFY(!error->isVisible());
}

// A text page shows in the text view, an audio item shows its own picture, and the
// row that is current is not taken again.
void TestItems::textAudioAndSelection() {
    QVERIFY(Place(kTone));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QTRY_VERIFY(QFileInfo(course + "/data/tone.png").size() > 0);
    WMain* player = win->Player();

    QVERIFY(Press(Row(*win, kText)));
    QCOMPARE(win->Current(), Row(*win, kText));
    QVERIFY(player->TextPage()->isVisible());
    QVERIFY(player->TextPage()->toPlainText().contains(QStringLiteral("Read this first")));
    QCOMPARE(win->MediaDecoder()->Pending(), 0);

    WContent* tone = Row(*win, kTone);
    QVERIFY(Press(tone));
    QVERIFY(!Row(*win, kText)->Current());
    QVERIFY(tone->Current());
    QVERIFY(Until([&] { return player->MediaActive() && win->Position() >= 1; }));
    QVERIFY(player->ImagePage()->isVisible());
    QCOMPARE(player->ImagePage()->Picture().toImage().pixelColor(5, 5), QColor(Qt::yellow));
    // Pressed again: nothing happens, the item plays on.
    const int opened = win->MediaDecoder()->Pending();
    QVERIFY(Press(tone));
    QCOMPARE(win->MediaDecoder()->Pending(), opened);
    QVERIFY(win->Playing());
    QVERIFY(player->MediaActive());
}

void TestItems::captionsOfAnItem() {
    QVERIFY(Place(kTone));
    // The tone's captions beside its media file, as a package or an import leaves them.
    QFile vtt(course + "/" + kTone + ".vtt");
    QVERIFY(vtt.open(QIODevice::WriteOnly));
    vtt.write("WEBVTT\n\n00:00.000 --> 00:30.000\nA <i>steady</i> tone\n");
    vtt.close();
    Config::Get().ccap = true;
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    WMain* player = win->Player();
    BButton* cc = player->Foot()->CaptionsButton();
    WCaption* captions = win->Captions();
    QVERIFY(captions);

    // A text page has none: no button, no box.
    QVERIFY(Press(Row(*win, kText)));
    QVERIFY(cc->isHidden());
    QVERIFY(!captions->isVisible());

    QVERIFY(Press(Row(*win, kTone)));
    QVERIFY(Until([&] { return player->MediaActive() && win->Position() >= 1; }));
    QVERIFY(!cc->isHidden());
    QVERIFY(cc->isChecked());
    QTRY_VERIFY(captions->isVisible());
    QCOMPARE(captions->CueText(), QStringLiteral("A steady tone"));
    QCOMPARE(QAccessible::queryAccessibleInterface(captions)->text(QAccessible::Name),
             QStringLiteral("A steady tone"));

    // C turns them off and on again, and the choice is stored.
    win->activateWindow();
    win->setFocus();
    QTest::keyClick(win.get(), Qt::Key_C);
    QVERIFY(!captions->isVisible());
    QVERIFY(!cc->isChecked());
    QVERIFY(!Config::Get().ccap);
    QCOMPARE(ConfigValue("ccap"), QByteArray("0"));
    QTest::keyClick(win.get(), Qt::Key_C);
    QVERIFY(captions->isVisible());
    QCOMPARE(ConfigValue("ccap"), QByteArray("1"));
    // So does the button.
    cc->click();
    QVERIFY(!captions->isVisible());
    QVERIFY(!Config::Get().ccap);
    cc->click();
    QVERIFY(captions->isVisible());

    // Back to the text page: the box and the button go.
    QVERIFY(Press(Row(*win, kText)));
    QVERIFY(cc->isHidden());
    QVERIFY(!captions->isVisible());
}

// Captions an item names on the course service ("vtt") are fetched once into the
// data folder when the course opens, then shown and searched like those beside
// the media; an item whose captions cannot be had plays without them, and a name
// that is no plain file name is never asked for.
void TestItems::captionsFromTheService() {
    QVERIFY(Place(kTone));
    QVERIFY(Place(kShort));
    QVERIFY(Place(kLong));
    QJsonArray content = Content();
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject entry = content.at(i).toObject();
        const QString id = entry.value("_id").toString();
        if (id == QLatin1String(kTone)) entry.insert("vtt", "tone words.vtt");
        if (id == QLatin1String(kShort)) entry.insert("vtt", "missing.vtt");
        if (id == QLatin1String(kLong)) entry.insert("vtt", "../tone words.vtt");
        content.replace(i, entry);
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE courses SET data=?"));
    q.addBindValue(QJsonDocument(content).toJson(QJsonDocument::Compact));
    QVERIFY(q.exec());
    Config::Get().ccap = true;
    const auto asked = [this] {
        QStringList names;
        for (const QJsonObject& request : servicelog::Logged(*hosts, QStringLiteral("vtt")))
            names << request.value(QStringLiteral("name")).toString();
        std::sort(names.begin(), names.end());
        return names;
    };
    const QStringList before = asked();
    const QString fetched = course + "/data/" + kTone + ".vtt";

    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QTRY_VERIFY(QFileInfo(fetched).size() > 0);
    QTRY_COMPARE(asked().size(), before.size() + 2);
    QStringList names = asked();
    for (const QString& name : before)
        names.removeOne(name);
    QCOMPARE(names, (QStringList{"missing.vtt", "tone words.vtt"}));
    QVERIFY(!QFile::exists(course + "/" + kTone + ".vtt"));

    // Shown over the picture while the tone plays.
    WMain* player = win->Player();
    BButton* cc = player->Foot()->CaptionsButton();
    QVERIFY(Press(Row(*win, kTone)));
    QVERIFY(Until([&] { return player->MediaActive() && win->Position() >= 1; }));
    QVERIFY(!cc->isHidden());
    QTRY_VERIFY(win->Captions()->isVisible());
    QCOMPARE(win->Captions()->CueText(), QStringLiteral("A tone from the service"));

    // Searched like any other.
    SCourse* page = win->Side()->CoursePage();
    QTRY_VERIFY_WITH_TIMEOUT(page->SaidIndexReady(), 10000);
    page->Search(QStringLiteral("service"));
    QCOMPARE(page->Hits().size(), 1);
    QCOMPARE(page->Hits().at(0)->Row(), Row(*win, kTone));
    page->Search(QString());

    // The item whose captions could not be had plays, without them.
    QVERIFY(Press(Row(*win, kShort)));
    QVERIFY(Until([&] { return player->MediaActive() && win->Position() >= 1; }));
    QVERIFY(cc->isHidden());
    QVERIFY(!win->Captions()->isVisible());

    // Opened again: the fetched captions are not asked for again; the missing ones are.
    page->BackButton()->click();
    QVERIFY(!win->CourseOpen());
    QVERIFY(Press(win->Side()->CoursesPage()->Rows().value(0)));
    QVERIFY(win->CourseOpen());
    QTRY_COMPARE(asked().size(), before.size() + 3);
    Pass(300);
    names = asked();
    for (const QString& name : before)
        names.removeOne(name);
    QCOMPARE(names, (QStringList{"missing.vtt", "missing.vtt", "tone words.vtt"}));
}

void TestItems::speedWarning_data() {
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("warned");
    QTest::newRow("1.0x to 0.9x") << false << 4 << false;
    QTest::newRow("1.0x to 1.1x") << false << 6 << true;
    QTest::newRow("1.0x to 1.1x, acknowledged") << true << 6 << false;
    QTest::newRow("1.0x to 4.0x") << false << 35 << true;
}

void TestItems::speedWarning() {
    QFETCH(bool, acknowledged);
    QFETCH(int, to);
    QFETCH(bool, warned);
    Config::Get().pratea = acknowledged;
    Win win(serviceUrl);
    QVERIFY(!VisibleDialog());
    WRate* rate = win.Player()->Foot()->Rate();
    rate->Step(to, false);
    QCOMPARE(rate->Label()->text(), SpeedText(to));
    WDialog* dialog = VisibleDialog();
    QCOMPARE(dialog != nullptr, warned);
    if (!dialog) return;
    QCOMPARE(DialogText(dialog), QStringLiteral("<div>Rate Computation.</div>"));
    // Every change shows a new one until one is acknowledged.
    rate->Step(-1, true);
    QCOMPARE(to - 1 > 5, [] {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) ++shown;
        return shown == 2;
    }());
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    CloseDialogs();
    QVERIFY(Config::Get().pratea);
    rate->Step(1, true);
    QVERIFY(!VisibleDialog());
}

// What a run reports after the window stopped it (its error, its seconds) does not
// reach the item opened after it.
void TestItems::staleReportsIgnored() {
    QVERIFY(Place(kShort));
    QVERIFY(Place(kBroken));
    QVERIFY(Place(kLong));
    Config::Get().pcont = false;
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    MError* error = win->Player()->ErrorPage();

    // The broken item fails while the window does not look; the short one is
    // selected before the failure is delivered.
    QVERIFY(Press(Row(*win, kBroken)));
    QElapsedTimer failing;
    failing.start();
    while (win->MediaDecoder()->Pending() > 0 && failing.elapsed() < 10000)
        QThread::msleep(10);
    QCOMPARE(win->MediaDecoder()->Pending(), 0);
    QVERIFY(Press(Row(*win, kShort)));
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Position() >= 1; }));
    Pass(300);
    QVERIFY(!error->isVisible());
    QCOMPARE(win->Current(), Row(*win, kShort));
    QVERIFY(win->Playing());

    // The long item plays at 30 s and goes on while the window does not look; the
    // short one is selected before those seconds are delivered.
    QVERIFY(Press(Row(*win, kLong)));
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Position() >= 1; }));
    win->Player()->Foot()->Progress()->setValue(30);
    QVERIFY(Until([&] { return win->Position() >= 29; }));
    QThread::msleep(2500);
    const int atStop = win->Position();
    QVERIFY(atStop < 33);
    QVERIFY(Press(Row(*win, kShort)));
    int highest = 0;
    QVERIFY(Until([&] {
        highest = std::max(highest, win->Position());
        return win->Player()->MediaActive() && win->Position() >= 2;
    }));
    QVERIFY2(highest <= 3, qPrintable(QString::number(highest)));
    QCOMPARE(Resume(kLong), atStop);
    QVERIFY(!error->isVisible());
}

// A run that is closed before it reported a second leaves the stored position
// alone.
void TestItems::resumeOnlyAfterASecond() {
    QVERIFY(Place(kShort));
    QVERIFY(Place(kLong));
    QVERIFY(SetResume(kLong, 50));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QVERIFY(Press(Row(*win, kLong)));
    QVERIFY(Press(Row(*win, kShort))); // at once: the long item reported nothing
    QCOMPARE(Resume(kLong), 50);
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Position() >= 1; }));
    QCOMPARE(win->Current(), Row(*win, kShort));
    QCOMPARE(Resume(kLong), 50);
}

// Deleting an item's files closes it only when it is the current, playing item.
void TestItems::deleteItemFiles() {
    QVERIFY(Place(kShort));
    QVERIFY(Place(kTone));
    QFile low(course + "/" + MediaFileName(Id(kShort), true));
    QVERIFY(low.open(QIODevice::WriteOnly));
    low.close();
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    auto* shortRow = qobject_cast<WMedia*>(Row(*win, kShort));
    QVERIFY(shortRow);

    // Playing: closed first (its position is kept), then both files go.
    QVERIFY(Press(shortRow));
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));
    shortRow->AskDeleteFile();
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    QPushButton* remove = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Delete File")) remove = b;
    QVERIFY(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(!win->Current());
    QVERIFY(!win->Playing());
    QVERIFY(Resume(kShort) >= 1);
    QVERIFY(!QFile::exists(course + "/" + MediaFileName(Id(kShort), false)));
    QVERIFY(!QFile::exists(course + "/" + MediaFileName(Id(kShort), true)));

    // A text page shown after the tone: deleting the tone's files leaves the page.
    auto* toneRow = qobject_cast<WMedia*>(Row(*win, kTone));
    QVERIFY(Press(toneRow));
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));
    QVERIFY(Press(Row(*win, kText)));
    QCOMPARE(win->Media(), toneRow);
    win->DeleteItemFiles(toneRow);
    QCOMPARE(win->Current(), Row(*win, kText));
    QVERIFY(win->Player()->TextPage()->isVisible());
    QVERIFY(!QFile::exists(course + "/" + MediaFileName(Id(kTone), false)));
}

// The error page's buttons act on the media item that failed: Retry opens the same
// file again, which fails again; Redownload deletes it and opens the item anew, which
// then comes whole from the download hosts and plays.
void TestItems::retryAndRedownload() {
    QVERIFY(winfixture::CopyWithBrokenHeader(Served(kShort), course + "/" + kShort + ".mova"));
    const QString file = course + "/" + kShort + ".mova";
    const QByteArray broken = FileDigest(file);
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    MError* error = win->Player()->ErrorPage();
    WContent* row = Row(*win, kShort);
    QVERIFY(Press(row));
    QVERIFY(Until([&] { return error->isVisible(); }));
    const QString message = error->Message();
    QVERIFY(!error->RetryButton()->isHidden());
    QVERIFY(!error->RedownloadButton()->isHidden());
    QCOMPARE(win->Media(), row);
    QCOMPARE(win->Current(), row); // the failed row stays current
    QVERIFY(row->Current());

    error->RetryButton()->click();
    QCOMPARE(win->Current(), row);
    QVERIFY(!error->isVisible());
    QVERIFY(Until([&] { return error->isVisible(); }));
    QCOMPARE(error->Message(), message);
    QCOMPARE(FileDigest(file), broken);

    error->RedownloadButton()->click();
    QCOMPARE(win->Current(), row);
    QVERIFY(!error->isVisible());
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Playing() && win->Position() >= 1; }));
    QVERIFY(!error->isVisible());
    QTRY_COMPARE(FileDigest(file), FileDigest(Served(kShort)));
}

void TestItems::damagedFile_data() {
    QTest::addColumn<int>("at"); // the header byte changed
    QTest::addColumn<int>("value");
    QTest::newRow("digest no longer matches") << 40 << -1;
    QTest::newRow("a digest byte") << 170 << -1;
    QTest::newRow("the identifier") << 15 << -1;
    QTest::newRow("version byte 4") << 0 << 4;
    QTest::newRow("version byte 255") << 0 << 255;
}

// A local file made by the pack tool whose header was damaged afterwards: not a
// file of a newer version, but a damaged one. The learner sees the damaged-file
// message with Redownload at once, the row stays current, and pressing the row
// again tries it anew.
void TestItems::damagedFile() {
    QFETCH(int, at);
    QFETCH(int, value);
    const QString file = course + "/" + kShort + ".mova";
    QFile::remove(file);
    QVERIFY(QFile::copy(Served(kShort), file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(at));
        char byte = 0;
        QVERIFY(f.getChar(&byte));
        QVERIFY(f.seek(at));
        QVERIFY(f.putChar(value < 0 ? char(byte ^ 0x5a) : char(value)));
    }
    const QByteArray damaged = FileDigest(file);
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    MError* error = win->Player()->ErrorPage();
    WContent* row = Row(*win, kShort);
    QVERIFY(Press(row));
    QVERIFY(Until([&] { return error->isVisible(); }, 1000));
    QCOMPARE(error->Message(), QCoreApplication::translate("MError", "File Parse."));
    QVERIFY(!error->RedownloadButton()->isHidden());
    QVERIFY(!win->Player()->MediaActive());
    QCOMPARE(win->Current(), row);
    QVERIFY(row->Current());
    QCOMPARE(FileDigest(file), damaged); // nothing is written over it unasked

    // Pressed again: opened anew, and refused again.
    QVERIFY(Press(row));
    QVERIFY(!error->isVisible());
    QVERIFY(Until([&] { return error->isVisible(); }, 1000));
    QCOMPARE(error->Message(), QCoreApplication::translate("MError", "File Parse."));
    QCOMPARE(win->Current(), row);

    // Another row takes the highlight.
    QVERIFY(Press(Row(*win, kText)));
    QCOMPARE(win->Current(), Row(*win, kText));
    QVERIFY(!row->Current());
}

// The window lets go of the rows when the tree is rebuilt, before they are deleted.
void TestItems::treeRebuilt() {
    QVERIFY(Place(kShort));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    QVERIFY(Press(Row(*win, kShort)));
    QVERIFY(Until([&] { return win->Playing(); }));
    QVERIFY(win->Current() && win->Media());
    WSide* side = win->Side();
    side->ShowCourse(side->CourseFolder(), side->CourseInfo(), side->CourseContent(), side->CourseUser());
    QVERIFY(!win->Current());
    QVERIFY(!win->Media());
    QVERIFY(!win->Exam());
    Pass(100); // the old rows go
    // The error page's buttons find nothing to act on.
    win->Player()->ErrorPage()->RetryButton()->click();
    win->Player()->ErrorPage()->ExamButton()->click();
    QVERIFY(!win->Current());
    // The new rows are taken as before.
    QVERIFY(Press(Row(*win, kShort)));
    QCOMPARE(win->Current(), Row(*win, kShort));
}

// An online exam against the stand-in: the start check sends the group and the
// exam, and its "x-wait" of 120 s (the exam waits 30 minutes after a failure)
// stores now - 1680 and counts down; the next check lets it start. The passed
// exam's record reaches the service, its id joins the user record's "exams", and
// the lesson it gates opens.
void TestItems::onlineExam() {
    const QJsonObject faults{
        {"rules", QJsonArray{QJsonObject{{"service", "exam"}, {"wait", 120}, {"times", 1}}}}};
    Standin service(
        root, faults,
        QStringList{"--cert", certs + "/server.pem", "--key", certs + "/server.key", "--hosts", "0,1"});
    QVERIFY(service.Running());
    const char* const q1 = "aabbccddeeff0011223344a1";
    const char* const q2 = "aabbccddeeff0011223344a2";
    QJsonArray content = Content();
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject entry = content.at(i).toObject();
        if (entry.value("_id").toString() != QLatin1String(kExam)) continue;
        entry.insert("exam",
                     QJsonObject{{"mark", 100}, {"time", 10}, {"wait", 30}, {"preq", 1}, {"online", 1}});
        entry.insert(
            "items",
            QJsonArray{QJsonObject{{"_id", q1}, {"desc", "2 + 2?"}, {"opts", QJsonArray{"4", "3", "5"}}},
                       QJsonObject{{"_id", q2}, {"desc", "3 + 3?"}, {"opts", QJsonArray{"6", "7"}}}});
        content.replace(i, entry);
    }
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(WriteCourse(course, {}, content));
    Use(service);
    QVERIFY(Place(kGated));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    auto* exam = qobject_cast<WExam*>(Row(*win, kExam));
    WContent* gated = Row(*win, kGated);
    QVERIFY(exam && gated);
    MExam* page = win->Player()->ExamPage();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    page->SetClock([now] { return now; }, 5); // the retake countdown's seconds pass in 5 ms

    QVERIFY(Press(exam));
    QVERIFY(page->isVisible());
    QCOMPARE(page->Item(), exam->Item());
    QVERIFY(Press(page->StartButton()));
    QVERIFY(page->StartButton()->Busy());
    QVERIFY(Until([&] { return !page->StartButton()->Busy(); }));
    QList<QJsonObject> checks = servicelog::Logged(service, QStringLiteral("exam"));
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks.at(0).value("body").toString(), Hex(ExamCheckBody(Id(kLid), Id(kExam))));
    QCOMPARE(checks.at(0).value("wait").toInt(), 120);
    QVERIFY(!exam->Active());
    QCOMPARE(Resume(kExam), int(now - 1680));
    // The countdown runs out and Start returns; the second check lets the exam start.
    QVERIFY(Until([&] { return !page->StartButton()->isHidden(); }));
    QVERIFY(page->CountdownLabel()->isHidden());
    QVERIFY(Press(page->StartButton()));
    QVERIFY(Until([&] { return exam->Active(); }));
    QCOMPARE(servicelog::Logged(service, QStringLiteral("exam")).size(), 2);

    // While it runs the gated lesson is not taken; the answers go in as a screen
    // reader gives them.
    QVERIFY(Press(gated));
    QVERIFY(VisibleDialog());
    CloseDialogs();
    QCOMPARE(win->Current(), static_cast<WContent*>(exam));
    QCOMPARE(page->Questions().size(), 2);
    for (WQuestion* q : page->Questions()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(q->Option(0));
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(q->Chosen(), 0);
    }
    QVERIFY(Press(page->EndButton()));
    QVERIFY(!exam->Active());
    QVERIFY(exam->Passed());
    const QByteArray record = Id(kExam) + char(2) + Id(q1) + char(0) + Id(q2) + char(0);
    QVERIFY(Until([&] { return UploadBodies(service).contains(RecordHex(kExamRecord, record)); }));
    QCOMPARE(win->User().value("exams").toArray(), QJsonArray{QString::fromLatin1(kExam)});
    QCOMPARE(StoredUser().value("exams").toArray(), QJsonArray{QString::fromLatin1(kExam)});

    // The lesson behind the exam opens now.
    QVERIFY(Press(gated));
    QCOMPARE(win->Current(), gated);
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Playing(); }));
}

void TestItems::refusedExamLocksNothing_data() {
    QTest::addColumn<QJsonArray>("questions");
    QTest::newRow("no questions") << QJsonArray{};
    QTest::newRow("a question without a valid id")
        << QJsonArray{QJsonObject{{"_id", "aabbcc"}, {"desc", "2 + 2?"}, {"opts", QJsonArray{"4", "3"}}}};
    QJsonArray many;
    for (int i = 0; i < 256; ++i)
        many.append(
            QJsonObject{{"_id", QStringLiteral("aabbccddeeff00112233%1").arg(i, 4, 16, QLatin1Char('0'))},
                        {"desc", "?"},
                        {"opts", QJsonArray{"a", "b"}}});
    QTest::newRow("256 questions") << many;
}

// A prerequisite exam the program cannot hold says why on its page, and the
// lesson behind it is not locked.
void TestItems::refusedExamLocksNothing() {
    QFETCH(QJsonArray, questions);
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(WriteCourse(course, {}, ContentWithExam([&](QJsonObject& e) { e.insert("items", questions); })));
    Use(*hosts);
    QVERIFY(Place(kGated));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    auto* exam = qobject_cast<WExam*>(Row(*win, kExam));
    WContent* gated = Row(*win, kGated);
    QVERIFY(exam && gated);
    QVERIFY(!gated->Gate());
    QVERIFY(gated->Allowed());

    QVERIFY(Press(exam));
    MExam* page = win->Player()->ExamPage();
    QVERIFY(page->RefusalLabel()->isVisible());
    QVERIFY(page->StartButton()->isHidden());

    QVERIFY(Press(gated));
    QCOMPARE(win->Current(), gated);
    QVERIFY(!win->Player()->ErrorPage()->isVisible());
    QVERIFY(Until([&] { return win->Player()->MediaActive() && win->Playing(); }));
}

// A failed attempt whose time the database does not take: the window shows the
// database error, and the retake still waits.
void TestItems::examTimeNotStored() {
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(WriteCourse(
        course, {}, ContentWithExam([](QJsonObject& e) {
            e.insert("exam",
                     QJsonObject{{"mark", 100}, {"time", 0}, {"wait", 30}, {"preq", 1}, {"online", 0}});
        })));
    Use(*hosts);
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    auto* exam = qobject_cast<WExam*>(Row(*win, kExam));
    QVERIFY(exam);
    QVERIFY(
        Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON metas BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    struct Drop {
        ~Drop() { Exec("DROP TRIGGER IF EXISTS refuse"); }
    } drop;
    MExam* page = win->Player()->ExamPage();
    QVERIFY(Press(exam));
    QVERIFY(Press(page->StartButton()));
    page->Questions().at(0)->Option(1)->click();
    QVERIFY(Press(page->EndButton()));
    QCOMPARE(Resume(kExam), -1);
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    QVERIFY(winfixture::DialogButtons(dialog).contains(Win::tr("Reset APP")));
    CloseDialogs();
    QVERIFY(page->StartButton()->isHidden());
    QVERIFY(page->CountdownLabel()->isVisible());
}

// The download scheduler hands the file over to playback: the item listed for
// download is selected while the scheduler fetches it; the selection waits until
// the scheduler has let go of the file, nothing is scheduled while the item plays,
// and once it is closed the scheduler goes on from the file's size to a whole file.
void TestItems::downloadHandOver() {
    const std::unique_ptr<Standin> slow = SlowHostsAllDay();
    QVERIFY(slow && slow->Running());
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    SDownloads* downloads = win->Downloads();
    QVERIFY(downloads);
    QVERIFY(downloads->InWindow());
    auto* row = qobject_cast<WMedia*>(Row(*win, kLong));
    QVERIFY(row);
    const QString local = course + "/" + MediaFileName(Id(kLong), false);
    win->AddDownload(row, false);
    QCOMPARE(downloads->Rows().size(), 1);
    QVERIFY(Until([&] { return QFileInfo(local).size() > 50000; }));
    QVERIFY(downloads->Worker().Busy());

    const auto scheduled = [&] {
        int n = 0;
        for (const QJsonObject& r : slow->Requests())
            if (r.value("style").toString() == QLatin1String("schedule")) ++n;
        return n;
    };
    QVERIFY(Press(row));
    // The scheduler let go of the file before the decoder opened it.
    QVERIFY(!downloads->Worker().Busy());
    QVERIFY(downloads->Held());
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }, 20000));
    const int duringPlay = scheduled();
    QVERIFY(Press(Row(*win, kText)));
    QVERIFY(Until([&] { return !downloads->Held(); }));
    QVERIFY(Until([&] { return scheduled() > duringPlay || downloads->Rows().isEmpty(); }, 30000));
    QVERIFY(Until([&] { return downloads->Rows().isEmpty(); }, 60000));
    QCOMPARE(FileDigest(local), FileDigest(Served(kLong)));
    // The scheduler's requests after the hand-over started where the file ended.
    QList<QJsonObject> after;
    for (const QJsonObject& r : slow->Requests())
        if (r.value("style").toString() == QLatin1String("schedule")) after << r;
    std::sort(after.begin(), after.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("seq").toInt() < b.value("seq").toInt();
    });
    QVERIFY(after.size() >= 2);
    QVERIFY(QueryField(after.last(), "bytes").toLongLong() > QueryField(after.first(), "bytes").toLongLong());
    QCOMPARE(QueryField(after.last(), "r"), QStringLiteral("0"));
    Use(*hosts);
}

// "Delete File" of an item, or "Delete Files" of its course, while the download list
// fetches that file: the scheduler lets go of it first and the row leaves the list,
// so nothing is written into the deleted file and no finished download is shown.
void TestItems::deleteLetsTheSchedulerGo_data() {
    QTest::addColumn<bool>("wholeCourse");
    QTest::newRow("Delete File of the item") << false;
    QTest::newRow("Delete Files of the course") << true;
}

void TestItems::deleteLetsTheSchedulerGo() {
    QFETCH(bool, wholeCourse);
    const std::unique_ptr<Standin> slow = SlowHostsAllDay();
    QVERIFY(slow && slow->Running());
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    SDownloads* downloads = win->Downloads();
    QVERIFY(downloads);
    auto* row = qobject_cast<WMedia*>(Row(*win, kLong));
    QVERIFY(row);
    const QString local = course + "/" + MediaFileName(Id(kLong), false);
    win->AddDownload(row, false);
    QCOMPARE(downloads->Rows().size(), 1);
    QVERIFY(Until([&] { return QFileInfo(local).size() > 50000; }));
    QVERIFY(downloads->Worker().Busy());

    const auto click = [](const QString& text) {
        WDialog* dialog = VisibleDialog();
        if (!dialog) return false;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        return false;
    };
    if (wholeCourse) {
        // Back on the library list the download goes on; the course row's Delete Files.
        win->Side()->CoursePage()->BackButton()->click();
        QVERIFY(!win->CourseOpen());
        QVERIFY(downloads->Worker().Busy());
        WCourse* courseRow = win->Side()->CoursesPage()->Rows().value(0);
        QVERIFY(courseRow);
        courseRow->AskDeleteFiles();
        QVERIFY(click(QStringLiteral("Delete Files")));
    } else {
        row->AskDeleteFile();
        QVERIFY(click(QStringLiteral("Delete File")));
    }
    // The worker closed the file before it went, and the row is off the list.
    QVERIFY(!downloads->Worker().Busy());
    QVERIFY(downloads->Rows().isEmpty());
    QVERIFY(!QFile::exists(local));
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM downloads"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // Nothing brings the file back or asks for it again.
    const auto scheduled = [&] {
        int n = 0;
        for (const QJsonObject& r : slow->Requests())
            if (r.value("style").toString() == QLatin1String("schedule")) ++n;
        return n;
    };
    Pass(500);
    const int asked = scheduled();
    Pass(1000);
    QCOMPARE(scheduled(), asked);
    QVERIFY(!QFile::exists(local));
    QVERIFY(downloads->Rows().isEmpty());
    Use(*hosts);
}

void TestItems::usableDownloadHost_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("usable");
    QTest::newRow("loopback hosts") << "127.0."
                                    << ".1:48481/" << true;
    QTest::newRow("loopback without a port") << "127.0."
                                             << ".1/" << true;
    QTest::newRow("host names") << "cdn"
                                << ".example.org/" << true;
    QTest::newRow("host names, upper case") << "CDN"
                                            << ".Example.org:8443/files/" << true;
    QTest::newRow("no domain part: the ids run into the host") << "127.0."
                                                               << "" << false;
    QTest::newRow("a domain part without a slash") << "127.0."
                                                   << ".1:48481" << false;
    QTest::newRow("digits that are no address") << "127.0."
                                                << "/" << false;
    QTest::newRow("an octet above 255") << "127.0."
                                        << ".300/" << false;
    QTest::newRow("five octets") << "127.0."
                                 << ".1.1/" << false;
    QTest::newRow("a space in the host") << "127.0."
                                         << ".1 x/" << false;
    QTest::newRow("a port that is no number") << "127.0."
                                              << ".1:port/" << false;
    QTest::newRow("a user part") << "127.0."
                                 << ".1@example.org/" << false;
    QTest::newRow("no stem and no domain") << ""
                                           << "" << false;
}

void TestItems::usableDownloadHost() {
    QFETCH(QString, stem);
    QFETCH(QString, domain);
    QFETCH(bool, usable);
    GroupSettings settings;
    settings.domain = domain;
    QCOMPARE(UsableDownloadHost(stem, settings), usable);
}

// Group settings that do not parse name no download host: a lesson that has to be
// fetched ends in the "no usable host" error at once, without a request; a lesson
// whose file is whole in the course folder still plays.
void TestItems::noUsableHostEndsAtOnce() {
    QVERIFY(Place(kTone));
    QVERIFY(Exec("UPDATE licenses SET info='{stem'"));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    const int asked = hosts->MediaRequests().size();
    MError* error = win->Player()->ErrorPage();
    QVERIFY(Press(Row(*win, kShort)));
    QVERIFY(Until([&] { return error->isVisible(); }, 3000));
    QCOMPARE(error->Message(), ErrorCatalogue(580, 0, QString()).message);
    QVERIFY(!win->Player()->LoadingPage()->isVisible());
    QVERIFY(!QFile::exists(course + "/" + MediaFileName(Id(kShort), false)) ||
            QFileInfo(course + "/" + MediaFileName(Id(kShort), false)).size() == 0);
    QVERIFY(Press(Row(*win, kTone)));
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));
    QCOMPARE(hosts->MediaRequests().size(), asked);
}

// Every download host unreachable: the loading page tells the learner in plain words
// that the servers cannot be reached, and once they have been silent for the limit
// (shortened here through QUORVEL_STALL_LIMIT_MS) the error page offers Retry; the
// sequence then rests until Retry opens the lesson again.
void TestItems::unreachableHostsShowRetry() {
    quint16 closed = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        closed = probe.serverPort();
    } // closed again: nothing listens on the port
    {
        const QJsonObject settings{{"stem", "127.0."},
                                   {"domain", QStringLiteral(".1:%1/").arg(closed)},
                                   {"access", kAccess},
                                   {"tag", kTag},
                                   {"name", "group record"}};
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE licenses SET info=? WHERE lid=?"));
        q.addBindValue(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
        q.addBindValue(Id(kLid));
        QVERIFY(q.exec());
    }
    qputenv("QUORVEL_STALL_LIMIT_MS", "9000");
    std::unique_ptr<Win> win = OpenWindow();
    qunsetenv("QUORVEL_STALL_LIMIT_MS");
    QVERIFY(win);
    MError* error = win->Player()->ErrorPage();
    MLoad* loading = win->Player()->LoadingPage();
    WContent* row = Row(*win, kShort);
    QVERIFY(Press(row));
    QStringList seen;
    QVERIFY(Until(
        [&] {
            if (loading->isVisible() && loading->Status()->isVisible() &&
                !seen.contains(loading->Status()->text()))
                seen << loading->Status()->text();
            return error->isVisible();
        },
        20000));
    QVERIFY(!loading->isVisible());
    QCOMPARE(error->Message(),
             ErrorCatalogue(3, int(QNetworkReply::ConnectionRefusedError), QString()).message);
    QVERIFY(!error->RetryButton()->isHidden());
    QVERIFY(!seen.isEmpty());
    const QRegularExpression learner(QStringLiteral(
        "^Cannot reach the download servers\\. Trying again in [12] s \\(attempt \\d+\\)\\.$"));
    for (const QString& text : seen)
        QVERIFY2(learner.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(win->Current(), row);
    // The sequence rests: nothing brings the spinner back by itself.
    Pass(2500);
    QVERIFY(error->isVisible());
    QVERIFY(!loading->isVisible());

    // Retry opens the lesson again: loading, then the same error page.
    error->RetryButton()->click();
    QVERIFY(!error->isVisible());
    QVERIFY(loading->isVisible());
    QVERIFY(Until([&] { return error->isVisible(); }, 20000));
    QCOMPARE(error->Message(),
             ErrorCatalogue(3, int(QNetworkReply::ConnectionRefusedError), QString()).message);
    Use(*hosts);
}

// From the press on a video row to its first picture the player area shows the
// loading page: the bare course picture and a black surface never appear between
// the spinner and the first frame.
void TestItems::firstPictureWithoutFlash() {
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    WMain* player = win->Player();
    QTRY_VERIFY_WITH_TIMEOUT(player->ImagePage()->isVisible(), 20000); // the course picture has arrived
    QWidget* surface = player->SurfaceWidget();
    QVERIFY(surface);
    MLoad* loading = player->LoadingPage();
    QWidget* image = player->ImagePage();

    struct Seen {
        QString widget;
        bool loadingShown;
        bool pictureShown; // the course picture covers the surface
        bool frame;
    };
    QList<Seen> paints;
    bool recording = false;
    PaintWatch watch([&](QObject* object) {
        if (!recording) return;
        QString name;
        if (object == image)
            name = QStringLiteral("picture");
        else if (object == surface)
            name = QStringLiteral("surface");
        else if (object == loading)
            name = QStringLiteral("loading");
        else
            return;
        paints << Seen{name, loading->isVisible(), image->isVisible(), player->Surface()->Frame() != nullptr};
    });
    qApp->installEventFilter(&watch);
    recording = true;
    QVERIFY(Press(Row(*win, kLong)));
    QVERIFY(Until([&] {
        return std::any_of(paints.begin(), paints.end(),
                           [](const Seen& s) { return s.widget == QLatin1String("surface") && s.frame; });
    }));
    recording = false;
    qApp->removeEventFilter(&watch);
    QVERIFY(!loading->isVisible());
    QVERIFY(!image->isVisible());
    QVERIFY(std::any_of(paints.begin(), paints.end(),
                        [](const Seen& s) { return s.widget == QLatin1String("loading"); }));
    // Up to the first painted frame every paint happened under the loading page, and
    // the surface, still black, lay under the course picture.
    for (const Seen& s : paints) {
        if (s.widget == QLatin1String("surface") && s.frame) break;
        QVERIFY2(s.loadingShown, qPrintable(s.widget + QStringLiteral(" painted without the loading page")));
        QVERIFY2(s.widget != QLatin1String("surface") || s.pictureShown,
                 "a black surface was shown before the first frame");
    }
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));
}

// Media entries whose id is not 24 hexadecimal digits name no file: they are left
// out of the tree, no file is made for them and nothing is asked for them.
void TestItems::itemIdsThatNameNoFile() {
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QJsonArray content = Content();
    int n = 0;
    for (const char* id : {"", "../../../escape-media", "0123456789abcdef0123456789", "0ecaeeda"}) {
        content.append(QJsonObject{{"type", ++n % 2 ? "vid" : "aud"},
                                   {"_id", id},
                                   {"name", QStringLiteral("Bad %1").arg(n)},
                                   {"stat", 1},
                                   {"time", 3000},
                                   {"cdn", QJsonArray{1, 0}},
                                   {"size", QJsonArray{100000, 0}}});
    }
    QVERIFY(WriteCourse(course, {}, content));
    Use(*hosts);
    const int asked = hosts->MediaRequests().size();
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    SCourse* page = win->Side()->CoursePage();
    QCOMPARE(page->Rows().size(), 7);
    for (WContent* row : page->Rows())
        QVERIFY2(!row->Name().startsWith("Bad"), qPrintable(row->Name()));
    // The rows that are shown play as before.
    QVERIFY(Press(Row(*win, kShort)));
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }, 60000));
    QVERIFY(Press(Row(*win, kText)));
    Pass(300);
    QStringList files = QDir(course).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList{MediaFileName(Id(kShort), false)});
    for (const QJsonObject& r : hosts->MediaRequests().mid(asked))
        QVERIFY2(r.value("path").toString().endsWith(QStringLiteral("%1.mova").arg(kShort)),
                 qPrintable(r.value("path").toString()));
}

// The course picture is taken from the data folder only by a plain file name, as
// it is fetched: a name with ".." never reaches a file outside.
void TestItems::coursePictureOnlyByPlainName() {
    QVERIFY(WritePicture(course + "/secret.png", Qt::white));
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE courses SET info=?"));
    q.addBindValue(QStringLiteral(R"({"name": "Signals", "img": "../secret.png"})"));
    QVERIFY(q.exec());
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    Pass(500);
    QVERIFY(!win->Player()->ImagePage()->isVisible());
    QVERIFY(win->Player()->ImagePage()->Picture().isNull());
    QVERIFY(!PictureNames(*hosts).contains(QStringLiteral("../secret.png")));
}

// The row's state as a screen reader hears it.
static QString Said(WContent* row) {
    QAccessibleInterface* face = row ? QAccessible::queryAccessibleInterface(row) : nullptr;
    return face ? face->text(QAccessible::Description) : QStringLiteral("no row");
}

// A lesson played to its end is completed on its row, in its segment's count and
// in the course's share; the countdown then opens the next item (a text page,
// opened and read, not played past); the states and the last item are there when
// the course is opened again, the item cued but not playing.
void TestItems::playedToTheEndGoesOn() {
    QVERIFY(Place(kTone));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    WFoot* foot = win->Player()->Foot();
    SCourse* page = win->Side()->CoursePage();
    WContent* tone = Row(*win, kTone);
    WContent* reading = Row(*win, kText);
    QCOMPARE(Said(tone), QStringLiteral("Not started"));
    QCOMPARE(page->Percent(), 0);

    QVERIFY(Press(tone));
    QVERIFY(Until([&] { return win->Position() >= 1; }));
    // The desktop sees the course, the lesson's number and the course picture.
    const QVariantMap meta = win->Session()->Metadata();
    QCOMPARE(meta.value("xesam:title").toString(), QStringLiteral("Tone"));
    QCOMPARE(meta.value("xesam:album").toString(), QStringLiteral("Signals"));
    QCOMPARE(meta.value("xesam:trackNumber").toInt(), tone->Number());
    // The picture, once it is in the course's data folder.
    const QString art = QUrl::fromLocalFile(QDir(course).filePath("data/cover.png")).toString();
    QVERIFY(Until([&] { return win->Session()->Metadata().value("mpris:artUrl").toString() == art; }));

    QVERIFY(Until([&] { return Said(tone) == QLatin1String("Completed"); }, 20000));
    QVERIFY(tone->Segment());
    QCOMPARE(tone->Segment()->Head()->CountLabel()->text(), QStringLiteral("1 of 5 done"));
    QCOMPARE(page->Percent(), 100 / page->Rows().size());
    QVERIFY(foot->CountingDown());
    QVERIFY(foot->UpNext()->isVisible());
    QCOMPARE(foot->UpNextLabel()->text(), QStringLiteral("Next: Reading"));

    // The countdown runs out: the text page is opened and read, nothing plays on.
    QVERIFY(Until([&] { return win->Current() == reading; }, 8000));
    QVERIFY(win->Player()->TextPage()->isVisible());
    QCOMPARE(Said(reading), QStringLiteral("Completed"));
    QVERIFY(!foot->CountingDown());
    QCOMPARE(page->Percent(), 100 * 2 / page->Rows().size());
    QCOMPARE(tone->Segment()->Head()->CountLabel()->text(), QStringLiteral("2 of 5 done"));

    // Opened again: the states are read back, the last item is current and in
    // view, nothing plays until asked.
    win->CloseCourse(0, 0, QString());
    win.reset();
    win = OpenWindow();
    QVERIFY(win);
    WContent* cued = win->Cued();
    QCOMPARE(cued, Row(*win, kText));
    QVERIFY(cued->Current());
    QVERIFY(!win->Current());
    QVERIFY(!win->Playing());
    QVERIFY(Until([&] { return !cued->visibleRegion().isEmpty(); }));
    QCOMPARE(Said(Row(*win, kTone)), QStringLiteral("Completed"));
    QCOMPARE(Said(cued), QStringLiteral("Completed"));
    // Previous goes from the cued item to the lesson before it, and plays it.
    QVERIFY(win->Player()->Foot()->PreviousButton()->isEnabled());
    QTest::mouseClick(win->Player()->Foot()->PreviousButton(), Qt::LeftButton);
    QCOMPARE(win->Current(), Row(*win, kTone));
    QVERIFY(!cued->Current());
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));
}

// Next and Previous (the buttons, N and P, the desktop's media controls) go to the
// rows a learner may open, over the lesson behind the exam that was not passed.
void TestItems::nextAndPreviousSkipLockedRows() {
    QVERIFY(Place(kTone));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    WFoot* foot = win->Player()->Foot();
    MediaSession* session = win->Session();
    QSignalSpy next(session, &MediaSession::NextRequested);

    QVERIFY(Press(Row(*win, kTone)));
    QVERIFY(foot->NextButton()->isEnabled());
    QVERIFY(foot->PreviousButton()->isEnabled());
    QVERIFY(session->CanGoNext());
    QVERIFY(session->CanGoPrevious());

    win->activateWindow();
    win->setFocus();
    QTest::keyClick(win.get(), Qt::Key_N);
    QCOMPARE(win->Current(), Row(*win, kText));
    // The exam is the last a learner may open: the lesson after it is locked.
    emit session->NextRequested();
    QCOMPARE(win->Current(), Row(*win, kExam));
    QVERIFY(!foot->NextButton()->isEnabled());
    QVERIFY(!session->CanGoNext());
    QVERIFY(session->CanGoPrevious());
    QCOMPARE(Said(Row(*win, kGated)), QStringLiteral("Locked"));
    // Next again does nothing.
    win->StepItem(1);
    QCOMPARE(win->Current(), Row(*win, kExam));

    win->setFocus();
    QTest::keyClick(win.get(), Qt::Key_P);
    QCOMPARE(win->Current(), Row(*win, kText));
    emit session->PreviousRequested();
    QCOMPARE(win->Current(), Row(*win, kTone));
    QVERIFY(
        Until([&] { return session->Metadata().value("xesam:title").toString() == QLatin1String("Tone"); }));

    // From the first lesson there is none before it.
    QVERIFY(Press(Row(*win, kLong)));
    QVERIFY(!foot->PreviousButton()->isEnabled());
    QVERIFY(!session->CanGoPrevious());
    QVERIFY(session->CanGoNext());
}

// With auto-advance off the end of a lesson shows no countdown; Next stays.
void TestItems::noCountdownWhenSwitchedOff() {
    Config::Get().pnext = false;
    struct Back {
        ~Back() { Config::Get().pnext = true; }
    } back;
    QVERIFY(Place(kShort));
    std::unique_ptr<Win> win = OpenWindow();
    QVERIFY(win);
    WContent* lesson = Row(*win, kShort);
    QVERIFY(Press(lesson));
    QVERIFY(Until([&] { return Said(lesson) == QLatin1String("Completed"); }, 15000));
    QVERIFY(!win->Player()->Foot()->CountingDown());
    QVERIFY(win->Player()->Foot()->NextButton()->isEnabled());
    QCOMPARE(win->Current(), lesson);
}

// A course being imported: a lesson still being written is greyed and cannot be
// opened; once it is written (ImportedItem) it plays; when the import is cancelled
// (ImportWithdrawing) the window stops the lesson and closes the course before the
// files go.
void TestItems::lessonOfACourseBeingImported() {
    QJsonArray content = Content();
    QJsonObject tone;
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject e = content[i].toObject();
        if (e.value("_id").toString() != QLatin1String(kTone)) continue;
        tone = e;
        e.insert("importing", true);
        content[i] = e;
    }
    QVERIFY(!tone.isEmpty());
    QVERIFY(Exec("DELETE FROM courses"));
    QVERIFY(Exec("DELETE FROM licenses"));
    QVERIFY(WriteCourse(course));
    Use(*hosts);
    QVERIFY(Place(kTone));
    // The import runs in this run of the program: the lesson still to come is marked
    // once the window is up. (Marks found at the start are those of an import the
    // last run did not finish, which the courses list takes up by itself.)
    auto win = std::make_unique<Win>(serviceUrl);
    QTest::qWait(50);
    QSqlQuery mark;
    mark.prepare(QStringLiteral("UPDATE courses SET data = ? WHERE lid = ? AND cid = ?"));
    mark.addBindValue(QJsonDocument(content).toJson(QJsonDocument::Compact));
    mark.addBindValue(Id(kLid));
    mark.addBindValue(Id(kCid));
    QVERIFY(mark.exec());
    const QList<WCourse*> courses = win->Side()->CoursesPage()->Rows();
    QCOMPARE(courses.size(), 1);
    QVERIFY(Press(courses.front()));
    QVERIFY(win->CourseOpen());
    WContent* row = Row(*win, kTone);
    QVERIFY(row);
    QVERIFY(row->Importing());
    QVERIFY(!row->isEnabled());
    QVERIFY(Said(row).startsWith(QString::fromUtf8("Importing…")));
    QVERIFY(Press(row));
    QTest::qWait(200);
    QVERIFY(win->Current() != row);
    win->SelectItem(row);
    QVERIFY(win->Current() != row);
    // Another course's lesson written changes nothing here.
    emit win->Side()->CoursesPage()->ImportedItem(Id(kLid), Id(kLid), tone);
    QVERIFY(row->Importing());

    emit win->Side()->CoursesPage()->ImportedItem(Id(kLid), Id(kCid), tone);
    QVERIFY(!row->Importing());
    QVERIFY(row->isEnabled());
    QVERIFY(Press(row));
    QCOMPARE(win->Current(), row);
    QVERIFY(Until([&] { return win->Playing() && win->Position() >= 1; }));

    emit win->Side()->CoursesPage()->ImportWithdrawing(Id(kLid), Id(kCid));
    QVERIFY(!win->CourseOpen());
    QCOMPARE(win->Current(), nullptr);
    QVERIFY(!win->Playing());
    QVERIFY(Until([&] { return win->MediaDecoder()->Pending() == 0; }));
}

QTEST_MAIN(TestItems)
#include "tst_items.moc"
