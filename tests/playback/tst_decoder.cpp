// The decoder end to end on real packed media, the real audio output (PulseAudio
// null sink) as the clock: opening, signals, frames, seeking, speed, end of media,
// resume, stopping while waiting for data, damaged files, clip packets.
#include "app/Config.h"
#include "engine/media/Mova.h"
#include "engine/playback/Clip.h"
#include "engine/playback/Decoder.h"
#include "engine/stream/Downloader.h"
#include "tests/playback/PackedMedia.h"
#include "tests/playback/SinkLevel.h"
#include "tests/stream/Standin.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <time.h>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace {
struct Event {
    QString kind; // started, playing, paint, error, loading, downloading
    qint64 at = 0;
    int a = 0, b = 0, c = 0;
    int64_t pts = 0;
    bool seeked = false;
    QByteArray digest = {}; // of a picture: MD5 of its planes without line padding, in hex
};

// The MD5 of a picture's planes packed without padding (as ffmpeg's framemd5 hashes
// raw video), in hex.
QByteArray PictureDigest(const AVFrame* f) {
    const auto format = AVPixelFormat(f->format);
    const int size = av_image_get_buffer_size(format, f->width, f->height, 1);
    if (size <= 0) return {};
    QByteArray packed(size, 0);
    if (av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(packed.data()), size, f->data, f->linesize, format,
                                f->width, f->height, 1) < 0)
        return {};
    return QCryptographicHash::hash(packed, QCryptographicHash::Md5).toHex();
}

// Records every signal of a decoder with the time it arrived; frees painted frames.
// The signals are taken on the emitting threads (direct connections) and the list is
// guarded by a standard mutex, so that thread checkers see every hand-over.
class Recorder : public QObject {
public:
    explicit Recorder(Decoder& d) : decoder(d) {
        clock.start();
        const auto direct = Qt::DirectConnection;
        connect(
            &d, &Decoder::Started, this,
            [this](const MediaItem&, int w, int h) {
                Add({"started", 0, w, h});
            },
            direct);
        connect(
            &d, &Decoder::Playing, this,
            [this](int s, bool seeked) {
                // Every run begins with -1 on the decoder thread: its CPU clock is taken there.
                if (s == -1) TakeThreadClock();
                Event e{"playing", 0, s};
                e.seeked = seeked;
                Add(e);
            },
            direct);
        connect(
            &d, &Decoder::Paint, this,
            [this](AVFrame* f) {
                Event e{"paint", 0, f->width, f->height, f->format};
                e.pts = f->pts;
                e.digest = PictureDigest(f);
                if (look) look(f);
                Add(e);
                av_frame_free(&f);
            },
            direct);
        connect(
            &d, &Decoder::Error, this,
            [this](int code, int detail, const QString&) {
                Add({"error", 0, code, detail});
            },
            direct);
        connect(
            &d, &Decoder::Downloading, this,
            [this](int t) {
                Add({"downloading", 0, t});
            },
            direct);
        connect(
            &d, &Decoder::Loading, this,
            [this](double f, const QString&) {
                Add({"loading", 0, int(f * 100)});
            },
            direct);
    }
    // Called with every picture before it is freed (on the output thread); set before
    // the decoder opens anything.
    std::function<void(const AVFrame*)> look;

    void Add(Event e) {
        std::lock_guard<std::mutex> g(lock);
        e.at = clock.elapsed();
        events.push_back(e);
    }
    // A deep copy taken under the lock (no storage shared with the recording threads).
    QList<Event> All() const {
        std::lock_guard<std::mutex> g(lock);
        return QList<Event>(events.begin(), events.end());
    }
    int Size() const { return All().size(); }
    QList<Event> Of(const QString& kind, int from = 0) const {
        const QList<Event> all = All();
        QList<Event> r;
        for (int i = from; i < all.size(); ++i)
            if (all[i].kind == kind) r << all[i];
        return r;
    }
    int Count(const QString& kind) const { return Of(kind).size(); }
    // Waits (spinning the event loop) until `done` or the time is up.
    bool Wait(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }
    // Stops the decoder and waits until every run has ended.
    bool StopDecoder(int ms = 3000) {
        decoder.Stop(false);
        return Wait([&] { return decoder.Pending() == 0; }, ms);
    }
    // Seconds of CPU time the decoder thread has used, or -1 before its first run.
    double DecoderCpu() const {
        clockid_t c;
        {
            std::lock_guard<std::mutex> g(lock);
            if (!threadClock) return -1;
            c = *threadClock;
        }
        timespec t{};
        if (clock_gettime(c, &t) != 0) return -1;
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    // CPU time of the decoder thread over the next `ms` of wall time.
    double DecoderCpuOver(int ms) {
        const double before = DecoderCpu();
        Wait([] { return false; }, ms);
        return DecoderCpu() - before;
    }
    int Ends() const {
        int n = 0;
        for (const Event& e : Of("playing"))
            n += e.a == -2;
        return n;
    }
    int LastSecond() const {
        const auto p = Of("playing");
        return p.isEmpty() ? -100 : p.last().a;
    }
    // One past the index of the nth end-of-media signal (the first by default), or 0
    // before it. The rewind that follows the end reports second 0 at once, so the last
    // second alone can miss it.
    int EndedAt(int nth = 1) const {
        const auto all = All();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].kind == "playing" && all[i].a == -2 && --nth == 0) return i + 1;
        return 0;
    }

private:
    void TakeThreadClock() {
        clockid_t c;
        if (pthread_getcpuclockid(pthread_self(), &c) != 0) return;
        std::lock_guard<std::mutex> g(lock);
        threadClock = c;
    }

    Decoder& decoder;
    QElapsedTimer clock;
    mutable std::mutex lock;
    std::vector<Event> events;
    std::optional<clockid_t> threadClock; // the decoder thread lives as long as the decoder
};

QByteArray Id(const char* hex) {
    return QByteArray::fromHex(hex);
}
} // namespace

class TestDecoder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void clipFrames_data();
    void clipFrames();
    void clipResampled();
    void playsSoftwareSurface();
    void playsGpuFrames();
    void picturesAsFfmpegMakesThem_data();
    void picturesAsFfmpegMakesThem();
    void watermarkShown();
    void audioOnly();
    void seekModes_data();
    void seekModes();
    void seekBeyondAvailableIgnored();
    void speed();
    void volume();
    void endOfMedia_data();
    void endOfMedia();
    void heldStartWakes();
    void undecodablePayloads_data();
    void undecodablePayloads();
    void resume_data();
    void resume();
    void stopWhileWaiting_data();
    void stopWhileWaiting();
    void damagedThenNext_data();
    void damagedThenNext();
    void damagedPayloadPlays();
    void stopBeforeTheRunStarts();
    void stopAtAnyMoment();
    void clipPackets();
    void streamsWhileDownloading();

private:
    bool Make(const QStringList& ffmpegArgs, const QString& mp4, const QString& hexId,
              const QStringList& pack = {});
    MediaItem Item(const char* hexId);
    QTemporaryDir tmp;
    QString dir;
};

bool TestDecoder::Make(const QStringList& ffmpegArgs, const QString& mp4, const QString& hexId,
                       const QStringList& pack) {
    return packed::Make(dir, ffmpegArgs, mp4, hexId, pack);
}

MediaItem TestDecoder::Item(const char* hexId) {
    MediaItem m;
    m.id = Id(hexId);
    m.size[0] = QFileInfo(dir + "/" + hexId + ".mova").size() - 184;
    m.cdn[0] = 1;
    return m;
}

namespace {
const char* const V40 = "5eed000000000000000000a1";  // 40 s, 320x240, 25 fps, a seek point every second
const char* const V4 = "5eed000000000000000000a2";   // 4 s
const char* const A40 = "5eed000000000000000000a3";  // 40 s audio only
const char* const CLIP = "5eed000000000000000000a4"; // 6 s, every 4th audio packet a clip packet
const char* const BAD = "5eed000000000000000000a5";  // wrong digest
const char* const CUT = "5eed000000000000000000a6";  // container table cut short
const char* const PART = "5eed000000000000000000a7"; // partial file

const char* const A3 = "5eed000000000000000000ab"; // 3 s audio only
const char* const V2 = "5eed000000000000000000ac"; // 2 s

QStringList Av(int seconds, const QString& size = "320x240") {
    return packed::AvSource(seconds, size);
}
} // namespace

void TestDecoder::initTestCase() {
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
    QVERIFY(tmp.isValid());
    dir = tmp.path();
    QVERIFY(Make(Av(40), "v40.mp4", V40));
    QVERIFY(Make(Av(4), "v4.mp4", V4));
    QVERIFY(Make(Av(2), "v2.mp4", V2));
    QVERIFY(Make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=40", "-c:a", "aac",
                  "-ac", "2", "-f", "mp4"},
                 "a40.m4a", A40));
    QVERIFY(Make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "aac",
                  "-ac", "2", "-f", "mp4"},
                 "a3.m4a", A3));
    QVERIFY(Make(Av(6), "clip.mp4", CLIP,
                 {"--clip-every", "4", "--clip-form", "zero", "--clip-h", "1", "--clip-b", "2"}));
    // a wrong digest: one byte of the header changed
    QFile::copy(dir + "/" + V4 + ".mova", dir + "/" + BAD + ".mova");
    {
        QFile f(dir + "/" + BAD + ".mova");
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        all[13] = char(0xA5); // keeps the identifier of BAD
        all[12] = char(all[12] ^ 0x01);
        f.seek(0);
        f.write(all);
    }
    // a container whose packet table ends early: a complete file of 3000 bytes
    QVERIFY(Make(Av(4), "cut.mp4", CUT));
    QVERIFY(QFile::resize(dir + "/" + CUT + ".mova", 3000));
    QVERIFY(Make(Av(4), "part.mp4", PART));
    QVERIFY(QFile::resize(dir + "/" + PART + ".mova", 20000));
}

void TestDecoder::cleanup() {
    Config& c = Config::Get();
    c.vgpu = false;
    c.aamp = 0;
    c.pcont = true;
}

void TestDecoder::clipFrames_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::newRow("fltp stereo") << int(AV_SAMPLE_FMT_FLTP) << 2;
    QTest::newRow("fltp 5.1") << int(AV_SAMPLE_FMT_FLTP) << 6;
    QTest::newRow("flt stereo") << int(AV_SAMPLE_FMT_FLT) << 2;
    QTest::newRow("s16 stereo") << int(AV_SAMPLE_FMT_S16) << 2;
    QTest::newRow("s16p mono") << int(AV_SAMPLE_FMT_S16P) << 1;
}

void TestDecoder::clipFrames() {
    QFETCH(int, format);
    QFETCH(int, channels);
    std::vector<float> window(kClipWindow);
    for (int i = 0; i < kClipWindow; ++i)
        window[size_t(i)] = 0.5f * std::sin(i * 0.05f);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    ff::SwrPtr convert;
    ff::Frame f = MakeClipFrame(window.data(), AVSampleFormat(format), 48000, layout, convert);
    QCOMPARE(f->nb_samples, kClipWindow);
    QCOMPARE(f->format, format);
    QCOMPARE(f->sample_rate, 48000);
    QCOMPARE(f->ch_layout.nb_channels, channels);
    // every channel carries the window
    for (int c = 0; c < channels; ++c)
        for (int i : {0, 100, 511, 1023}) {
            double v = 0;
            switch (format) {
            case AV_SAMPLE_FMT_FLTP:
                v = reinterpret_cast<const float*>(f->extended_data[c])[i];
                break;
            case AV_SAMPLE_FMT_FLT:
                v = reinterpret_cast<const float*>(f->data[0])[i * channels + c];
                break;
            case AV_SAMPLE_FMT_S16:
                v = reinterpret_cast<const int16_t*>(f->data[0])[i * channels + c] / 32768.0;
                break;
            case AV_SAMPLE_FMT_S16P:
                v = reinterpret_cast<const int16_t*>(f->extended_data[c])[i] / 32768.0;
                break;
            }
            QVERIFY2(std::abs(v - window[size_t(i)]) < 0.001,
                     qPrintable(QString("%1 %2 %3").arg(c).arg(i).arg(v)));
        }
}

void TestDecoder::clipResampled() {
    QFile pcm(QUORVEL_SOURCE_DIR "/resources/file/aud.pcm");
    QVERIFY(pcm.open(QIODevice::ReadOnly));
    const QByteArray clip = pcm.readAll();
    QCOMPARE(clip.size(), 80000);
    const std::vector<float> at48 = ResampleClip(clip, 48000);
    QCOMPARE(at48.size(), size_t(6 * 48000));
    // 8 kHz to 48 kHz: sample 6 i follows clip sample i (band-limited, so roughly)
    const auto* s = reinterpret_cast<const int16_t*>(clip.constData());
    double err = 0, ref = 0;
    for (int i = 1000; i < 39000; ++i) {
        err += std::pow(at48[size_t(6 * i)] - s[i] / 32768.0, 2);
        ref += std::pow(s[i] / 32768.0, 2);
    }
    QVERIFY2(err < 0.05 * ref + 1e-9, qPrintable(QString("%1 %2").arg(err).arg(ref)));
    for (size_t i = 5 * 48000 + 200; i < at48.size(); ++i)
        QVERIFY(std::abs(at48[i]) < 1e-6);
    // the clip-packet window of h = 1, b = 2 at 48 kHz starts 24,000 + 2,048 samples in
    QCOMPARE(ClipWindowStart({1, 2}, 48000, int64_t(at48.size())), int64_t(26048));
}

void TestDecoder::playsSoftwareSurface() {
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V40));
    QVERIFY(r.Wait([&] { return r.Count("started") == 1; }, 5000));
    QCOMPARE(r.Of("started")[0].a, 320);
    QCOMPARE(r.Of("started")[0].b, 240);
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 3; }, 6000));
    QVERIFY(r.StopDecoder());
    const auto playing = r.Of("playing");
    QCOMPARE(playing[0].a, -1);
    for (int i = 1; i < playing.size(); ++i)
        QCOMPARE(playing[i].a, i - 1); // 0, 1, 2 ... rising one by one
    const auto paints = r.Of("paint");
    QVERIFY2(paints.size() >= 40, qPrintable(QString::number(paints.size())));
    for (const Event& e : paints) {
        QCOMPARE(e.c, int(AV_PIX_FMT_RGB32));
        QCOMPARE(QSize(e.a, e.b), QSize(160, 120));
    }
    QCOMPARE(r.Count("error"), 0);
    // at 1x every picture is shown, the start included (times follow the audio packets:
    // 21 or 43 ms apart)
    QCOMPARE(d.FramesDropped(), int64_t(0));
    for (int i = 1; i < paints.size(); ++i)
        QVERIFY2(paints[i].pts - paints[i - 1].pts <= 42642, qPrintable(QString::number(i)));
}

void TestDecoder::playsGpuFrames() {
    Config::Get().vgpu = true;
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V40));
    QVERIFY(r.Wait([&] { return r.Count("paint") >= 10; }, 6000));
    QVERIFY(r.StopDecoder());
    for (const Event& e : r.Of("paint")) {
        QCOMPARE(e.c, int(AV_PIX_FMT_YUV420P));
        QCOMPARE(QSize(e.a, e.b), QSize(320, 240));
    }
}

void TestDecoder::picturesAsFfmpegMakesThem_data() {
    QTest::addColumn<bool>("gpu");
    QTest::newRow("raster surface: scaled RGB") << false;
    QTest::newRow("GPU surface: decoded YUV") << true;
}

void TestDecoder::picturesAsFfmpegMakesThem() {
    // Every picture of a whole item, played at 1x, is the one ffmpeg's own command line
    // makes of the source file with the same filters: its demuxer, decoder and graph,
    // none of ours. Any change to decoding, filtering or what is handed to the surfaces
    // that alters a single byte of a picture shows here.
    QFETCH(bool, gpu);
    Config::Get().vgpu = gpu;
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return r.Ends() >= 1; }, 15000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 0);
    QCOMPARE(d.FramesDropped(), int64_t(0));
    QList<QByteArray> ours;
    const QList<Event> all = r.All();
    for (int i = 0; i < r.EndedAt(); ++i)
        if (all[i].kind == "paint") ours << all[i].digest;

    const QString chain = gpu ? QStringLiteral("format=yuv420p")
                              : "scale=" + ScaleArgs(160, 120, Config::Get().vquality) + ",format=bgra";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-threads", "1", "-i", dir + "/v4.mp4", "-an", "-vf", chain,
                            "-fps_mode", "passthrough", "-f", "framemd5", "-"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QList<QByteArray> theirs;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#')) theirs << line.split(',').last().trimmed();
    QCOMPARE(theirs.size(), 100); // 4 s at 25 pictures a second
    QCOMPARE(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i)
        QVERIFY2(ours[i] == theirs[i], qPrintable(QString("picture %1 differs").arg(i)));
}

void TestDecoder::watermarkShown() {
    // A course whose schedule shows an image keeps the overlay stage: an opaque red
    // mark in the top left corner, 8 pixels in, on every picture.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=40x20", "-frames:v",
                            "1", "-c:v", "libwebp", "-lossless", "1", dir + "/mark.webp"});
    QVERIFY(ffmpeg.waitForFinished(20000));
    QFile webp(dir + "/mark.webp");
    QVERIFY(webp.open(QIODevice::ReadOnly));
    const QByteArray image = webp.readAll();
    QByteArray block(31, 0);
    block += QByteArray::fromHex("0001") + QByteArray::fromHex("0008"); // period 1 s, margin 8
    block += QByteArray(500, char(0x05));                               // image 0, left, top
    block += char(image.size() >> 8);
    block += char(image.size() & 0xFF);
    block += image + QByteArray(32, 0);
    Config::Get().vgpu = true;
    Decoder d;
    Recorder r(d);
    std::vector<int> luma; // the mark's middle and a point beside it, per picture
    std::mutex lumaLock;
    r.look = [&](const AVFrame* f) {
        std::lock_guard<std::mutex> g(lumaLock);
        luma.push_back(f->data[0][18 * f->linesize[0] + 28]);
        luma.push_back(f->data[0][18 * f->linesize[0] + 60]);
    };
    QCOMPARE(d.SetCourse(dir, "", block), 0);
    d.Open(Item(V2));
    QVERIFY(r.Wait([&] { return r.Ends() >= 1; }, 10000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 0);
    std::lock_guard<std::mutex> g(lumaLock);
    QVERIFY(luma.size() >= 2 * 40);
    for (size_t i = 0; i < luma.size(); i += 2) {
        QVERIFY2(std::abs(luma[i] - 81) <= 2, qPrintable(QString::number(luma[i]))); // red's Y
        QVERIFY2(std::abs(luma[i + 1] - 81) > 2, qPrintable(QString::number(luma[i + 1])));
    }
}

void TestDecoder::audioOnly() {
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Open(Item(A40));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 1; }, 5000));
    QCOMPARE(r.Of("started")[0].a, 0);
    QCOMPARE(r.Of("started")[0].b, 0);
    d.Seek(20, 16); // audio only: the mode is ignored, the packet at or before the target is taken
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 20; }, 3000));
    int landed = -1;
    for (const Event& e : r.Of("playing"))
        if (e.seeked) landed = e.a;
    QVERIFY2(landed == 19 || landed == 20, qPrintable(QString::number(landed)));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("paint"), 0);
    QCOMPARE(r.Count("error"), 0);
}

void TestDecoder::seekModes_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // seek points every second; from about second 1 (cursor c small, P = 5 s of packets)
    QTest::newRow("nearest 20") << 20 << 0 << 19 << 21;
    QTest::newRow("step back to 10: c < P takes the point after") << 10 << 1 << 10 << 11;
    QTest::newRow("step forward to 30: the point before") << 30 << 16 << 29 << 30;
}

void TestDecoder::seekModes() {
    QFETCH(int, target);
    QFETCH(int, mode);
    QFETCH(int, low);
    QFETCH(int, high);
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V40));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 1; }, 5000));
    const int mark = r.Size();
    d.Seek(target, mode);
    QVERIFY(r.Wait([&] { return !r.Of("playing", mark).isEmpty() && r.Of("playing", mark).last().seeked; },
                   3000) ||
            r.Wait(
                [&] {
                    for (const Event& e : r.Of("playing", mark))
                        if (e.seeked) return true;
                    return false;
                },
                3000));
    Event first;
    for (const Event& e : r.Of("playing", mark))
        if (e.seeked) {
            first = e;
            break;
        }
    QVERIFY2(first.a >= low && first.a <= high, qPrintable(QString::number(first.a)));
    // the next picture belongs to the new place
    QVERIFY(r.Wait(
        [&] { return !r.Of("paint", mark).isEmpty() && r.Of("paint", mark).last().pts >= low * 1000000LL; },
        3000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 0);
}

void TestDecoder::seekBeyondAvailableIgnored() {
    // a complete file: everything is available, a seek past the end is ignored
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 1; }, 5000));
    QCOMPARE(d.Available(), 4);
    const int mark = r.Size();
    d.Seek(50, 0);
    r.Wait([] { return false; }, 500);
    for (const Event& e : r.Of("playing", mark))
        QVERIFY(!e.seeked);
    QVERIFY(r.StopDecoder());
}

void TestDecoder::speed() {
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.SetRate(1.5);
    d.Open(Item(V40));
    QVERIFY(r.Wait([&] { return r.Count("paint") >= 5; }, 5000));
    r.Wait([] { return false; }, 3500);
    QVERIFY(r.StopDecoder());
    // media time per wall time from the pictures shown, after the first half second
    const auto p = r.Of("paint");
    int i0 = 0;
    while (i0 < p.size() && p[i0].at < p[0].at + 500)
        ++i0;
    const double media = (p.last().pts - p[i0].pts) / 1e6;
    const double wall = (p.last().at - p[i0].at) / 1e3;
    QVERIFY2(wall > 2.0, qPrintable(QString::number(wall)));
    QVERIFY2(std::abs(media / wall - 1.5) < 0.15, qPrintable(QString("%1 / %2").arg(media).arg(wall)));
    // about one picture in three is dropped
    QVERIFY(d.FramesDropped() > d.FramesDecoded() / 5);
}

void TestDecoder::volume() {
    // What the device plays, measured on the null sink: the 440 Hz tone at volume 100,
    // at volume 50, and at volume 50 with amplification (twice the gain: full level).
    // Each entry of `gains` is set in turn and its level recorded once the queue, the
    // FIFO and the device buffer have passed the change on.
    const auto levels = [&](const std::vector<double>& gains) {
        std::vector<double> out;
        Decoder d;
        Recorder r(d);
        d.SetCourse(dir, "", {});
        d.Resize(160, 120);
        d.Open(Item(V40));
        if (!r.Wait([&] { return r.LastSecond() >= 1; }, 5000)) return out;
        for (double gain : gains) {
            d.SetGain(gain);
            r.Wait([] { return false; }, 1200);
            out.push_back(SinkLevel(1000));
        }
        if (!r.StopDecoder() || r.Count("error") != 0) out.clear();
        return out;
    };
    const std::vector<double> plain = levels({1.0, 0.5});
    QCOMPARE(plain.size(), size_t(2));
    // The setting is changed while no decoder runs.
    Config::Get().aamp = 1;
    const std::vector<double> amplified = levels({0.5});
    QCOMPARE(amplified.size(), size_t(1));
    const double full = plain[0];
    // a sine of amplitude 1/8, spread to two channels at -3 dB: an RMS level of about 2050
    QVERIFY2(full > 1500 && full < 3000, qPrintable(QString::number(full)));
    QVERIFY2(std::abs(plain[1] / full - 0.5) < 0.05, qPrintable(QString("%1 / %2").arg(plain[1]).arg(full)));
    QVERIFY2(std::abs(amplified[0] / full - 1.0) < 0.05,
             qPrintable(QString("%1 / %2").arg(amplified[0]).arg(full)));
}

void TestDecoder::endOfMedia_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("video");
    QTest::newRow("video") << V4 << true;
    QTest::newRow("audio only") << A3 << false;
}

void TestDecoder::endOfMedia() {
    QFETCH(QString, id);
    QFETCH(bool, video);
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(id.toLatin1().constData()));
    QVERIFY(r.Wait([&] { return r.EndedAt() > 0; }, 8000));
    QVERIFY(!d.Output().Playing());
    // rewound to the start, paused, showing the first picture
    const int mark = r.EndedAt();
    if (video) {
        QVERIFY(r.Wait([&] { return r.Count("paint") > 0 && !r.Of("paint", mark).isEmpty(); }, 3000));
        QVERIFY(r.Of("paint", mark).first().pts < 200000);
    }
    QVERIFY(r.Wait([&] { return !r.Of("playing", mark).isEmpty(); }, 3000));
    QCOMPARE(r.Of("playing", mark).first().a, 0);
    QVERIFY(r.Of("playing", mark).first().seeked);
    r.Wait([] { return false; }, 600);
    QVERIFY(r.Of("paint", mark).size() <= 2); // paused
    // Held at the start: the decoder reads nothing until Play, and the end was reported once.
    const double idle = r.DecoderCpuOver(1500);
    QVERIFY2(idle >= 0 && idle < 0.1, qPrintable(QString::number(idle)));
    QCOMPARE(r.Ends(), 1);
    QCOMPARE(r.Of("playing", mark).size(), 1);
    QVERIFY(d.Play(1));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 1; }, 4000));
    // played on from the start: the seconds after the rewind count up from 0
    const auto after = r.Of("playing", mark);
    for (int i = 1; i < after.size(); ++i)
        QCOMPARE(after[i].a, after[i - 1].a + 1);
    QVERIFY(d.Play(-1) == false); // toggles to paused
    QVERIFY(r.StopDecoder());
    QVERIFY(!d.Play(1)); // stopped: nothing changes
    QCOMPARE(r.Count("error"), 0);
    if (!video) QCOMPARE(r.Count("paint"), 0);
}

void TestDecoder::heldStartWakes() {
    // Held at the start after the end, the decoder ends the run at once on a stop, and
    // takes a seek at once, keeping the pause.
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V2));
    QVERIFY(r.Wait([&] { return r.EndedAt() > 0; }, 8000));
    r.Wait([] { return false; }, 500);
    QVERIFY(r.StopDecoder(1000));

    d.Open(Item(V2));
    QVERIFY(r.Wait([&] { return r.EndedAt(2) > 0; }, 8000));
    const int ended = r.EndedAt(2);
    QVERIFY(r.Wait([&] { return !r.Of("paint", ended).isEmpty(); }, 3000)); // the start is shown
    r.Wait([] { return false; }, 300);
    const int mark = r.Size();
    QVERIFY(r.Of("paint", mark).isEmpty());
    d.Seek(1, 0); // in this short item the nearest seek point is the one at 0
    QVERIFY(r.Wait([&] { return !r.Of("paint", mark).isEmpty(); }, 2000));
    QVERIFY(!d.Output().Playing());
    QVERIFY(r.StopDecoder(1000));
    QCOMPARE(r.Ends(), 2);
    QCOMPARE(r.Count("error"), 0);
}

void TestDecoder::undecodablePayloads_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("code");
    QTest::newRow("every payload: nothing decodes, an error")
        << "5eed000000000000000000a9" << int(packed::Streams::All) << 604;
    QTest::newRow("picture payloads: the sound plays to its end")
        << "5eed000000000000000000aa" << int(packed::Streams::Video) << 0;
}

void TestDecoder::undecodablePayloads() {
    // A real packed file whose payloads were overwritten (header and packet table
    // kept). With nothing decodable the run ends with an error instead of rewinding;
    // with sound only it ends once and holds at the start. Either way exactly one
    // report, the decoder thread stays nearly idle, and the next item plays.
    QFETCH(QString, id);
    QFETCH(int, streams);
    QFETCH(int, code);
    const QByteArray hex = id.toLatin1();
    QVERIFY(Make(Av(2), hex + ".mp4", id));
    QVERIFY(packed::OverwritePayloads(dir + "/" + id + ".mova", id, packed::Streams(streams), 14));
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(hex.constData()));
    QVERIFY(r.Wait([&] { return r.DecoderCpu() >= 0; }, 5000));
    const double cpu0 = r.DecoderCpu();
    QElapsedTimer window;
    window.start();
    QVERIFY(r.Wait([&] { return r.Count("error") + r.Ends() > 0; }, 8000));
    r.Wait([&] { return window.elapsed() >= 3000; }, 3000);
    const double cpu = r.DecoderCpu() - cpu0;
    QVERIFY2(cpu >= 0 && cpu < 0.2, qPrintable(QString("%1 s in %2 ms").arg(cpu).arg(window.elapsed())));
    QCOMPARE(r.Count("error") + r.Ends(), 1);
    QCOMPARE(r.Count("paint"), 0);
    if (code != 0) {
        QCOMPARE(r.Of("error")[0].a, code);
        QVERIFY(r.Of("error")[0].b < 0);                         // the decoders' own error
        QVERIFY(r.Wait([&] { return d.Pending() == 0; }, 1000)); // the run is over
    } else {
        QVERIFY(r.LastSecond() >= 0); // the sound played, and it is held at the start
    }
    QVERIFY(r.StopDecoder());
    const int mark = r.Size();
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return !r.Of("paint", mark).isEmpty() && r.LastSecond() >= 0; }, 5000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), code != 0 ? 1 : 0);
}

void TestDecoder::resume_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("first");
    QTest::newRow("25 s before the end: ignored") << 15 << 0;
    QTest::newRow("31 s before the end: used") << 9 << 9;
}

void TestDecoder::resume() {
    QFETCH(int, position);
    QFETCH(int, first);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
        db.setDatabaseName(dir + "/kv.db");
        QVERIFY(db.open());
        QSqlQuery q;
        QVERIFY(q.exec(
            "CREATE TABLE IF NOT EXISTS metas (id BLOB, key INTEGER, num INTEGER, PRIMARY KEY (id, key))"));
        QVERIFY(q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
        q.addBindValue(Id(V40));
        q.addBindValue(position);
        QVERIFY(q.exec());
    }
    {
        Decoder d;
        Recorder r(d);
        d.SetCourse(dir, "", {});
        d.Open(Item(V40));
        QVERIFY(r.Wait([&] { return r.Of("playing").size() >= 3; }, 5000));
        QVERIFY(r.StopDecoder());
        const auto p = r.Of("playing");
        QCOMPARE(p[0].a, -1);
        QCOMPARE(p[1].a, first);
        QCOMPARE(p[1].seeked, first != 0);
    }
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

void TestDecoder::stopWhileWaiting_data() {
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty file: waiting for the first chunk") << 0;
    QTest::newRow("partial file: waiting inside a read") << 20000;
}

void TestDecoder::stopWhileWaiting() {
    QFETCH(int, bytes);
    QFile part(dir + "/" + PART + ".mova");
    QVERIFY(QFile::resize(part.fileName(), bytes));
    MediaItem item = Item(PART);
    item.size[0] = 400000; // more than is on disk
    Decoder d;
    d.Source().SetStem("127.0.");
    Recorder r(d);
    // host number 0 at 127.0.0.1 port 9: nothing answers, the source keeps retrying
    d.SetCourse(dir, "0.1:9/c/", {});
    d.Open(item);
    QVERIFY(r.Wait([&] { return r.Count("loading") >= 3; }, 5000));
    QVERIFY(r.StopDecoder(5000));
    r.Wait([] { return false; }, 100);
    QCOMPARE(r.Count("error"), 0);
    QCOMPARE(r.Count("paint"), 0);
}

void TestDecoder::damagedThenNext_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("code");
    QTest::newRow("wrong digest") << BAD << 15;
    QTest::newRow("table cut short") << CUT << 602;
}

void TestDecoder::damagedThenNext() {
    QFETCH(QString, id);
    QFETCH(int, code);
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Open(Item(id.toLatin1().constData()));
    QVERIFY(r.Wait([&] { return r.Count("error") == 1 && d.Pending() == 0; }, 5000));
    QCOMPARE(r.Of("error")[0].a, code);
    QCOMPARE(r.Count("started"), 0);
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return r.Count("started") == 1 && r.LastSecond() >= 0; }, 5000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 1);
}

void TestDecoder::damagedPayloadPlays() {
    // Bytes broken inside the packets (the last four fifths of the file, past the
    // header and the packet table): the damaged packets are skipped, the item plays on
    // to its end without an error, and the next item plays.
    const char* const broken = "5eed000000000000000000a8";
    const QString path = dir + "/" + broken + ".mova";
    QVERIFY(Make(Av(4), "broken.mp4", broken));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        QRandomGenerator random(5);
        for (int i = 0; i < 400; ++i) {
            const int at = all.size() / 5 + int(random.bounded(all.size() - all.size() / 5));
            all[at] = char(random.generate());
        }
        f.seek(0);
        f.write(all);
    }
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(broken));
    QVERIFY(r.Wait([&] { return r.EndedAt() > 0 || r.Count("error") > 0; }, 10000));
    QVERIFY2(r.Count("error") == 0, qPrintable(QString::number(r.Count("error") ? r.Of("error")[0].a : 0)));
    QVERIFY(r.Count("paint") > 0);
    QVERIFY(r.StopDecoder());
    const int mark = r.Size();
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return !r.Of("paint", mark).isEmpty(); }, 5000));
    QVERIFY(r.StopDecoder());
}

void TestDecoder::stopBeforeTheRunStarts() {
    // The user picks an item and, before its run has begun (the previous one is still
    // cleaning up), closes it again: the stop holds, the item never plays, and the item
    // opened after the stop plays.
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    d.Open(Item(V40));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 0; }, 5000));
    d.Stop(false); // ends the first run
    d.Open(Item(V4));
    // closes the second item before its run starts
    QVERIFY2(r.StopDecoder(), "the second item plays after its stop");
    QCOMPARE(r.Count("started"), 1);
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return r.Count("started") == 2 && r.LastSecond() >= 0; }, 5000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 0);
}

void TestDecoder::stopAtAnyMoment() {
    // Stops (and decoders destroyed) at moments spread over opening, playing and
    // seeking, from a fixed seed: every run ends, reports no error, and the decoder
    // still plays the next item. Under the checkers this also looks for races and leaks.
    QRandomGenerator random(20261215);
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Resize(160, 120);
    const char* const items[] = {V40, A40, CLIP};
    for (int i = 0; i < 12; ++i) {
        d.Open(Item(items[i % 3]));
        r.Wait([] { return false; }, int(random.bounded(400)));
        if (i % 2) d.Seek(int(random.bounded(30)), i % 4 == 1 ? 16 : 0);
        r.Wait([] { return false; }, int(random.bounded(60)));
        QVERIFY2(r.StopDecoder(5000), qPrintable(QString::number(i)));
    }
    QCOMPARE(r.Count("error"), 0);
    const int mark = r.Size();
    d.Open(Item(V4));
    QVERIFY(r.Wait([&] { return !r.Of("paint", mark).isEmpty(); }, 5000));
    QVERIFY(r.StopDecoder());
    for (int i = 0; i < 4; ++i) {
        Decoder e;
        e.SetCourse(dir, "", {});
        e.Open(Item(items[i % 3]));
        QThread::msleep(random.bounded(300)); // the destructor stops whatever is under way
    }
}

void TestDecoder::clipPackets() {
    Decoder d;
    Recorder r(d);
    d.SetCourse(dir, "", {});
    d.Open(Item(CLIP));
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 2; }, 5000));
    QVERIFY(r.StopDecoder());
    QCOMPARE(r.Count("error"), 0);
    QVERIFY(r.Count("paint") > 20);
}

void TestDecoder::streamsWhileDownloading() {
    // The item is not on disk: the stand-in host sends it at about 8 times its bit rate
    // while it plays from the growing file.
    const QString hostRoot = ScratchFolder("hosts");
    const QString local = ScratchFolder("course");
    QVERIFY(QFile::copy(dir + "/" + V40 + ".mova", hostRoot + "/" + V40 + ".mova"));
    Standin hosts(hostRoot, {}, {"--rate", "800000"});
    QVERIFY(hosts.Running());
    Config::Get().pcache = 1;
    MediaItem item = Item(V40);
    Decoder d;
    d.Source().SetStem("127.0.");
    Recorder r(d);
    d.SetCourse(local, hosts.Domain() + "c/", {});
    d.Resize(160, 120);
    d.Open(item);
    QVERIFY(r.Wait([&] { return r.LastSecond() >= 2; }, 30000));
    const int available = d.Available();
    QVERIFY2(available >= 2 && available < 40, qPrintable(QString::number(available)));
    // a seek past what is on disk is ignored
    const int mark = r.Size();
    d.Seek(39, 0);
    r.Wait([] { return false; }, 300);
    for (const Event& e : r.Of("playing", mark))
        QVERIFY(!e.seeked);
    QVERIFY(r.StopDecoder(15000));
    Config::Get().pcache = 2;
    QCOMPARE(r.Count("error"), 0);
    QVERIFY(r.Count("loading") > 0);
    QVERIFY(r.Count("downloading") >= 2);
    QVERIFY(r.Count("paint") > 20);
    const auto loads = r.Of("loading");
    QCOMPARE(loads.last().a, 100); // the wait ended with (1, "")
    // what arrived is a prefix of the host's file
    QFile got(local + "/" + V40 + ".mova"), want(hostRoot + "/" + V40 + ".mova");
    QVERIFY(got.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
    const QByteArray part = got.readAll();
    QVERIFY(part.size() > 184);
    QCOMPARE(part, want.read(part.size()));
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
