// The sound server goes away in the middle of playback: the audio output thread ends
// its run with Error(4, the output's error number), sets the decoder's stop flag
// through its failure hook, and nobody is left waiting.
#include "engine/playback/Player.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/channel_layout.h>
}

class TestAudioFail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void serverGoesAway();
    void cleanupTestCase();

private:
    QTemporaryDir dir;
    QProcess server;
};

void TestAudioFail::initTestCase() {
    // A sound server of our own, so that taking it away touches nobody else.
    QVERIFY(dir.isValid());
    const QString socket = dir.filePath("native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("HOME", dir.path());
    server.setProcessEnvironment(env);
    server.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                                "--load=module-native-protocol-unix socket=" + socket,
                                "--load=module-null-sink sink_name=failsink rate=48000 channels=2"});
    QVERIFY(server.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 5000)
        QThread::msleep(20);
    QVERIFY(QFile::exists(socket));
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
}

void TestAudioFail::serverGoesAway() {
    QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    QVERIFY(!device.isNull());
    QAudioFormat f;
    f.setCodec("audio/pcm");
    f.setSampleRate(48000);
    f.setChannelCount(2);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);

    Player p;
    std::atomic<bool> hook{false};
    p.SetFailureHook([&] { hook = true; });
    // the error comes on the output thread: taken there, handed over through atomics
    std::atomic<int> errors{0}, code{0}, detail{-1};
    connect(
        &p, &Player::Error, this,
        [&](int c, int d, const QString&) {
            code = c;
            detail = d;
            ++errors;
        },
        Qt::DirectConnection);
    p.Start(device, f);
    std::atomic<bool> done{false};
    QThread* producer = QThread::create([&] {
        for (int i = 0; i < 400; ++i) { // 8.5 s of audio
            AVFrame* a = av_frame_alloc();
            a->format = AV_SAMPLE_FMT_S16;
            av_channel_layout_default(&a->ch_layout, 2);
            a->sample_rate = 48000;
            a->nb_samples = 1024;
            av_frame_get_buffer(a, 0);
            memset(a->data[0], 0, 4096);
            p.Push(a);
        }
        done = true;
    });
    producer->start();
    QTRY_VERIFY_WITH_TIMEOUT(p.BytesWritten() > 48000, 3000);
    server.kill();
    server.waitForFinished(3000);
    QTRY_VERIFY_WITH_TIMEOUT(errors == 1, 5000);
    QCOMPARE(code.load(), 4);
    QVERIFY(detail != int(QAudio::NoError));
    QVERIFY(hook);
    QVERIFY(!p.Running());
    QVERIFY(producer->wait(3000)); // the producer is not left waiting for room
    QVERIFY(done);
    QVERIFY(p.wait(3000));
    delete producer;
}

void TestAudioFail::cleanupTestCase() {
    if (server.state() != QProcess::NotRunning) {
        server.kill();
        server.waitForFinished(3000);
    }
}

QTEST_GUILESS_MAIN(TestAudioFail)
#include "tst_audiofail.moc"
