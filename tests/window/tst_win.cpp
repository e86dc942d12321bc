// The main window on the offscreen platform with a real database file, the real
// side panel and player area and a real decoder playing packed media on the
// PulseAudio null sink: the pure rules in tables, then the layout, keys, mouse,
// window states, activation, the saved volume and speed, decoder reports and
// closing.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/IconTable.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "downloads/SDownloads.h"
#include "engine/playback/Decoder.h"
#include "library/CoursePackage.h"
#include "library/SCourses.h"
#include "library/SSettings.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "player/ChromeRules.h"
#include "player/LTime.h"
#include "player/MError.h"
#include "player/MText.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "tests/playback/SinkLevel.h"
#include "tests/window/WinFixture.h"
#include "window/Win.h"
#include "window/WinRules.h"

#include <QAudioDeviceInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSizeGrip>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WinAction)
Q_DECLARE_METATYPE(ShowAs)
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

using winfixture::BAD;
using winfixture::CloseDialogs;
using winfixture::DialogButtons;
using winfixture::DialogText;
using winfixture::Pass;
using winfixture::V2;
using winfixture::V40;
using winfixture::VisibleDialog;

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
}

QString StoredSetting(const QString& key) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Where a widget sits in the window's grid: (row, column), or (-1, -1).
QPoint Cell(Win& win, QWidget* widget) {
    auto* grid = qobject_cast<QGridLayout*>(win.layout());
    const int index = grid ? grid->indexOf(widget) : -1;
    if (index < 0) return {-1, -1};
    int row, column, rows, columns;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    return {row, column};
}

// A mouse event with an explicit global position (window moves are measured in it).
bool SendMouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, const QPoint& global,
               Qt::MouseButtons held = Qt::NoButton) {
    const QPointF local = to->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, held | button, Qt::NoModifier);
    return QApplication::sendEvent(to, &event);
}

// A wheel turn as the mouse delivers it (spontaneous: it goes on to the parents of
// a widget that ignores it).
bool SendWheel(QWidget* to, int deltaY) {
    const QPointF at(to->width() / 2, to->height() / 2);
    QWheelEvent event(at, to->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    return qApp->notify(to, &event); // sendEvent would make it a synthesized one
}

bool SendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    return QApplication::sendEvent(to, &press);
}

QVariant StoredValue(const QString& sql) {
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// The library's group and course rows, every column as hexadecimal.
QStringList LibraryRows() {
    QStringList rows;
    for (const char* table : {"licenses", "courses"}) {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            return {QStringLiteral("<query failed>")};
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toByteArray().toHex();
            rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char(','));
        }
    }
    return rows;
}

// A course package in `folder`: its description file, with the course id `cid`
// (a sound one is 24 hexadecimal digits), and a file that is not part of it.
bool WritePackage(const QString& folder, const QString& cid) {
    const QJsonObject package{
        {"group", QJsonObject{{"lid", "d40000000000000000000001"},
                              {"user", QJsonObject{{"confs", 0}, {"exams", QJsonArray()}}}}},
        {"course", QJsonObject{{"cid", cid},
                               {"description", QJsonObject{{"name", "Dropped Course"}, {"desc", "dropped"}}},
                               {"content", QJsonArray{QJsonObject{{"type", "seg"}, {"name", "One"}}}}}}};
    QDir().mkpath(folder);
    QFile description(folder + "/course.json");
    QFile notes(folder + "/notes.txt");
    const QByteArray json = QJsonDocument(package).toJson();
    return description.open(QIODevice::WriteOnly) && description.write(json) == json.size() &&
           notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5;
}

struct Report {
    int second;
    bool seeked;
};

// The decoder's position reports as the window's thread receives them.
class Reports : public QObject {
public:
    explicit Reports(Decoder* decoder) {
        connect(decoder, &Decoder::Playing, this, [this](int second, bool seeked) {
            all << Report{second, seeked};
        });
    }
    // The first seeked report from index `from` on, or -100 when none came in time.
    int SeekedFrom(int from, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (int i = from; i < all.size(); ++i)
                if (all[i].seeked) return all[i].second;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return -100;
    }
    QVector<Report> all;
};

} // namespace

class TestWin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Pure rules.
    void layoutRule_data();
    void layoutRule();
    void keyTable_data();
    void keyTable();
    void buttonRules_data();
    void buttonRules();
    void seekStep_data();
    void seekStep();
    void wheelStep_data();
    void wheelStep();
    void devicePixels_data();
    void devicePixels();
    void watchedStretch_data();
    void watchedStretch();

    // The window.
    void construction();
    void savedVolumeAndSpeed_data();
    void savedVolumeAndSpeed();
    void layoutAt650();
    void keys_data();
    void keys();
    void keysByFocus();
    void playerMouse();
    void windowButtons();
    void examRefusesClose();
    void playback();
    void pauseOnDeactivate_data();
    void pauseOnDeactivate();
    void savedVolumeReachesDecoder();
    void endOfMediaAndError();
    void noSoundServer();
    void busThatNeverAnswers();
    void closeStopsDecoderAndSaves_data();
    void closeStopsDecoderAndSaves();
    void closeWhileBuilding();
    void dropPackage_data();
    void nightWindowReachesScheduler();
    void dropPackage();

private:
    MediaItem Item(const char* hexId, int duration = 40) const;
    // Opens `hexId` on the window's decoder (what selecting a media row does) and
    // waits until it plays past its first second.
    bool Start(Win& win, const char* hexId = V40);

    QTemporaryDir tmp;
    QString media;
};

void TestWin::initTestCase() {
    QuorvelInitResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
    QVERIFY(tmp.isValid());
    QVERIFY(OpenDatabase(tmp.filePath(QStringLiteral("data"))));
    qApp->setStyleSheet(AppStyleSheet(Branding));
    media = tmp.filePath(QStringLiteral("course"));
    QVERIFY(QDir().mkpath(media));
    QVERIFY(packed::Make(media, packed::AvSource(40), "v40.mp4", V40));
    QVERIFY(packed::Make(media, packed::AvSource(2), "v2.mp4", V2));
    QVERIFY(winfixture::CopyWithBrokenHeader(media + "/" + V2 + ".mova", media + "/" + BAD + ".mova"));
}

void TestWin::init() {
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM metas")));
    Config::Get().Load();
}

void TestWin::cleanup() {
    CloseDialogs();
}

MediaItem TestWin::Item(const char* hexId, int duration) const {
    return winfixture::Item(media, hexId, duration);
}

bool TestWin::Start(Win& win, const char* hexId) {
    return winfixture::Open(win, media, Item(hexId, hexId == V2 ? 2 : 40));
}

// ---- Pure rules ----

void TestWin::layoutRule_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("maximum");
    QTest::newRow("352: the smallest window") << 352 << true << 1 << 0 << 16777215;
    QTest::newRow("650: narrow") << 650 << true << 1 << 0 << 16777215;
    QTest::newRow("651: wide") << 651 << false << 0 << 1 << 350;
    QTest::newRow("900: the first size") << 900 << false << 0 << 1 << 350;
}

void TestWin::layoutRule() {
    QFETCH(int, width);
    QFETCH(bool, narrow);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, maximum);
    QCOMPARE(IsNarrow(width), narrow);
    const SidePlace place = SidePlaceFor(narrow);
    QCOMPARE(place.row, row);
    QCOMPARE(place.column, column);
    QCOMPARE(place.maximumWidth, maximum);
}

void TestWin::keyTable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<WinAction>("action");
    QTest::addColumn<ShowAs>("fromNormal");
    QTest::addColumn<ShowAs>("fromFull");
    QTest::addColumn<WinAction>("elsewhere"); // the keyboard on the side panel
    const ShowAs same = ShowAs::Unchanged;
    QTest::newRow("Space") << int(Qt::Key_Space) << WinAction::PlayPause << same << same
                           << WinAction::PlayPause;
    QTest::newRow("media Play") << int(Qt::Key_MediaPlay) << WinAction::PlayPause << same << same
                                << WinAction::PlayPause;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << WinAction::Slower << same << same << WinAction::Slower;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << WinAction::Faster << same << same << WinAction::Faster;
    QTest::newRow("Left") << int(Qt::Key_Left) << WinAction::SeekBack << same << same << WinAction::SeekBack;
    QTest::newRow("Right") << int(Qt::Key_Right) << WinAction::SeekForward << same << same
                           << WinAction::SeekForward;
    QTest::newRow("Up") << int(Qt::Key_Up) << WinAction::VolumeUp << same << same << WinAction::VolumeUp;
    QTest::newRow("Down") << int(Qt::Key_Down) << WinAction::VolumeDown << same << same
                          << WinAction::VolumeDown;
    QTest::newRow("Return") << int(Qt::Key_Return) << WinAction::ToggleFullScreen << ShowAs::FullScreen
                            << ShowAs::Normal << WinAction::None;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << WinAction::ToggleFullScreen << ShowAs::FullScreen
                           << ShowAs::Normal << WinAction::None;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << WinAction::LeaveFullScreen << same << ShowAs::Normal
                            << WinAction::LeaveFullScreen;
    QTest::newRow("A: not handled") << int(Qt::Key_A) << WinAction::None << same << same << WinAction::None;
    QTest::newRow("media Pause: not handled")
        << int(Qt::Key_MediaPause) << WinAction::None << same << same << WinAction::None;
    QTest::newRow("F1: the keys page")
        << int(Qt::Key_F1) << WinAction::ShowKeys << same << same << WinAction::ShowKeys;
    QTest::newRow("?: the keys page")
        << int(Qt::Key_Question) << WinAction::ShowKeys << same << same << WinAction::ShowKeys;
    QTest::newRow("C: captions") << int(Qt::Key_C) << WinAction::ToggleCaptions << same << same
                                 << WinAction::ToggleCaptions;
    QTest::newRow("Tab: not handled")
        << int(Qt::Key_Tab) << WinAction::None << same << same << WinAction::None;
    QTest::newRow("N: the next item")
        << int(Qt::Key_N) << WinAction::NextItem << same << same << WinAction::NextItem;
    QTest::newRow("P: the item before")
        << int(Qt::Key_P) << WinAction::PreviousItem << same << same << WinAction::PreviousItem;
    QTest::newRow("media Next") << int(Qt::Key_MediaNext) << WinAction::NextItem << same << same
                                << WinAction::NextItem;
    QTest::newRow("media Previous") << int(Qt::Key_MediaPrevious) << WinAction::PreviousItem << same << same
                                    << WinAction::PreviousItem;
}

void TestWin::keyTable() {
    QFETCH(int, key);
    QFETCH(WinAction, action);
    QFETCH(ShowAs, fromNormal);
    QFETCH(ShowAs, fromFull);
    QFETCH(WinAction, elsewhere);
    QCOMPARE(KeyAction(key), action);
    QCOMPARE(KeyAction(key, true), action);
    QCOMPARE(KeyAction(key, false), elsewhere);
    QCOMPARE(ShowAsFor(action, false), fromNormal);
    QCOMPARE(ShowAsFor(action, true), fromFull);
}

void TestWin::buttonRules_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<WinAction>("onWindow");
    QTest::addColumn<WinAction>("onPlayer");
    QTest::addColumn<bool>("dragsNormal");
    QTest::newRow("left") << Qt::LeftButton << WinAction::None << WinAction::None << true;
    QTest::newRow("right") << Qt::RightButton << WinAction::None << WinAction::None << false;
    QTest::newRow("middle") << Qt::MiddleButton << WinAction::None << WinAction::ToggleFullScreen << false;
    QTest::newRow("back") << Qt::BackButton << WinAction::SeekBack << WinAction::None << false;
    QTest::newRow("forward") << Qt::ForwardButton << WinAction::SeekForward << WinAction::None << false;
}

void TestWin::buttonRules() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(WinAction, onWindow);
    QFETCH(WinAction, onPlayer);
    QFETCH(bool, dragsNormal);
    QCOMPARE(WindowReleaseAction(button), onWindow);
    QCOMPARE(PlayerReleaseAction(button), onPlayer);
    QCOMPARE(StartsDrag(button, false), dragsNormal);
    QVERIFY(!StartsDrag(button, true)); // no drag in full screen, whatever the button
}

void TestWin::seekStep_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("mode");
    QTest::newRow("back from 25") << 25 << false << 15 << 1;
    QTest::newRow("forward from 25") << 25 << true << 35 << 16;
    QTest::newRow("back from 3 (the decoder clamps)") << 3 << false << -7 << 1;
    QTest::newRow("forward from 0") << 0 << true << 10 << 16;
}

void TestWin::seekStep() {
    QFETCH(int, position);
    QFETCH(bool, forward);
    QFETCH(int, second);
    QFETCH(int, mode);
    const SeekStep step = SeekBy(position, forward);
    QCOMPARE(step.second, second);
    QCOMPARE(step.mode, mode);
}

void TestWin::wheelStep_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("step");
    QTest::newRow("one notch up") << 120 << 1;
    QTest::newRow("a touchpad's small step up") << 1 << 1;
    QTest::newRow("zero: down") << 0 << -1;
    QTest::newRow("one notch down") << -120 << -1;
}

void TestWin::wheelStep() {
    QFETCH(int, delta);
    QFETCH(int, step);
    QCOMPARE(WheelStep(delta), step);
}

void TestWin::devicePixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1.0") << QSize(547, 597) << 1.0 << QSize(547, 597);
    QTest::newRow("2.0") << QSize(547, 597) << 2.0 << QSize(1094, 1194);
    QTest::newRow("1.5: halves round up") << QSize(547, 597) << 1.5 << QSize(821, 896);
    QTest::newRow("1.25") << QSize(547, 597) << 1.25 << QSize(684, 746);
}

void TestWin::devicePixels() {
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(QSize, pixels);
    QCOMPARE(DevicePixels(size, ratio), pixels);
}

void TestWin::watchedStretch_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<int>("startUnits");
    QTest::addColumn<int>("endUnits");
    QTest::newRow("0 to 5: too short") << 0 << 5 << false << 0 << 0;
    QTest::newRow("0 to 6") << 0 << 6 << true << 0 << 1;
    QTest::newRow("0 to 12") << 0 << 12 << true << 0 << 2;
    QTest::newRow("100 to 120") << 100 << 120 << true << 20 << 24;
    QTest::newRow("12 to 18: 2.4 and 3.6") << 12 << 18 << true << 2 << 4;
    QTest::newRow("a seek back: nothing") << 30 << 10 << false << 0 << 0;
    QTest::newRow("beyond the 16-bit range") << 0 << 200000 << true << 0 << 32767;
}

void TestWin::watchedStretch() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, counted);
    QFETCH(int, startUnits);
    QFETCH(int, endUnits);
    const std::optional<Stretch> stretch = WatchedStretch(start, end);
    QCOMPARE(stretch.has_value(), counted);
    if (!counted) return;
    QCOMPARE(int(stretch->start), startUnits);
    QCOMPARE(int(stretch->end), endUnits);
}

// ---- The window ----

void TestWin::construction() {
    Win win;
    QVERIFY(win.isVisible());
    QVERIFY(win.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(win.testAttribute(Qt::WA_DontCreateNativeAncestors));
    QCOMPARE(win.windowModality(), Qt::NonModal);
    QCOMPARE(win.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(win.layoutDirection(), Qt::LeftToRight);
    QCOMPARE(win.minimumSize(), QSize(352, 198));
    QCOMPARE(win.size(), QSize(900, 600));
    QCOMPARE(win.cursor().shape(), Qt::ArrowCursor);

    auto* grid = qobject_cast<QGridLayout*>(win.layout());
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 1);
    QCOMPARE(grid->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(Cell(win, win.Player()), QPoint(0, 0));
    QCOMPARE(win.Narrow(), 0);
    QCOMPARE(Cell(win, win.Side()), QPoint(0, 1));
    QCOMPARE(win.Side()->maximumWidth(), 350);
    QCOMPARE(win.Grip()->size(), QSize(16, 16));
    QCOMPARE(win.Grip()->parentWidget(), &win);
    QCOMPARE(grid->indexOf(win.Grip()), -1);
    QCOMPARE(win.Grip()->pos(), QPoint(900 - 16, 600 - 16));

    // Both two-step parts finished their set-up.
    QVERIFY(win.Player()->Ready());
    QVERIFY(win.Side()->CoursePage());
    QVERIFY(win.Player()->LogoPage()->isVisible());

    // The icon table: type icons at 13, arrows at 15, "d" the "u" arrow turned over.
    for (const IconSource& source : IconSources()) {
        const QPixmap icon = IconFor(source.key);
        QVERIFY2(!icon.isNull(), qPrintable(source.key));
        QCOMPARE(icon.size() / icon.devicePixelRatio(), QSize(source.size, source.size));
    }
    QCOMPARE(IconSources().size(), 9);
    for (const QString& letter : {QStringLiteral("w"), QStringLiteral("b")}) {
        const QImage up = IconFor("u" + letter).toImage();
        const QImage down = IconFor("d" + letter).toImage();
        QCOMPARE(down, up.transformed(QTransform().rotate(180)));
        QVERIFY(down != up); // the arrow is not symmetric upside down
    }

    QCOMPARE(win.Manager()->transferTimeout(), 60000);
    QVERIFY(win.Manager()->autoDeleteReplies());

    // The decoder thread runs; nothing is open.
    QVERIFY(win.MediaDecoder()->isRunning());
    QVERIFY(!win.Playing());
    QVERIFY(!win.PlayPause(-1));
    QCOMPARE(win.Session()->PlaybackStatus(), MediaSession::Status::Stopped);
}

void TestWin::savedVolumeAndSpeed_data() {
    QTest::addColumn<QString>("pgain");
    QTest::addColumn<QString>("prate");
    QTest::addColumn<QString>("pratea");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("warning");
    QTest::newRow("nothing saved") << ""
                                   << ""
                                   << "" << 50 << 5 << "1.0x" << false;
    QTest::newRow("73, slower") << "73"
                                << "2"
                                << "" << 73 << 2 << "0.7x" << false;
    QTest::newRow("faster, not acknowledged") << "20"
                                              << "10"
                                              << "" << 20 << 10 << "1.5x" << true;
    QTest::newRow("faster, acknowledged") << "20"
                                          << "10"
                                          << "1" << 20 << 10 << "1.5x" << false;
    QTest::newRow("out of range: clamped") << "250"
                                           << "99"
                                           << "1" << 100 << 35 << "4.0x" << false;
}

void TestWin::savedVolumeAndSpeed() {
    QFETCH(QString, pgain);
    QFETCH(QString, prate);
    QFETCH(QString, pratea);
    QFETCH(int, volume);
    QFETCH(int, speed);
    QFETCH(QString, label);
    QFETCH(bool, warning);
    Config& config = Config::Get();
    if (!pgain.isEmpty()) config.SaveSetting("pgain", pgain.toUtf8());
    if (!prate.isEmpty()) config.SaveSetting("prate", prate.toUtf8());
    if (!pratea.isEmpty()) config.SaveSetting("pratea", pratea.toUtf8());
    config.Load();

    Win win;
    WFoot* foot = win.Player()->Foot();
    QCOMPARE(foot->Gain()->Slider()->value(), volume);
    QCOMPARE(foot->Rate()->Slider()->value(), speed);
    QCOMPARE(foot->Rate()->Label()->text(), label);
    // What the settings hold is what the controls show (saved when the window closes).
    QCOMPARE(config.pgain, volume);
    QCOMPARE(config.prate, speed);
    QCOMPARE(win.Session()->Volume(), volume / 100.0);
    QCOMPARE(win.Session()->Rate(), SpeedOf(speed));
    WDialog* dialog = VisibleDialog();
    QCOMPARE(dialog != nullptr, warning);
    if (dialog) {
        QCOMPARE(DialogText(dialog), QStringLiteral("<div>Rate Computation.</div>"));
        QCOMPARE(DialogButtons(dialog), QStringList{QStringLiteral("Understand")});
        QCOMPARE(dialog->parentWidget(), &win);
        // Acknowledged: stored at once, and the next faster step asks nothing.
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(config.pratea);
        QCOMPARE(StoredSetting("pratea"), QStringLiteral("1"));
        foot->Rate()->Step(1, true);
        QVERIFY(!VisibleDialog());
    }
}

void TestWin::layoutAt650() {
    Win win;
    QWidget* side = win.Side();
    WMain* player = win.Player();
    const auto check = [&](int width, bool narrow) {
        win.resize(width, 600);
        QTRY_COMPARE(win.width(), width);
        QCOMPARE(win.Narrow(), narrow ? 1 : 0);
        QCOMPARE(Cell(win, side), narrow ? QPoint(1, 0) : QPoint(0, 1));
        QCOMPARE(side->maximumWidth(), narrow ? 16777215 : 350);
        QCOMPARE(win.Grip()->pos(), QPoint(width - 16, 600 - 16));
        win.layout()->activate();
        if (narrow) {
            // Below the player, across the whole width.
            QVERIFY(side->geometry().top() > player->geometry().bottom());
            QCOMPARE(side->width(), width - 2);
        } else {
            QVERIFY(side->geometry().left() > player->geometry().right());
            QCOMPARE(side->width(), 350);
        }
    };
    check(651, false);
    check(650, true);
    check(651, false);
    check(352, true);
    check(900, false);
}

void TestWin::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fullBefore");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("fullAfter");
    QTest::newRow("[ slower") << int(Qt::Key_BracketLeft) << false << true << 4 << 50 << false;
    QTest::newRow("] faster") << int(Qt::Key_BracketRight) << false << true << 6 << 50 << false;
    QTest::newRow("Up louder by 5") << int(Qt::Key_Up) << false << true << 5 << 55 << false;
    QTest::newRow("Down softer by 5") << int(Qt::Key_Down) << false << true << 5 << 45 << false;
    QTest::newRow("Return: full screen") << int(Qt::Key_Return) << false << true << 5 << 50 << true;
    QTest::newRow("Return: back") << int(Qt::Key_Return) << true << true << 5 << 50 << false;
    QTest::newRow("Enter: full screen") << int(Qt::Key_Enter) << false << true << 5 << 50 << true;
    QTest::newRow("Escape: leaves full screen") << int(Qt::Key_Escape) << true << true << 5 << 50 << false;
    QTest::newRow("Escape: nothing in normal") << int(Qt::Key_Escape) << false << true << 5 << 50 << false;
    QTest::newRow("A: not handled") << int(Qt::Key_A) << false << false << 5 << 50 << false;
    // Space with nothing open: the decoder refuses, nothing plays.
    QTest::newRow("Space, nothing open") << int(Qt::Key_Space) << false << true << 5 << 50 << false;
}

void TestWin::keys() {
    QFETCH(int, key);
    QFETCH(bool, fullBefore);
    QFETCH(bool, handled);
    QFETCH(int, speed);
    QFETCH(int, volume);
    QFETCH(bool, fullAfter);
    Config::Get().pratea = true; // no speed warning in the way
    Win win;
    if (fullBefore) {
        win.showFullScreen();
        QTRY_VERIFY(win.isFullScreen());
    }
    win.Player()->Activity(false);
    QCOMPARE(SendKey(&win, key), handled);
    // Every key counts as activity.
    QCOMPARE(win.Player()->IdleTicks(), 0);
    WFoot* foot = win.Player()->Foot();
    QCOMPARE(foot->Rate()->Slider()->value(), speed);
    QCOMPARE(foot->Rate()->Label()->text(), SpeedText(speed));
    QCOMPARE(Config::Get().prate, speed);
    QCOMPARE(foot->Gain()->Slider()->value(), volume);
    QCOMPARE(Config::Get().pgain, volume);
    // A volume key shows the new level for a moment.
    QLabel* level = foot->Gain()->LevelLabel();
    if (volume != 50) {
        QVERIFY(!level->isHidden());
        QCOMPARE(level->text(), QStringLiteral("%1%").arg(volume));
        QTRY_VERIFY_WITH_TIMEOUT(level->isHidden(), 5000);
    } else {
        QVERIFY(level->isHidden());
    }
    QTRY_COMPARE(win.isFullScreen(), fullAfter);
    // The title bar's buttons follow the state.
    QTRY_COMPARE(win.Player()->Head()->FullButton()->isHidden(), fullAfter);
    QCOMPARE(win.Player()->Head()->NormButton()->isHidden(), !fullAfter);
    QVERIFY(!win.Playing());
}

// Where the keyboard is decides what Return does: full screen from the player area,
// nothing from the side panel's search field (it is typing there). F1 opens the keys
// page over the window and Escape closes it; Tab moves the keyboard on.
void TestWin::keysByFocus() {
    Win win;
    win.show();
    QApplication::setActiveWindow(&win);
    QVERIFY(QTest::qWaitForWindowActive(&win));
    // The keyboard starts on the window (the player area's keys), not on a button.
    QTRY_COMPARE(QApplication::focusWidget(), &win);
    SCourses* list = win.Side()->CoursesPage();
    list->SearchButton()->click();
    QLineEdit* edit = list->SearchEdit();
    QTRY_VERIFY(edit->isVisible());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(!win.isFullScreen());
    // The player area: a click there gives the keyboard to the window.
    win.setFocus();
    QTRY_VERIFY(win.hasFocus());
    QTest::keyClick(&win, Qt::Key_Return);
    QTRY_VERIFY(win.isFullScreen());
    QTest::keyClick(&win, Qt::Key_Escape);
    QTRY_VERIFY(!win.isFullScreen());

    // Tab from the window reaches a control that shows it has the keyboard.
    QTest::keyClick(&win, Qt::Key_Tab);
    QWidget* reached = QApplication::focusWidget();
    QVERIFY(reached && reached != &win);
    QVERIFY(reached->focusPolicy() & Qt::TabFocus);

    for (const int key : {int(Qt::Key_F1), int(Qt::Key_Question)}) {
        win.setFocus();
        QTest::keyClick(&win, Qt::Key(key));
        WDialog* keys = nullptr;
        QTRY_VERIFY((keys = win.findChild<WDialog*>(QStringLiteral("keys"))) && keys->isVisible());
        QPointer<WDialog> guard(keys);
        // The whole list shows: its label is as tall as its text needs at its width.
        QLabel* listLabel = keys->findChild<QLabel*>(QStringLiteral("keyList"));
        QVERIFY(listLabel);
        QVERIFY(listLabel->height() >= listLabel->heightForWidth(listLabel->width()));
        QVERIFY(keys->height() > listLabel->height());
        QStringList shown;
        for (QLabel* label : keys->findChildren<QLabel*>())
            shown << label->text();
        const QString all = shown.join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("Keyboard shortcuts")));
        for (const KeyHelp& line : KeyList()) {
            QVERIFY2(all.contains(line.keys.toHtmlEscaped()), qPrintable(line.keys));
            QVERIFY2(all.contains(line.action.toHtmlEscaped()), qPrintable(line.action));
        }
        QCOMPARE(QApplication::activeModalWidget(), keys);
        QTest::keyClick(keys, Qt::Key_Escape);
        // Closed and released.
        QTRY_VERIFY(guard.isNull());
    }
    // The control bar's tooltips name their keys.
    QCOMPARE(win.Player()->Foot()->PlayButton()->toolTip(), QStringLiteral("Play/Pause (Space)"));
    QCOMPARE(win.Player()->Foot()->PlayButton()->accessibleName(), QStringLiteral("Play/Pause"));
    QVERIFY(win.Player()->Foot()->Gain()->MuteButton()->toolTip().endsWith(QStringLiteral("(Up / Down)")));
    QVERIFY(win.Player()->Foot()->Rate()->Slider()->toolTip().endsWith(QStringLiteral("([ / ])")));
    QVERIFY(win.Player()->Head()->FullButton()->toolTip().endsWith(QStringLiteral("(Enter)")));
    QCOMPARE(win.Player()->Foot()->NextButton()->toolTip(), QStringLiteral("Next (N)"));
    QCOMPARE(win.Player()->Foot()->PreviousButton()->toolTip(), QStringLiteral("Previous (P)"));
}

void TestWin::playerMouse() {
    Win win;
    WMain* player = win.Player();
    QWidget* logo = player->LogoPage();
    WSlider* volume = player->Foot()->Gain()->Slider();

    // The wheel, over a page of the player area (it reaches the area through its parent).
    QVERIFY(SendWheel(logo, 0));
    QCOMPARE(volume->value(), 49);
    QVERIFY(SendWheel(logo, 120));
    QCOMPARE(volume->value(), 50);
    QVERIFY(SendWheel(player, -120));
    QCOMPARE(volume->value(), 49);

    // Over a text page the wheel scrolls the page; at either end of it, or on a page
    // too short to scroll, the volume of the player behind stays as it is.
    for (const int paragraphs : {1, 80}) {
        QString article;
        for (int i = 0; i < paragraphs; ++i) article += QStringLiteral("<p>A paragraph of the page.</p>");
        player->ShowText(TextItem{QStringLiteral("Notes"), article});
        MText* page = player->TextPage();
        QVERIFY(page->isVisible());
        for (const int delta : {-120, -120, 120, 120, 120, -120}) {
            QVERIFY(SendWheel(page->viewport(), delta));
            QCOMPARE(volume->value(), 49);
            QCOMPARE(Config::Get().pgain, 49);
        }
        if (paragraphs > 1) {
            page->verticalScrollBar()->setValue(0);
            QVERIFY(SendWheel(page->viewport(), -120));
            QVERIFY(page->verticalScrollBar()->value() > 0);
        }
    }
    player->ShowLogo();
    QVERIFY(SendWheel(logo, 120));
    QCOMPARE(volume->value(), 50);
    QVERIFY(SendWheel(logo, -120));
    QCOMPARE(volume->value(), 49);

    // Hover counts as activity and goes on to the area.
    player->Activity(false);
    QCOMPARE(player->IdleTicks(), 1);
    QHoverEvent hover(QEvent::HoverMove, QPointF(10, 10), QPointF(9, 9));
    QApplication::sendEvent(player, &hover);
    QCOMPARE(player->IdleTicks(), 0);

    // A left drag moves the window by the pointer's way; the events are consumed.
    const QPoint start = win.pos();
    const QPoint at = logo->mapToGlobal(QPoint(100, 100));
    QVERIFY(SendMouse(logo, QEvent::MouseButtonPress, Qt::LeftButton, at));
    QVERIFY(win.Dragging());
    QVERIFY(SendMouse(logo, QEvent::MouseMove, Qt::NoButton, at + QPoint(30, 20), Qt::LeftButton));
    QCOMPARE(win.pos(), start + QPoint(30, 20));
    QVERIFY(SendMouse(logo, QEvent::MouseMove, Qt::NoButton, at + QPoint(40, 25), Qt::LeftButton));
    QCOMPARE(win.pos(), start + QPoint(40, 25));
    QVERIFY(SendMouse(logo, QEvent::MouseButtonRelease, Qt::LeftButton, at + QPoint(40, 25)));
    QVERIFY(!win.Dragging());
    QVERIFY(SendMouse(logo, QEvent::MouseMove, Qt::NoButton, at + QPoint(90, 90)));
    QCOMPARE(win.pos(), start + QPoint(40, 25));
    // Another button pressed ends a drag.
    QVERIFY(SendMouse(player, QEvent::MouseButtonPress, Qt::LeftButton, at));
    QVERIFY(win.Dragging());
    QVERIFY(SendMouse(player, QEvent::MouseButtonPress, Qt::RightButton, at, Qt::LeftButton));
    QVERIFY(!win.Dragging());
    QVERIFY(SendMouse(player, QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::LeftButton));
    QVERIFY(!win.isFullScreen());

    // A middle click toggles full screen, both ways.
    QTest::mouseClick(logo, Qt::MiddleButton);
    QTRY_VERIFY(win.isFullScreen());
    // In full screen a left press starts no drag: the window stays where it is.
    const QPoint full = win.pos();
    const QPoint there = player->mapToGlobal(QPoint(50, 50));
    QVERIFY(SendMouse(player, QEvent::MouseButtonPress, Qt::LeftButton, there));
    QVERIFY(!win.Dragging());
    QVERIFY(SendMouse(player, QEvent::MouseMove, Qt::NoButton, there + QPoint(60, 60), Qt::LeftButton));
    QCOMPARE(win.pos(), full);
    QVERIFY(SendMouse(player, QEvent::MouseButtonRelease, Qt::LeftButton, there + QPoint(60, 60)));
    QVERIFY(win.isFullScreen());
    QTest::mouseClick(player, Qt::MiddleButton);
    QTRY_VERIFY(!win.isFullScreen());

    // A mouse button released on the window itself, other than back and forward:
    // not handled.
    QVERIFY(!SendMouse(&win, QEvent::MouseButtonRelease, Qt::LeftButton, win.mapToGlobal(QPoint(5, 5))));
    QVERIFY(!SendMouse(&win, QEvent::MouseButtonRelease, Qt::MiddleButton, win.mapToGlobal(QPoint(5, 5))));
    QVERIFY(!win.isFullScreen());
}

void TestWin::windowButtons() {
    Win win;
    WMain* player = win.Player();
    WHead* head = player->Head();

    head->PinButton()->click();
    QVERIFY(win.Pinned());
    head->PinButton()->click();
    QVERIFY(!win.Pinned());

    head->FullButton()->click();
    QTRY_VERIFY(win.isFullScreen());
    QVERIFY(head->FullButton()->isHidden());
    QVERIFY(!head->NormButton()->isHidden());
    head->NormButton()->click();
    QTRY_VERIFY(!win.isFullScreen());
    QVERIFY(head->NormButton()->isHidden());
    head->MaxButton()->click();
    QTRY_VERIFY(win.isMaximized());
    QVERIFY(head->MaxButton()->isHidden());
    head->NormButton()->click();
    QTRY_VERIFY(!win.isMaximized());
    head->MinButton()->click();
    QTRY_VERIFY(win.isMinimized());
    win.showNormal();
    QTRY_VERIFY(!win.isMinimized());

    // The side panel: the control bar's button and the floating toggle both switch it.
    QVERIFY(!win.Side()->isHidden());
    player->Foot()->SideButton()->click();
    QVERIFY(win.Side()->isHidden());
    player->SideToggle()->click();
    QVERIFY(!win.Side()->isHidden());

    // The courses list's settings button: the main area goes back to its idle page.
    player->ShowError(14, 0, QString());
    QVERIFY(!player->LogoPage()->isVisible());
    win.Side()->CoursesPage()->SettingsButton()->click();
    QVERIFY(player->LogoPage()->isVisible());
    QVERIFY(!player->ErrorPage()->isVisible());
}

void TestWin::examRefusesClose() {
    Win win;
    QObject row;
    row.setProperty("active", true);
    win.SetExam(&row);
    QVERIFY(win.ExamActive());
    CloseDialogs();

    // The exit button and the system close both end in the close event.
    win.Player()->Head()->CloseButton()->click();
    QVERIFY(win.isVisible());
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    QCOMPARE(DialogText(dialog), QStringLiteral("<div>Exam Active.</div>"));
    QCOMPARE(DialogButtons(dialog), QStringList{QStringLiteral("Close")});
    QCOMPARE(dialog->parentWidget(), &win);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    QVERIFY(!VisibleDialog());
    QVERIFY(!win.close());
    QVERIFY(win.isVisible());
    QVERIFY(win.MediaDecoder()->isRunning());
    CloseDialogs();

    // An exam that is not running, or a row that is gone, keeps no one.
    row.setProperty("active", false);
    QVERIFY(!win.ExamActive());
    {
        QObject gone;
        gone.setProperty("active", true);
        win.SetExam(&gone);
        QVERIFY(win.ExamActive());
        CloseDialogs();
    }
    QVERIFY(!win.ExamActive());
    QVERIFY(!VisibleDialog());
}

void TestWin::playback() {
    Win win;
    WMain* player = win.Player();
    Decoder* decoder = win.MediaDecoder();
    Reports reports(decoder);
    QVERIFY(Start(win));
    // Started: the control bar with the item; the desktop sees it playing.
    QVERIFY(player->MediaActive());
    QCOMPARE(player->Foot()->TitleLabel()->text(), QStringLiteral("\u200FLesson one"));
    QCOMPARE(win.Session()->PlaybackStatus(), MediaSession::Status::Playing);
    QCOMPARE(win.Session()->Metadata().value("xesam:title").toString(), QStringLiteral("Lesson one"));

    // Space pauses and plays; the decoder's output follows.
    QVERIFY(SendKey(&win, Qt::Key_Space));
    QVERIFY(!win.Playing());
    QVERIFY(!decoder->Output().Playing());
    QCOMPARE(win.Session()->PlaybackStatus(), MediaSession::Status::Paused);
    QCOMPARE(Drawn(player->Foot()->PlayButton()->icon()), Drawn(QIcon(QStringLiteral(":/img/play.svg"))));
    // The time label shows the second reported last.
    Pass(300);
    QCOMPARE(player->Foot()->Time()->text(), TimeText(win.Position(), 40, false, TimeFormat(40)));
    QVERIFY(SendKey(&win, Qt::Key_Space));
    QVERIFY(win.Playing());
    QVERIFY(decoder->Output().Playing());
    QCOMPARE(Drawn(player->Foot()->PlayButton()->icon()), Drawn(QIcon(QStringLiteral(":/img/pause.svg"))));
    // A left double-click on the player area toggles as well.
    QTest::mouseDClick(player, Qt::LeftButton);
    QVERIFY(!win.Playing());
    QTest::mouseDClick(player->Head(), Qt::LeftButton);
    QVERIFY(win.Playing());

    // Seeks: ten seconds on from the last reported second with Right and the forward
    // button, ten back with Left and the back button.
    struct Step {
        const char* what;
        std::function<void()> act;
        int by;
    };
    const QPoint inside = win.mapToGlobal(QPoint(5, 5));
    const std::vector<Step> steps = {
        {"Right", [&] { SendKey(&win, Qt::Key_Right); }, 10},
        {"forward button", [&] { SendMouse(&win, QEvent::MouseButtonRelease, Qt::ForwardButton, inside); },
         10},
        {"Left", [&] { SendKey(&win, Qt::Key_Left); }, -10},
        {"back button", [&] { SendMouse(&win, QEvent::MouseButtonRelease, Qt::BackButton, inside); }, -10},
    };
    for (const Step& step : steps) {
        const int from = win.Position();
        const int index = reports.all.size();
        step.act();
        const int landed = reports.SeekedFrom(index);
        QVERIFY2(std::abs(landed - (from + step.by)) <= 1,
                 qPrintable(QString("%1 from %2: %3").arg(step.what).arg(from).arg(landed)));
        QTRY_COMPARE(win.Position() >= landed, true);
    }

    // While it plays, each second without input is an idle tick of the chrome.
    QTRY_VERIFY_WITH_TIMEOUT(player->IdleTicks() >= 1, 3000);
    QVERIFY(win.testAttribute(Qt::WA_Mapped));
    SendKey(&win, Qt::Key_A);
    QCOMPARE(player->IdleTicks(), 0);
    // Paused, the ticks stop.
    QVERIFY(!win.PlayPause(0));
    Pass(1300);
    QCOMPARE(player->IdleTicks(), 0);
}

void TestWin::pauseOnDeactivate_data() {
    QTest::addColumn<bool>("ppause");
    QTest::addColumn<bool>("pausedBefore");
    QTest::addColumn<bool>("whileAway");
    QTest::addColumn<bool>("afterReturn");
    QTest::newRow("ppause on") << true << false << false << true;
    QTest::newRow("ppause on, paused by the user before") << true << true << false << true;
    QTest::newRow("ppause off") << false << false << true << true;
    QTest::newRow("ppause off, paused before") << false << true << false << false;
}

void TestWin::pauseOnDeactivate() {
    QFETCH(bool, ppause);
    QFETCH(bool, pausedBefore);
    QFETCH(bool, whileAway);
    QFETCH(bool, afterReturn);
    Config::Get().ppause = ppause;
    Win win;
    win.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&win));
    QVERIFY(Start(win));
    if (pausedBefore) QVERIFY(!win.PlayPause(0));

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!win.isActiveWindow());
    QTRY_COMPARE(win.Playing(), whileAway);
    QCOMPARE(win.MediaDecoder()->Output().Playing(), whileAway);

    win.activateWindow();
    QTRY_VERIFY(win.isActiveWindow());
    QTRY_COMPARE(win.Playing(), afterReturn);
    QCOMPARE(win.MediaDecoder()->Output().Playing(), afterReturn);
}

// The saved volume (here the volume slider's first value, 50) reaches the decoder at
// start although the slider never moves: what the sound device plays is half the
// level of volume 100.
void TestWin::savedVolumeReachesDecoder() {
    Win win;
    QCOMPARE(win.Player()->Foot()->Gain()->Slider()->value(), 50);
    QVERIFY(Start(win));
    Pass(1200);
    const double half = SinkLevel(1000);
    win.Player()->Foot()->Gain()->Step(100, false);
    Pass(1200);
    const double full = SinkLevel(1000);
    QVERIFY2(half > 0 && full > 0, "the null sink's monitor could not be recorded");
    QVERIFY2(std::abs(half / full - 0.5) < 0.07, qPrintable(QString("%1 / %2").arg(half).arg(full)));
}

void TestWin::endOfMediaAndError() {
    Win win;
    WMain* player = win.Player();
    // The end of the media pauses and opens the side panel.
    QVERIFY(Start(win, V2));
    player->Foot()->SideButton()->click();
    QVERIFY(win.Side()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!win.Playing(), 5000);
    QVERIFY(!win.Side()->isHidden());
    QCOMPARE(win.Session()->PlaybackStatus(), MediaSession::Status::Paused);
    // Played again from the start.
    QVERIFY(SendKey(&win, Qt::Key_Space));
    QVERIFY(win.Playing());

    // A decoder error closes the item and shows the error page beside the open panel.
    player->Foot()->SideButton()->click();
    QVERIFY(win.Side()->isHidden());
    // What selecting another item does: the decoder stops, then opens it.
    win.MediaDecoder()->Stop(false);
    win.MediaDecoder()->Open(Item(BAD, 2));
    QTRY_VERIFY_WITH_TIMEOUT(player->ErrorPage()->isVisible(), 5000);
    QVERIFY(!player->ErrorPage()->Message().isEmpty());
    QVERIFY(!win.Side()->isHidden());
    QVERIFY(!player->MediaActive());
    QVERIFY(!win.Playing());
    QCOMPARE(win.Session()->PlaybackStatus(), MediaSession::Status::Stopped);
    QCOMPARE(win.Position(), 0);
}

// This test program run again as a child with `probe` set (its main() then runs
// that probe instead of the tests) and the environment changed by `env`. Its exit
// status and what it printed; -1 when it did not end by itself within `ms`.
static int RunProbe(const QString& probe, const QMap<QString, QString>& env, int ms, QString* out) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_WIN_PROBE"), probe);
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {});
    const bool ended = process.waitForFinished(ms);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    *out = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The sound server cannot be reached: the item's run ends with the audio output's
// error, which the window shows (with Retry) within a few seconds instead of the
// loading page spinning on.
void TestWin::noSoundServer() {
    QString out;
    const int status =
        RunProbe(QStringLiteral("nosound"),
                 {{QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + tmp.filePath("no-server")},
                  {QStringLiteral("QUORVEL_PROBE_MEDIA"), media}},
                 60000, &out);
    QVERIFY2(status == 0, qPrintable(out));
}

// A session bus that takes connections and never answers: the window comes up and
// its events run all the same (the media controls wait for the bus on a thread of
// their own).
void TestWin::busThatNeverAnswers() {
    const QString path = tmp.filePath(QStringLiteral("silent-bus"));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(silent >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(silent, 16) == 0); // connections wait in the backlog, unanswered
    QString out;
    // The bus library waits 25 s for an answer before it gives up; the window is up
    // in well under a second without one. The probe is given up to 23 s, short of the
    // bus library's wait, so that a slow start (a sanitizer build on a busy machine
    // takes seconds) still tells a window that waited for the bus from one that did not.
    const int status = RunProbe(
        QStringLiteral("silentbus"),
        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + path}}, 23000, &out);
    ::close(silent);
    QVERIFY2(status == 0, qPrintable(QStringLiteral("status %1: %2").arg(status).arg(out)));
}

void TestWin::closeStopsDecoderAndSaves_data() {
    QTest::addColumn<bool>("playing");
    QTest::newRow("an item playing") << true;
    QTest::newRow("nothing open") << false;
}

// Closing ends the decoder thread whatever is open, saves the speed and volume and
// quits the event loop.
void TestWin::closeStopsDecoderAndSaves() {
    QFETCH(bool, playing);
    Config::Get().pratea = true;
    Win win;
    if (playing) QVERIFY(Start(win));
    WFoot* foot = win.Player()->Foot();
    foot->Gain()->Step(73, false);
    foot->Rate()->Step(8, false);
    // Nothing is written before the window closes.
    QCOMPARE(StoredSetting("pgain"), QString());
    QCOMPARE(StoredSetting("prate"), QString());

    QTimer::singleShot(0, &win, [&] { win.Player()->Head()->CloseButton()->click(); });
    QTimer deadline; // never reached when closing ends the loop
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    deadline.start(10000);
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!win.isVisible());
    QVERIFY(win.MediaDecoder()->isFinished());
    QVERIFY(!win.Playing());
    QCOMPARE(StoredSetting("pgain"), QStringLiteral("73"));
    QCOMPARE(StoredSetting("prate"), QStringLiteral("8"));
}

// The window shows itself half way through its construction and lets events run:
// keys and buttons then find no controls yet and are not handled; a close that
// comes then is carried out once the event loop runs.
void TestWin::closeWhileBuilding() {
    bool early = false, keyHandled = true, buttonHandled = true;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* building = qobject_cast<Win*>(w); building && building->isVisible()) {
                early = !building->MediaDecoder(); // the decoder comes later
                keyHandled = SendKey(building, Qt::Key_BracketLeft);
                buttonHandled = SendMouse(building, QEvent::MouseButtonRelease, Qt::BackButton,
                                          building->mapToGlobal(QPoint(5, 5)));
                building->close();
            }
    });
    Win win;
    QVERIFY(early);
    QVERIFY(!keyHandled);
    QVERIFY(!buttonHandled);
    QCOMPARE(win.Player()->Foot()->Rate()->Slider()->value(), 5);
    QVERIFY(win.isVisible());
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    deadline.start(10000);
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!win.isVisible());
    QVERIFY(win.MediaDecoder()->isFinished());
}

// A course package folder dragged onto the window is taken and, dropped, enters
// the real library and shows in the courses list. Whatever names no package is
// not taken; dropped all the same, it is refused with its reason like a bad
// package, and the library stays as it was.
void TestWin::dropPackage_data() {
    QTest::addColumn<QStringList>("dropped"); // folders under the scratch folder, or addresses
    QTest::addColumn<bool>("taken");          // the drag is accepted
    QTest::addColumn<QString>("reason");      // why the drop is refused; empty: added
    QTest::newRow("a package folder") << QStringList{"good"} << true << "";
    QTest::newRow("its course.json") << QStringList{"good/course.json"} << true << "";
    QTest::newRow("a file") << QStringList{"good/notes.txt"} << false
                            << "%1/good/notes.txt is a file, not a course package folder";
    QTest::newRow("two folders") << QStringList{"good", "bad"} << false
                                 << "2 items were dropped; drop one course package folder at a time";
    // A folder without course.json is a folder of lectures to import: this one holds
    // none.
    QTest::newRow("a folder without course.json")
        << QStringList{"empty"} << true << "%1/empty holds no lesson, page or file to import";
    QTest::newRow("not a local folder") << QStringList{"https://127.0.9.1/good"} << false
                                        << "https://127.0.9.1/good is not a folder on this computer";
    QTest::newRow("nothing") << QStringList{} << false << "nothing that names a folder was dropped";
    QTest::newRow("a bad package") << QStringList{"bad"} << true
                                   << "course.json: course.cid is not 24 hexadecimal digits";
}

// The night hours chosen on the settings page reach the window's scheduler as they
// change, clamped the same way; the scheduler starts from the stored hours.
void TestWin::nightWindowReachesScheduler() {
    Config& config = Config::Get();
    config.dlfrom = 30; // out of range as stored: the last hour of the day
    config.dltill = 3;
    Win win;
    SDownloads* downloads = win.Downloads();
    SSettings* settings = win.Side()->SettingsPage();
    QVERIFY(downloads && settings);
    QCOMPARE(downloads->Window(), (NightWindow{23, 24}));
    QCOMPARE(settings->Night(), downloads->Window());
    const auto pick = [](QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        if (index >= 0) box->setCurrentIndex(index);
        return index >= 0;
    };
    QVERIFY(pick(settings->FromBox(), QStringLiteral("5")));
    QCOMPARE(downloads->Window(), (NightWindow{5, 24}));
    QVERIFY(pick(settings->TillBox(), QStringLiteral("7")));
    QCOMPARE(downloads->Window(), (NightWindow{5, 7}));
    QVERIFY(pick(settings->FromBox(), QStringLiteral("Off")));
    QVERIFY(downloads->Window().Off());
    QVERIFY(!downloads->InWindow());
}

void TestWin::dropPackage() {
    QFETCH(QStringList, dropped);
    QFETCH(bool, taken);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY(WritePackage(scratch.filePath("good"), "d400000000000000000000c1"));
    QVERIFY(WritePackage(scratch.filePath("bad"), "short"));
    QVERIFY(QDir().mkpath(scratch.filePath("empty")));
    reason.replace("%1", scratch.path());
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM courses")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM licenses")));
    const QString storage = tmp.filePath(QStringLiteral("data/courses"));
    QVERIFY(QDir(storage).removeRecursively());

    Win win;
    QVERIFY(win.acceptDrops());
    QList<QUrl> urls;
    for (const QString& d : dropped)
        urls << (d.startsWith("https:") ? QUrl(d) : QUrl::fromLocalFile(scratch.filePath(d)));
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(win.width() / 2, win.height() / 2);

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&win, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&win, &move);
    QCOMPARE(move.isAccepted(), taken);

    QSignalSpy added(win.Side()->CoursesPage(), &SCourses::CourseAdded);
    SCourses* list = win.Side()->CoursesPage();
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&win, &drop);
    if (!taken) {
        // A drag the window did not take delivers no drop: nothing happens.
        QVERIFY(!VisibleDialog());
        QCOMPARE(LibraryRows(), QStringList());
        // Should a drop come all the same, it is refused with its reason.
        QDropEvent stray(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject&>(win).event(&stray);
    }
    if (reason.isEmpty()) {
        QCOMPARE(added.count(), 1);
        QVERIFY(!VisibleDialog());
        QCOMPARE(StoredValue("SELECT COUNT(*) FROM courses").toInt(), 1);
        QCOMPARE(StoredValue("SELECT COUNT(*) FROM licenses").toInt(), 1);
        const QString folder = storage + "/d40000000000000000000001-d400000000000000000000c1";
        QCOMPARE(StoredValue("SELECT path FROM courses").toString(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        QTRY_COMPARE(list->Rows().size(), 1);
        QVERIFY(list->isVisible());
        QCOMPARE(list->Rows().at(0)->VisibleName(), QStringLiteral("Dropped Course"));
        return;
    }
    QCOMPARE(added.count(), 0);
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    QCOMPARE(QTextDocumentFragment::fromHtml(DialogText(dialog)).toPlainText(),
             QCoreApplication::translate("SCourses", "Add Course Failed %1.").arg(reason));
    QCOMPARE(LibraryRows(), QStringList());
    QVERIFY(!QFileInfo::exists(storage));
    Pass(50);
    QVERIFY(list->Rows().isEmpty());
}

// The probes that RunProbe starts. They end with _Exit: the toolkit's bus thread may
// still be waiting for a bus that never answers, and nothing needs saving.
static int Probe(const QString& kind, int argc, char** argv) {
    QApplication app(argc, argv);
    QuorvelInitResources();
    QTemporaryDir dir;
    if (!dir.isValid() || !OpenDatabase(dir.filePath(QStringLiteral("data")))) return 2;
    qApp->setStyleSheet(AppStyleSheet(Branding));
    auto win = std::make_unique<Win>();
    if (kind == QLatin1String("silentbus")) {
        // Up, and its events run, while the bus has not answered.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        Pass(300);
        std::printf("visible %d, events %d, bus name \"%s\"\n", win->isVisible(), ran,
                    qPrintable(win->Session()->ServiceName()));
        std::fflush(stdout);
        std::_Exit(win->isVisible() && ran && win->Session()->ServiceName().isEmpty() ? 0 : 1);
    }
    if (kind == QLatin1String("nosound")) {
        const QString folder = qEnvironmentVariable("QUORVEL_PROBE_MEDIA");
        win->MediaDecoder()->SetCourse(folder, QString(), {});
        win->MediaDecoder()->Open(winfixture::Item(folder, V2, 2));
        MError* error = win->Player()->ErrorPage();
        QElapsedTimer clock;
        clock.start();
        while (!error->isVisible() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::printf("error page %d after %lld ms: \"%s\", retry %d\n", error->isVisible(), clock.elapsed(),
                    qPrintable(error->Message()), !error->RetryButton()->isHidden());
        std::fflush(stdout);
        const QString expected = QCoreApplication::translate("MError", "App Aduio %1.");
        std::_Exit(error->isVisible() && error->Message().startsWith(expected.left(expected.indexOf('%'))) &&
                           !error->RetryButton()->isHidden() && !win->Player()->MediaActive()
                       ? 0
                       : 1);
    }
    return 3;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QUORVEL_WIN_PROBE"))
        std::_Exit(Probe(qEnvironmentVariable("QUORVEL_WIN_PROBE"), argc, argv));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_win.moc"
