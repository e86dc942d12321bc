// The audio output thread on the real PulseAudio null sink: the device paces the
// queue, video frames come out at the time of the audio before them, pause holds,
// a seek shows its first picture without sound, and Halt never leaves anyone waiting.
#include "app/Config.h"
#include "engine/playback/Player.h"

#include <QElapsedTimer>
#include <QtTest>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {
constexpr int Rate = 48000;

QAudioFormat S16Stereo() {
    QAudioFormat f;
    f.setCodec("audio/pcm");
    f.setSampleRate(Rate);
    f.setChannelCount(2);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    return f;
}

AVFrame* AudioFrame(int samples = 1024) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&f->ch_layout, 2);
    f->sample_rate = Rate;
    f->nb_samples = samples;
    av_frame_get_buffer(f, 0);
    memset(f->data[0], 0, static_cast<size_t>(samples) * 4);
    return f;
}

AVFrame* VideoFrame(int64_t pts) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 16;
    f->height = 16;
    f->pts = pts;
    av_frame_get_buffer(f, 0);
    return f;
}

// Records every painted frame's pts and the wall time it came out.
struct PaintLog {
    std::mutex lock;
    std::vector<std::pair<int64_t, qint64>> seen;
    QElapsedTimer clock;
    void Attach(Player& p) {
        clock.start();
        QObject::connect(
            &p, &Player::Paint, &p,
            [this](AVFrame* f) {
                std::lock_guard<std::mutex> g(lock);
                seen.emplace_back(f->pts, clock.elapsed());
                av_frame_free(&f);
            },
            Qt::DirectConnection);
    }
    size_t Size() {
        std::lock_guard<std::mutex> g(lock);
        return seen.size();
    }
};

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(5);
    }
    return true;
}
} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deviceChoice_data();
    void deviceChoice();
    void clockPacesVideo();
    void pauseHoldsAndResumes();
    void firstFrameWhilePaused();
    void haltWakesProducer();
    void waitsForRoomWithoutPolling();
};

void TestPlayer::initTestCase() {
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        QFAIL("no audio output device: run under scripts/test (PulseAudio null sink)");
}

void TestPlayer::deviceChoice_data() {
    QTest::addColumn<QString>("adevice");
    QTest::addColumn<QString>("asample");
    QTest::addColumn<int>("amono");
    QTest::addColumn<int>("arate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleSize");
    QTest::newRow("missing device keeps default, Int16") << "No Such Device"
                                                         << "Int16" << 0 << 0 << "s16" << 2 << 16;
    QTest::newRow("UInt8 mono") << "Default Output Device"
                                << "UInt8" << 1 << 0 << "u8" << 1 << 8;
    QTest::newRow("Float at 44100") << "Default Output Device"
                                    << "Float" << 0 << 44100 << "flt" << 2 << 32;
    QTest::newRow("Int32") << "Default Output Device"
                           << "Int32" << 0 << 48000 << "s32" << 2 << 32;
}

void TestPlayer::deviceChoice() {
    QFETCH(QString, adevice);
    QFETCH(QString, asample);
    QFETCH(int, amono);
    QFETCH(int, arate);
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, sampleSize);
    Config& cfg = Config::Get();
    cfg.adevice = adevice;
    cfg.asample = asample;
    cfg.amono = amono;
    cfg.arate = arate;
    const AudioChoice c = ChooseAudioOutput(2);
    cfg.adevice = "Default Output Device";
    cfg.asample = "Auto";
    cfg.amono = 0;
    cfg.arate = 0;
    QCOMPARE(c.device.deviceName(), QAudioDeviceInfo::defaultOutputDevice().deviceName());
    QCOMPARE(c.sampleFormat, name);
    QCOMPARE(c.format.channelCount(), channels);
    QCOMPARE(c.format.sampleSize(), sampleSize);
    if (arate) QCOMPARE(c.format.sampleRate(), arate);
    QCOMPARE(c.format.codec(), QString("audio/pcm"));

    // the chosen format really plays
    Player p;
    p.Start(c.device, c.format);
    QVERIFY(WaitFor([&] { return p.BufferBytes() > 0; }, 3000));
    QCOMPARE(p.BufferBytes(), c.format.bytesForDuration(100000));
    p.Halt();
    QVERIFY(p.wait(3000));
}

void TestPlayer::clockPacesVideo() {
    Player p;
    PaintLog log;
    log.Attach(p);
    std::atomic<int> errors{0};
    connect(
        &p, &Player::Error, this, [&] { ++errors; }, Qt::DirectConnection);
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    // 2 s of audio (94 x 1024 samples); a picture after every second audio frame
    const int frames = 94;
    for (int i = 0; i < frames; ++i) {
        p.Push(AudioFrame());
        if (i % 2 == 1) p.Push(VideoFrame(i));
        QVERIFY(p.Count() <= Player::QueueLimit + 1);
    }
    QVERIFY(WaitFor([&] { return log.Size() == frames / 2; }, 5000));
    QCOMPARE(p.BufferBytes(), 19200); // 1/10 s of 48 kHz stereo s16
    p.WaitDrain();
    std::lock_guard<std::mutex> g(log.lock);
    for (size_t i = 1; i < log.seen.size(); ++i)
        QVERIFY(log.seen[i].first > log.seen[i - 1].first);
    // The device is the clock: the picture after 2.0 s of audio comes out about one
    // second after the one after 1.0 s (a fresh sound server may stall the start, so
    // the first second is not timed).
    const qint64 mid = log.seen[23].second; // after 48 audio frames = 1.024 s
    const qint64 last = log.seen.back().second;
    QVERIFY2(last - mid > 800 && last - mid < 1250, qPrintable(QString("%1 %2").arg(mid).arg(last)));
    QCOMPARE(errors.load(), 0);
    p.Halt();
    QVERIFY(p.wait(3000));
}

void TestPlayer::pauseHoldsAndResumes() {
    Player p;
    PaintLog log;
    log.Attach(p);
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    for (int i = 0; i < 20; ++i)
        p.Push(AudioFrame());
    QThread::msleep(150);
    p.SetPlaying(false);
    QThread::msleep(150); // what was already taken drains
    const int64_t held = p.BytesWritten();
    QThread::msleep(400);
    QCOMPARE(p.BytesWritten(), held);
    QVERIFY(p.Count() > 0);
    p.SetPlaying(true);
    QVERIFY(WaitFor([&] { return p.Count() == 0; }, 2000));
    QVERIFY(p.BytesWritten() > held);
    p.Halt();
    QVERIFY(p.wait(3000));
}

void TestPlayer::firstFrameWhilePaused() {
    Player p;
    PaintLog log;
    log.Attach(p);
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    p.SetPlaying(false);
    QThread::msleep(50);
    const int64_t before = p.BytesWritten();
    // a seek: the queue is cleared, audio up to the first picture is dropped
    p.Clear();
    p.SetFirstFrame();
    QVERIFY(!p.Primed()); // after a seek the queue has to fill again first
    for (int i = 0; i < 8; ++i)
        p.Push(AudioFrame());
    p.Push(VideoFrame(77));
    p.Push(AudioFrame());
    p.Push(VideoFrame(78));
    QVERIFY(WaitFor([&] { return log.Size() == 1; }, 2000));
    QThread::msleep(200);
    QCOMPARE(log.Size(), size_t(1)); // paused again after the first picture
    QCOMPARE(log.seen[0].first, int64_t(77));
    QCOMPARE(p.BytesWritten(), before); // no sound
    QVERIFY(!p.FirstFrame());
    QCOMPARE(p.Count(), 2);
    p.SetPlaying(true);
    QVERIFY(WaitFor([&] { return log.Size() == 2; }, 2000));
    p.Halt();
    QVERIFY(p.wait(3000));
}

void TestPlayer::haltWakesProducer() {
    Player p;
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    p.SetPlaying(false);
    std::atomic<bool> done{false};
    QThread* producer = QThread::create([&] {
        for (int i = 0; i < 200; ++i)
            p.Push(AudioFrame()); // blocks once the queue is full; after Halt frees each frame
        done = true;
    });
    producer->start();
    QVERIFY(!p.Primed() || p.Count() > Player::QueueLimit);
    QVERIFY(WaitFor([&] { return p.Count() > Player::QueueLimit; }, 2000));
    QThread::msleep(100);
    QVERIFY(!done);
    QVERIFY(p.Primed()); // a full queue: from now on a short one means running dry
    p.Halt();
    QVERIFY(producer->wait(2000));
    QVERIFY(done);
    QCOMPARE(p.Count(), 0);
    QVERIFY(p.wait(2000));
    delete producer;
    // a new run after a halt plays again
    PaintLog log;
    log.Attach(p);
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    p.Push(AudioFrame());
    p.Push(VideoFrame(1));
    QVERIFY(WaitFor([&] { return log.Size() == 1; }, 2000));
    p.Halt();
    QVERIFY(p.wait(3000));
}

void TestPlayer::waitsForRoomWithoutPolling() {
    // While the device has no room for a period the thread sleeps as long as the device
    // needs to make that room: it asks for room about twice per period written, not
    // every few milliseconds (which over 2 s of sound was some 700 times).
    Player p;
    p.Start(QAudioDeviceInfo::defaultOutputDevice(), S16Stereo());
    for (int i = 0; i < 94; ++i) // 2 s
        p.Push(AudioFrame());
    p.WaitDrain();
    QVERIFY(WaitFor([&] { return p.BytesWritten() >= 94 * 1024 * 4 - p.PeriodBytes(); }, 3000));
    const int64_t periods = p.BytesWritten() / p.PeriodBytes();
    QVERIFY2(periods >= 20, qPrintable(QString::number(periods)));
    QVERIFY2(p.RoomChecks() <= 3 * periods + 10,
             qPrintable(QString("%1 checks for %2 periods").arg(p.RoomChecks()).arg(periods)));
    // and Halt ends a wait for room at once
    for (int i = 0; i < 94; ++i)
        p.Push(AudioFrame());
    QThread::msleep(100);
    QElapsedTimer halt;
    halt.start();
    p.Halt();
    QVERIFY(p.wait(3000));
    QVERIFY2(halt.elapsed() < 1000, qPrintable(QString::number(halt.elapsed())));
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
