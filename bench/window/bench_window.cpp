// The whole program's time from a click on a lesson row to its first frame on the
// screen: the real main window (offscreen), the real decoder on the sound server,
// a course in a scratch library.
//  1. a lesson whose file is already in the course folder: bound 200 ms;
//  2. a lesson streamed from the stand-in download hosts at 4 MB/s into an empty
//     course folder: bound pcache / bandwidth + 200 ms (the read-ahead it waits for).
// Each round closes and opens the course again; the click is a real mouse press and
// release on the row; "shown" is the first paint of the video surface after the
// first frame reached it. Prints every round, the medians and the bounds.
//   bench/window/run.sh BUILD_DIR [WORK_DIR]   (starts a null sink when none is reachable)
//   bench_window WORK_DIR [--rounds 5] [--rate 4000000]
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "engine/media/MediaFile.h"
#include "engine/playback/Decoder.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "window/Win.h"

#include <QApplication>
#include <QAudioDeviceInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The database rows hold these ids as 12 raw bytes, while the folders the download hosts serve are
// named by the hex text of the same bytes.
const QByteArray kLid = QByteArray::fromHex("be0c00000000000000000001");
const QByteArray kCid = QByteArray::fromHex("be0c00000000000000000002");
// Used twice: as a folder level under the hosts' root and as the "access" setting in the licence
// row. One constant keeps the two equal.
const char* const kAccess = "be0c";
const char* const kLocal = "be0c000000000000000000a1";    // in the course folder
const char* const kStreamed = "be0c000000000000000000a2"; // on the download hosts only

QString PackTool() {
    return QStringLiteral(QUORVEL_BINARY_DIR "/tools/pack/quorvel-pack");
}

// True only when the program started, ended by itself within 300 s and returned 0. Its error
// output goes straight to our own, so a failing tool explains itself; its standard output is kept
// and handed over only when `out` is given.
bool Run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out) *out = p.readAllStandardOutput();
    return true;
}

// A packed lesson of `seconds` at 1280x720, 25 fps, a key frame every second and a
// tone, made once and kept in the work folder. Returns its media size, or -1.
qint64 MakeLesson(const QString& dir, const char* hexId, int seconds) {
    const QString packed = dir + "/" + hexId + ".mova";
    // Only the name is checked, so a changed `seconds` or encoding argument takes effect once the
    // packed file has been deleted from the work folder.
    if (!QFile::exists(packed)) {
        const QString mp4 = dir + "/" + hexId + ".mp4";
        const QStringList encode{"-v",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 QString("testsrc2=size=1280x720:rate=25:duration=%1").arg(seconds),
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                                 "-map",
                                 "0:v",
                                 "-map",
                                 "1:a",
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "veryfast",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-g",
                                 "25",
                                 "-c:a",
                                 "aac",
                                 "-b:a",
                                 "128k",
                                 "-ac",
                                 "2",
                                 "-ar",
                                 "48000",
                                 "-shortest",
                                 "-f",
                                 "mp4",
                                 mp4};
        if (!Run("ffmpeg", encode)) return -1;
        if (!Run(PackTool(), {"make", mp4, packed, "--id", hexId})) return -1;
        QFile::remove(mp4);
    }
    QByteArray report;
    // Inspected on every run, also when the file was kept from an earlier one, so the size comes
    // from the file as it is now.
    if (!Run(PackTool(), {"inspect", packed, "--id", hexId}, &report)) return -1;
    // A report that is not JSON or has no header length ends up as -1 here, and so as the failure
    // value below. With a header of 4096 bytes, a file of 5004096 bytes gives a media size of
    // 5000000.
    const int header =
        QJsonDocument::fromJson(report).object().value("header").toObject().value("length").toInt(-1);
    return header > 0 ? QFileInfo(packed).size() - header : -1;
}

// The download server as a child process that lives as long as this object. Start must succeed
// before `port` means anything, and WriteCourse needs that port for the licence row.
struct Standin {
    QProcess process;
    int port = 0;
    bool Start(const QString& root, int rate) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("python3", {QStringLiteral(QUORVEL_SOURCE_DIR "/tools/standin/standin.py"), "serve",
                                  "--root", root, "--hosts", "0-1", "--rate", QString::number(rate),
                                  "--time-limit", "900", "--with-parent"});
        // The server reports its port as a JSON line on standard output, so waiting for that
        // output also waits until the port is known. A line that does not parse gives port 0,
        // which counts as a failed start.
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000)) return false;
        port = QJsonDocument::fromJson(process.readLine()).object().value("port").toInt();
        return port > 0;
    }
    // Asks the server to end, gives it 3 s, then kills it. The last wait collects the killed
    // process before QProcess itself is destroyed.
    ~Standin() {
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
};

// A loopback port where nothing listens: the window's service requests fail at once.
int ClosedPort() {
    // Port 0 lets the system choose a free port. The number is read while the socket is open; the
    // server's destructor then closes it on return.
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return server.serverPort();
}

// Writes one licence row and one course row holding both lessons. The query uses the default
// connection, so the database must already be open. The sizes are the media sizes from MakeLesson,
// without the header.
bool WriteCourse(const QString& folder, int port, qint64 localSize, qint64 streamedSize) {
    const auto lesson = [](const char* id, const char* name, qint64 size) {
        return QJsonObject{{"type", "vid"},
                           {"_id", id},
                           {"name", name},
                           {"stat", 1},
                           {"time", 30000},
                           {"cdn", QJsonArray{1, 0}},
                           {"size", QJsonArray{double(size), 0}}};
    };
    const QJsonArray content{lesson(kLocal, "Local lesson", localSize),
                             lesson(kStreamed, "Streamed lesson", streamedSize)};
    const QJsonObject settings{
        {"stem", "127.0."}, {"domain", QString(".1:%1/").arg(port)}, {"access", kAccess}, {"tag", "0b"}};
    QSqlQuery q;
    q.prepare("INSERT INTO licenses (lid, user, info) VALUES (?, ?, ?)");
    q.addBindValue(kLid);
    q.addBindValue(QByteArray("{}"));
    q.addBindValue(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
    if (!q.exec()) return false;
    q.prepare("INSERT INTO courses (lid, cid, data, info, path) VALUES (?, ?, ?, ?, ?)");
    q.addBindValue(kLid);
    q.addBindValue(kCid);
    q.addBindValue(QJsonDocument(content).toJson(QJsonDocument::Compact));
    q.addBindValue(QStringLiteral("{\"name\": \"Bench\"}"));
    q.addBindValue(folder);
    return q.exec();
}

// Times from the click on a row to the first frame handed to the video surface
// ("delivered") and to the surface's first paint after it ("shown"), in ms.
class Clock : public QObject {
public:
    // Only the first frame after a click counts: Click sets `delivered` back to -1 and later
    // frames find it filled. With `this` as the context the time is taken in this object's thread,
    // whichever thread emits the signal.
    Clock(Win& win) : win(win) {
        connect(win.MediaDecoder(), &Decoder::Paint, this, [this](AVFrame*) {
            if (delivered < 0 && clock.isValid()) delivered = clock.nsecsElapsed() / 1e6;
        });
    }
    // A filter runs before the surface handles the event, so `shown` is the moment the paint
    // begins. Paints that come before a frame was delivered are passed over, and false lets the
    // surface go on to handle every event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && delivered >= 0 && shown < 0) shown = clock.nsecsElapsed() / 1e6;
        return false;
    }
    // Plays one click and waits for its first frame. False means that there is no surface or that
    // nothing was shown within 20 s; on true both times are set.
    bool Click(WContent* row) {
        delivered = shown = -1;
        QWidget* surface = win.Player()->SurfaceWidget();
        if (!surface) return false;
        surface->installEventFilter(this);
        const QPoint at = row->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(row, &press);
        // Started between press and release. sendEvent returns only after the row has handled the
        // event, so all the work done inside the release handler is part of the measured time.
        clock.start();
        QApplication::sendEvent(row, &release);
        QElapsedTimer limit;
        limit.start();
        // Nothing else runs the event loop during the wait: frames queued for this thread and the
        // surface's paints arrive only through these calls. Each is limited to about 1 ms so that
        // the time limit is checked often.
        while (shown < 0 && limit.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        surface->removeEventFilter(this);
        return shown >= 0;
    }
    Win& win;
    QElapsedTimer clock;
    // In both times -1 means "not yet"; the filter and the frame handler rely on it to take only
    // the first event.
    double delivered = -1;
    double shown = -1;
};

// Takes a copy, so the caller's order stays. {180, 150, 170} gives 170, {150, 170, 180, 200} gives
// 175, and an empty list gives -1.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor loads the platform plugin. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelInitResources();
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window WORK_DIR [--rounds 5] [--rate 4000000]\n");
        return 2;
    }
    const QString work = QDir(args.takeFirst()).absolutePath();
    int rounds = 5;
    int rate = 4000000;
    // Options come in pairs. An unknown one is skipped with its value and a last one without a
    // value is ignored. Text that is no number reads as 0 and is raised to 1, which also keeps the
    // rate usable as a divisor below.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rounds") rounds = std::max(1, args[i + 1].toInt());
        if (args[i] == "--rate") rate = std::max(1, args[i + 1].toInt());
    }
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        std::fprintf(stderr, "no audio output device (run through bench/window/run.sh)\n");
        return 1;
    }
    app.setStyleSheet(AppStyleSheet(Branding));

    const QString media = work + "/media";
    const QString hosts = work + "/hosts";
    // The same three ids as in the rows WriteCourse inserts: licence, access, course.
    const QString served =
        hosts + QString("/%1/%2/%3").arg(QString(kLid.toHex()), kAccess, QString(kCid.toHex()));
    const QString course = work + "/course";
    // Each run starts with an empty library, course folder and served folder. The media folder
    // stays, since encoding the lessons is the slow part.
    QDir(work + "/db").removeRecursively();
    QDir(course).removeRecursively();
    QDir(served).removeRecursively();
    for (const QString& dir : {media, served, course})
        QDir().mkpath(dir);
    std::printf("making the lessons (once) ...\n");
    std::fflush(stdout);
    const qint64 localSize = MakeLesson(media, kLocal, 30);
    const qint64 streamedSize = MakeLesson(media, kStreamed, 30);
    if (localSize < 0 || streamedSize < 0) {
        std::fprintf(stderr, "could not make the lessons (ffmpeg, quorvel-pack)\n");
        return 1;
    }
    // QFile::copy does not overwrite, so it depends on the folders having been emptied above.
    QFile::copy(media + "/" + kLocal + ".mova", course + "/" + kLocal + ".mova");
    QFile::copy(media + "/" + kStreamed + ".mova", served + "/" + kStreamed + ".mova");

    // Declared before the window and therefore destroyed after it: the server is still there while
    // the window shuts down.
    Standin standin;
    if (!standin.Start(hosts, rate)) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    // The order matters: the server has to be running for its port to be known, and the database
    // open before the rows can be written.
    if (!OpenDatabase(work + "/db") || !WriteCourse(course, standin.port, localSize, streamedSize)) {
        std::fprintf(stderr, "could not write the library\n");
        return 1;
    }
    Config& config = Config::Get();
    // Loaded first, so that the values set below replace what Load read.
    config.Load();
    config.pcont = false; // every round from the start
    config.pratea = true;
    config.vgpu = false; // the raster surface: the offscreen platform has no OpenGL

    Win win(MakeServiceUrl(QString("127.0.0.1:%1").arg(ClosedPort()), BuildNumber, Branding.brand));
    win.resize(1280, 760);
    Clock clock(win);
    // One measured round. The course is closed before its file is touched; then any copy of the
    // lesson is removed, so a streamed lesson starts without a file, and only the local one is put
    // back.
    const auto play = [&](const char* id, double* delivered, double* shown) {
        win.CloseCourse(0, 0, QString());
        QFile::remove(course + "/" + MediaFileName(QByteArray::fromHex(id), false));
        // Compares pointers, not text: callers must pass kLocal itself, not an equal string.
        if (id == kLocal) QFile::copy(media + "/" + kLocal + ".mova", course + "/" + kLocal + ".mova");
        win.Course(kLid, kCid);
        // Handles events already queued by opening the course before the row is looked up, and
        // outside the timed part.
        QCoreApplication::processEvents();
        WContent* row = win.Side()->CoursePage()->FindRow(QByteArray::fromHex(id));
        if (!row || !clock.Click(row)) return false;
        *delivered = clock.delivered;
        *shown = clock.shown;
        return true;
    };

    double d = 0, s = 0;
    play(kLocal, &d, &s); // warm-up: first opening of the decoders and the sound server
    std::vector<double> localShown, localDelivered, streamShown, streamDelivered;
    // pcache is in MiB and the rate in bytes per second. With pcache 4 and a rate of 4000000 this
    // is 4194304 / 4000000 * 1000 + 200, about 1249 ms.
    const double bound = config.pcache * 1048576.0 / rate * 1000 + 200;
    std::printf("click to first frame, ms (delivered to the surface / shown):\n");
    for (int r = 0; r < rounds; ++r) {
        if (!play(kLocal, &d, &s)) {
            std::fprintf(stderr, "local lesson: no frame\n");
            return 1;
        }
        localDelivered.push_back(d);
        localShown.push_back(s);
        std::printf("  round %d  local    %7.1f / %7.1f\n", r + 1, d, s);
        if (!play(kStreamed, &d, &s)) {
            std::fprintf(stderr, "streamed lesson: no frame\n");
            return 1;
        }
        streamDelivered.push_back(d);
        streamShown.push_back(s);
        std::printf("  round %d  streamed %7.1f / %7.1f\n", r + 1, d, s);
        std::fflush(stdout);
    }
    win.CloseCourse(0, 0, QString());
    const double local = Median(localShown);
    const double streamed = Median(streamShown);
    std::printf("local lesson:    median %.1f ms shown (%.1f delivered); bound 200 ms: %s\n", local,
                Median(localDelivered), local < 200 ? "met" : "NOT met");
    std::printf("streamed lesson: median %.1f ms shown (%.1f delivered) at %.1f MB/s, pcache %d MiB; "
                "bound %.0f ms: %s\n",
                streamed, Median(streamDelivered), rate / 1e6, config.pcache, bound,
                streamed <= bound ? "met" : "NOT met");
    std::printf("streamed lesson sizes: %.1f MB media, read-ahead alone %.0f ms at this rate\n",
                streamedSize / 1e6, config.pcache * 1048576.0 / rate * 1000);
    // The medians of the shown times decide, not the delivered ones. Exit codes: 0 both bounds
    // met, 3 one missed, 1 a failed setup or a round without a frame, 2 wrong usage.
    return local < 200 && streamed <= bound ? 0 : 3;
}
