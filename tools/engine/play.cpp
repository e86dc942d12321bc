// quorvel-engine play: runs the real decoder, filter graphs and audio output on the
// default audio device and prints each signal as a JSON line, then a summary.
//   quorvel-engine play --folder DIR --id HEX24 --size BYTES [--low] [--mask M --prefix P [--stem S]]
//                       [--overlay FILE] [--position SEC] [--rate R] [--volume V] [--surface WxH]
//                       [--gpu] [--seek SEC:MODE@AT_SEC ...] [--seconds T] [--window]
// Without --window pictures are counted and freed; with it they are drawn on the
// raster surface (or the OpenGL surface with --gpu) in a window of the surface size.
// Seeks and the stop (--seconds) are asked for at their times on the run's clock, each
// printed with the millisecond it was asked at (seek_asked, stop_asked).
// The summary gives the CPU time of the whole process (cpu_s), of the process since
// the run began, start-up and codec warm-up left out (run_cpu_s), of the decoder
// thread over the same span (decoder_cpu_s), and how often the audio output asked the
// device for room (room_checks).
#include "app/Config.h"
#include "engine/playback/Decoder.h"
#include "engine/stream/Downloader.h"
#include "engine/surfaces/MVideo.h"

#include <QApplication>

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

namespace {
void Print(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "quorvel-engine play: %s\n"
                 "usage: quorvel-engine play --folder DIR --id HEX24 --size BYTES [--low]\n"
                 "         [--mask M --prefix P [--stem S]] [--overlay FILE] [--position SEC] [--rate R]\n"
                 "         [--volume V] [--surface WxH] [--gpu] [--seek SEC:MODE@AT_SEC ...] [--seconds T]\n"
                 "         [--window]\n",
                 why);
    return 2;
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU clocks sampled on the decoder thread when its run begins, read at the end.
struct RunClocks {
    std::mutex lock;
    bool started = false;
    clockid_t decoder{};
    double process0 = 0, decoder0 = 0;

    void Begin() {
        std::lock_guard<std::mutex> g(lock);
        if (started || pthread_getcpuclockid(pthread_self(), &decoder) != 0) return;
        started = true;
        process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        decoder0 = CpuSeconds(decoder);
    }
    // Seconds since Begin of the process and of the decoder thread (which must still
    // exist); -1 when no run began.
    std::pair<double, double> Since() {
        std::lock_guard<std::mutex> g(lock);
        if (!started) return {-1, -1};
        return {CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0, CpuSeconds(decoder) - decoder0};
    }
};

struct SeekPlan {
    int second = 0;
    int mode = 0;
    double at = 0;
};
} // namespace

int PlayMain(int argc, char** argv) {
    // options after "play"
    QString folder, hexId, prefix, stem, overlayFile;
    qint64 size = -1;
    int mask = 1, position = -1, surfaceW = 0, surfaceH = 0;
    double rate = 1.0, volume = -1, seconds = 0;
    bool low = false, gpu = false, window = false;
    std::vector<SeekPlan> seeks;
    for (int i = 2; i < argc; ++i) {
        const QString k = QString::fromLocal8Bit(argv[i]);
        auto value = [&](QString& out) {
            if (i + 1 >= argc) return false;
            out = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        QString v;
        bool ok = true;
        if (k == "--low")
            low = true;
        else if (k == "--gpu")
            gpu = true;
        else if (k == "--window")
            window = true;
        else if (!value(v))
            return Usage("an option lacks its value");
        else if (k == "--folder")
            folder = v;
        else if (k == "--id")
            hexId = v;
        else if (k == "--size")
            size = v.toLongLong(&ok);
        else if (k == "--mask")
            mask = v.toInt(&ok);
        else if (k == "--prefix")
            prefix = v;
        else if (k == "--stem")
            stem = v;
        else if (k == "--overlay")
            overlayFile = v;
        else if (k == "--position")
            position = v.toInt(&ok);
        else if (k == "--rate")
            rate = v.toDouble(&ok);
        else if (k == "--volume")
            volume = v.toDouble(&ok);
        else if (k == "--seconds")
            seconds = v.toDouble(&ok);
        else if (k == "--surface") {
            const QStringList wh = v.split('x');
            ok = wh.size() == 2;
            if (ok) {
                bool a = false, b = false;
                surfaceW = wh[0].toInt(&a);
                surfaceH = wh[1].toInt(&b);
                ok = a && b && surfaceW > 0 && surfaceH > 0;
            }
        } else if (k == "--seek") {
            // SEC:MODE@AT_SEC
            const QStringList at = v.split('@');
            const QStringList sm = at.value(0).split(':');
            bool a = false, b = false, c = false;
            SeekPlan s{sm.value(0).toInt(&a), sm.value(1).toInt(&b), at.value(1).toDouble(&c)};
            ok = at.size() == 2 && sm.size() == 2 && a && b && c &&
                 (s.mode == 0 || s.mode == 1 || s.mode == 16);
            seeks.push_back(s);
        } else
            return Usage(qPrintable("unknown option " + k));
        if (!ok) return Usage(qPrintable("bad value for " + k));
    }
    const QByteArray id = QByteArray::fromHex(hexId.toLatin1());
    // A media size of 0 is an item whose file is its header alone.
    if (folder.isEmpty() || id.size() != 12 || size < 0)
        return Usage("--folder, --id (24 hex digits) and --size are required");
    if (rate < 0.5 || rate > 4.0) return Usage("--rate takes 0.5 to 4");

    std::unique_ptr<QCoreApplication> app;
    // The raster surface needs no OpenGL: without this the window system's OpenGL
    // integration picks a GL visual for the window and loads the whole software GL
    // driver (some 45 MB resident) that nothing draws with.
    if (window && !gpu) QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-engine"));

    Config& cfg = Config::Get();
    cfg.vgpu = gpu;
    cfg.vlow = low;
    // A resume position goes through the same stored row the player reads.
    if (position >= 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER)")) ||
            !q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)")))
            return Usage("cannot hold the resume position");
        q.addBindValue(id);
        q.addBindValue(position);
        q.exec();
        cfg.pcont = true;
    }
    QByteArray overlay;
    if (!overlayFile.isEmpty()) {
        QFile f(overlayFile);
        if (!f.open(QIODevice::ReadOnly)) return Usage("cannot read the overlay file");
        overlay = f.readAll();
    }

    MediaItem item;
    item.id = id;
    item.size[0] = item.size[1] = size;
    item.cdn[0] = item.cdn[1] = mask;

    Decoder decoder;
    if (!stem.isEmpty()) decoder.Source().SetStem(stem);
    if (decoder.SetCourse(folder, prefix, overlay) < 0) Print({{"overlay", "image not decoded"}});

    std::unique_ptr<QWidget> frameWindow;
    MVideo* surface = nullptr;
    if (window) {
        const QSize s(surfaceW > 0 ? surfaceW : 1280, surfaceH > 0 ? surfaceH : 720);
        frameWindow = std::make_unique<QWidget>();
        frameWindow->resize(s);
        if (gpu) {
            auto* g = new MVideoG(frameWindow.get());
            surface = g;
        } else {
            auto* c = new MVideoC(frameWindow.get());
            surface = c;
        }
        surface->Place(QPoint(0, 0), s);
        frameWindow->show();
        // The player opens items in a window that is already up: the time to the first
        // picture is measured from there, not from the start of the process.
        QElapsedTimer up;
        up.start();
        while (!(frameWindow->windowHandle() && frameWindow->windowHandle()->isExposed()) &&
               up.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

    QElapsedTimer clock;
    qint64 firstPaint = -1;
    int64_t shown = 0;
    std::vector<qint64> seekAsked, seekLatency;
    bool seekWaiting = false;

    RunClocks clocks;
    QObject::connect(
        &decoder, &Decoder::Playing, &decoder,
        [&](int second) {
            if (second == -1) clocks.Begin(); // the first thing a run does, on the decoder thread
        },
        Qt::DirectConnection);
    QObject::connect(&decoder, &Decoder::Started, app.get(), [&](const MediaItem&, int w, int h) {
        Print({{"started", true}, {"width", w}, {"height", h}, {"ms", double(clock.elapsed())}});
        if (surface) surface->Open(w, h);
    });
    bool ending = false;
    auto finish = [&] {
        if (ending) return;
        ending = true;
        decoder.Stop(false);
        QTimer* poll = new QTimer(app.get());
        QObject::connect(poll, &QTimer::timeout, app.get(), [&, poll] {
            if (decoder.Pending() == 0) {
                poll->stop();
                app->quit();
            }
        });
        poll->start(20);
    };
    QObject::connect(&decoder, &Decoder::Playing, app.get(), [&](int second, bool seeked) {
        Print({{"playing", second}, {"seeked", seeked}});
        if (second == -2 && seconds <= 0) finish(); // to the end of the media
    });
    QObject::connect(&decoder, &Decoder::Downloading, app.get(), [](int t) { Print({{"downloading", t}}); });
    QObject::connect(&decoder, &Decoder::Loading, app.get(), [](double f, const QString& text) {
        Print({{"loading", f}, {"text", text}});
    });
    QObject::connect(&decoder, &Decoder::Error, app.get(), [&](int code, int detail, const QString& text) {
        Print({{"error", code}, {"detail", detail}, {"text", text}});
        finish();
    });
    QObject::connect(&decoder, &Decoder::Paint, app.get(), [&](AVFrame* f) {
        const qint64 now = clock.elapsed();
        if (firstPaint < 0) firstPaint = now;
        if (seekWaiting && !seekAsked.empty()) {
            seekLatency.push_back(now - seekAsked.back());
            seekWaiting = false;
        }
        ++shown;
        Print({{"paint", double(f->pts)},
               {"width", f->width},
               {"height", f->height},
               {"format", QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(f->format)))}});
        if (surface)
            surface->Paint(f);
        else
            av_frame_free(&f);
    });

    if (surfaceW > 0) decoder.Resize(surfaceW, surfaceH);
    if (rate != 1.0) decoder.SetRate(rate);
    if (volume >= 0) decoder.SetGain(volume / 100.0);
    clock.start();
    decoder.Open(item);
    // Seeks and the stop are due at their times on the run's clock, to the millisecond:
    // a coarse timer (the toolkit's default from 2 s on) may fire up to 5 % early or late.
    const auto at = [&](double second, std::function<void()> what) {
        const qint64 due = qRound64(second * 1000);
        QTimer::singleShot(std::max<qint64>(0, due - clock.elapsed()), Qt::PreciseTimer, app.get(), what);
    };
    for (const SeekPlan& s : seeks)
        at(s.at, [&, s] {
            const qint64 now = clock.elapsed();
            Print({{"seek_asked", s.second}, {"mode", s.mode}, {"ms", double(now)}});
            seekAsked.push_back(now);
            seekWaiting = true;
            decoder.Seek(s.second, s.mode);
        });
    if (seconds > 0)
        at(seconds, [&] {
            Print({{"stop_asked", true}, {"ms", double(clock.elapsed())}});
            finish();
        });
    app->exec();

    const auto [runCpu, decoderCpu] = clocks.Since();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    QJsonArray latencies;
    for (qint64 l : seekLatency)
        latencies.append(double(l));
    Print({{"summary", true},
           {"decoded", double(decoder.FramesDecoded())},
           {"shown", double(shown)},
           {"dropped", double(decoder.FramesDropped())},
           {"first_frame_ms", double(firstPaint)},
           {"seek_ms", latencies},
           {"cpu_s",
            ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6},
           {"run_cpu_s", runCpu},
           {"decoder_cpu_s", decoderCpu},
           {"peak_rss_mb", ru.ru_maxrss / 1024.0},
           {"room_checks", double(decoder.Output().RoomChecks())},
           {"wall_s", clock.elapsed() / 1000.0}});
    if (surface) frameWindow.reset();
    return 0;
}
