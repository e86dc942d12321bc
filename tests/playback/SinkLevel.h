#pragma once
// What the sound device really plays, heard on the monitor of the null sink that
// scripts/test starts: for the tests that check volume and silence end to end.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <cstdint>

// Records the null sink's monitor for `ms` and returns the RMS level of what the sound
// device plays (16-bit samples), or -1 when the recorder cannot run.
inline double SinkLevel(int ms) {
    QProcess rec;
    rec.start("parec", {"--raw", "--format=s16le", "--rate=48000", "--channels=2", "--latency-msec=20", "-d",
                        "@DEFAULT_MONITOR@"});
    if (!rec.waitForStarted(3000)) return -1;
    QByteArray pcm;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        rec.waitForReadyRead(50);
        pcm += rec.readAllStandardOutput();
    }
    rec.kill();
    rec.waitForFinished(3000);
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int n = pcm.size() / 2;
    if (n < 48000 * ms / 1000) return -1; // less than half of the time was recorded
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / n);
}
