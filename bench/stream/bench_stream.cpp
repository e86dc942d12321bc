// Streaming source benchmark, on loopback against the stand-in download hosts:
//  1. throughput: a 200 MB item streamed into its file and read through the read
//     callback, against curl fetching the same file from the same stand-in to disk;
//  2. time to ready at a 4 MB/s bandwidth limit: until the first bytes are on disk
//     and until the first read of the media stream returns (read-ahead "pcache").
// The item is made on demand in a scratch folder. Prints figures and ratios.
//   bench_stream [--mb 200] [--rounds 3] [--rate 4000000]
#include "app/Config.h"
#include "engine/stream/Downloader.h"
#include "engine/stream/StreamIO.h"
#include "engine/stream/StreamReader.h"

extern "C" {
#include <libavutil/error.h>
}

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {
// Used both as a folder under the served root and as part of the request path. The trailing slash
// matters, because the item name is appended directly.
const QString kCourse = QStringLiteral("be/0c/ee/");
// Twelve bytes, matching the 12-byte slot that MakeItem fills in the header. Its hex form is the
// item's file name.
const QByteArray kId = QByteArray::fromHex("be0cee0000000000000000b1");

// Fixed answers to the StreamReader queries, so no stop or seek is ever signalled during a
// measurement.
class Reader final : public StreamReader {
public:
    bool StopRequested() const override { return false; }
    bool SeekPending() const override { return false; }
    bool OutputDrained() const override { return true; }
    void ReportLoading(double, const QString&) override {}
    void StoreError(const EX& e) override { error = e; }
    EX error;
};

struct Host {
    QProcess process;
    int port = 0;
    bool Start(const QString& root, const QStringList& extra) {
        // Errors of the child go straight to the benchmark's own error output, leaving its
        // standard output free for the line with the port.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"),
                      QStringList{QStringLiteral(QUORVEL_SOURCE_DIR "/tools/standin/standin.py"),
                                  QStringLiteral("serve"), QStringLiteral("--root"), root,
                                  QStringLiteral("--hosts"), QStringLiteral("0-1"),
                                  QStringLiteral("--time-limit"), QStringLiteral("900")}
                          << extra);
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000)) return false;
        // The first output line is parsed as a JSON object: {"port": 40123} gives 40123. An
        // unparsable line or a missing key gives 0, which counts as a failed start.
        port = QJsonDocument::fromJson(process.readLine()).object().value(QStringLiteral("port")).toInt();
        return port > 0;
    }
    ~Host() {
        // Asks politely first and kills only after 3 s. The last wait collects a killed process
        // before the QProcess member is destroyed.
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
};

// Writes a 184-byte header followed by mediaSize pseudo-random bytes, so the file is mediaSize +
// 184 bytes long. The fixed seed gives the same content on each run.
void MakeItem(const QString& path, qint64 mediaSize) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray header(184, '\0');
    QRandomGenerator random(42);
    for (char& c : header)
        c = static_cast<char>(random.bounded(256));
    header[0] = 3;
    header.replace(13, 12, kId);
    // Must come after the other header edits: the digest covers bytes 0 to 151 and fills the
    // remaining 32 (152 + 32 = 184).
    header.replace(152, 32, QCryptographicHash::hash(header.left(152), QCryptographicHash::Sha256));
    file.write(header);
    std::vector<quint32> block(1 << 18); // 1 MiB
    for (qint64 left = mediaSize; left > 0;) {
        random.fillRange(block.data(), block.size());
        // The last block is cut to what is left. For 200,000,000 bytes that is 190 full blocks of
        // 1,048,576 and one of 770,560.
        const qint64 n = std::min<qint64>(left, qint64(block.size() * 4));
        file.write(reinterpret_cast<const char*>(block.data()), n);
        left -= n;
    }
}

// Streams the item into an empty file and reads it through; seconds, or -1.
double Stream(const QString& folder, int port, qint64 mediaSize, double* readySeconds,
              double* firstReadSeconds, bool whole) {
    const QString name = QString::fromLatin1(kId.toHex());
    // Bytes left by an earlier round would otherwise already be on disk, so each call starts from
    // an empty file.
    QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".mova"));
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".mova"));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return -1;
    // The source works on the file, and the StreamIO below on source and reader; this order of
    // declaration destroys each user before what it uses.
    Downloader source(file);
    source.SetPrefix(QStringLiteral(".1:%1/").arg(port) + kCourse);
    Reader reader;
    QElapsedTimer clock;
    clock.start();
    source.Open(name, mediaSize, 1);
    // Polled every half millisecond, which bounds the precision of the ready time; a reported
    // error ends the wait.
    while (!source.Ready()) {
        if (source.Error()) return -1;
        QThread::usleep(500);
    }
    *readySeconds = clock.nsecsElapsed() / 1e9;
    StreamIO io(source, reader);
    // Media starts right behind the 184 header bytes written by MakeItem, and mediaSize does not
    // include them.
    io.Begin(184, mediaSize);
    std::vector<uint8_t> buffer(Downloader::kLowWater);
    qint64 total = 0;
    for (;;) {
        const int n = StreamIO::Read(&io, buffer.data(), int(buffer.size()));
        // total is still 0 only until the first bytes have been counted, so later reads leave this
        // time alone.
        if (total == 0) *firstReadSeconds = clock.nsecsElapsed() / 1e9;
        // Tested before the general check because AVERROR_EOF is itself negative and would
        // otherwise count as a failure.
        if (n == AVERROR_EOF) break;
        if (n < 0) return -1;
        total += n;
        if (!whole) break;
    }
    // Taken before waiting for the download to go idle, so the result is the time until the last
    // read returned.
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (whole) {
        while (source.Busy())
            QThread::usleep(200);
        std::printf("  download finished %.3f s, read finished %.3f s\n", clock.nsecsElapsed() / 1e9,
                    seconds);
    }
    source.Stop();
    // A full pass must deliver exactly mediaSize bytes; a pass that stopped after its first read
    // is exempt.
    return whole && total != mediaSize ? -1 : seconds;
}

// Time for curl to fetch the same item to disk, including the start of its process, or -1 on
// failure.
double Curl(const QString& folder, int port) {
    const QString out = folder + QStringLiteral("/curl.out");
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--noproxy"),
                                        QStringLiteral("*"), QStringLiteral("-o"), out,
                                        QStringLiteral("http://127.0.0.1:%1/%2%3.mova?bytes=0&r=0&f=3&v=33")
                                            .arg(port)
                                            .arg(kCourse, QString::fromLatin1(kId.toHex()))});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) return -1;
    // Read before the output is deleted, so the removal is not timed.
    const double seconds = clock.nsecsElapsed() / 1e9;
    QFile::remove(out);
    return seconds;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Number following the key, or the fallback when the key is absent or comes last. Text that is
    // not a number gives 0.
    auto option = [&](const QString& key, qint64 fallback) {
        const int at = args.indexOf(key);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toLongLong() : fallback;
    };
    const qint64 megabytes = option(QStringLiteral("--mb"), 200);
    const int rounds = int(option(QStringLiteral("--rounds"), 3));
    const qint64 rate = option(QStringLiteral("--rate"), 4000000);
    // Decimal megabytes: 200 means 200,000,000 bytes, so the printed MB/s are decimal too.
    const qint64 mediaSize = megabytes * 1000000;

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("hosts"));
    const QString course = scratch.filePath(QStringLiteral("course"));
    QDir().mkpath(root + QLatin1Char('/') + kCourse);
    // Kept apart from the served root, since Stream deletes and rewrites a file with the same name
    // as the item.
    QDir().mkpath(course);
    MakeItem(root + QLatin1Char('/') + kCourse + QString::fromLatin1(kId.toHex()) + QStringLiteral(".mova"),
             mediaSize);
    std::printf("item: %lld MB media stream, %d rounds, best of each\n", megabytes, rounds);

    double ours = 1e9, theirs = 1e9;
    {
        // The inner scope ends this unlimited server before the rate-limited one is started.
        Host host;
        if (!host.Start(root, {})) {
            std::fprintf(stderr, "bench_stream: the stand-in did not start\n");
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            double ready = 0, first = 0;
            const double streamed = Stream(course, host.port, mediaSize, &ready, &first, true);
            const double fetched = Curl(scratch.path(), host.port);
            if (streamed < 0 || fetched < 0) {
                std::fprintf(stderr, "bench_stream: a transfer failed\n");
                return 1;
            }
            std::printf("round %d: Downloader+read %.3f s (%.1f MB/s), curl %.3f s (%.1f MB/s)\n", round + 1,
                        streamed, megabytes / streamed, fetched, megabytes / fetched);
            ours = std::min(ours, streamed);
            theirs = std::min(theirs, fetched);
        }
    }
    // The size cancels out, leaving theirs / ours: 0.5 s against curl's 0.4 s gives 0.8, below the
    // goal.
    const double ratio = (megabytes / ours) / (megabytes / theirs);
    std::printf("throughput: Downloader %.1f MB/s, curl %.1f MB/s, ratio %.3f (goal >= 0.9)\n",
                megabytes / ours, megabytes / theirs, ratio);

    Host slow;
    if (!slow.Start(root, {QStringLiteral("--rate"), QString::number(rate)})) return 1;
    for (int pcache : {2, 1}) {
        // Set before Stream builds its Downloader and StreamIO, so both are created under the new
        // read-ahead value.
        Config::Get().pcache = pcache;
        double bestReady = 1e9, bestFirst = 1e9;
        for (int round = 0; round < rounds; ++round) {
            double ready = 0, first = 0;
            if (Stream(course, slow.port, mediaSize, &ready, &first, false) < 0) return 1;
            bestReady = std::min(bestReady, ready);
            bestFirst = std::min(bestFirst, first);
        }
        // The last figure is the bare transfer time of read-ahead plus header: at 4,000,000
        // bytes/s, 1 MiB takes 1,048,760 / 4,000,000 = 0.262 s and 2 MiB 0.524 s.
        std::printf(
            "at %.1f MB/s, pcache %d MiB: ready (first bytes on disk) %.3f s, first read returned %.3f s "
            "(read-ahead alone %.3f s)\n",
            rate / 1e6, pcache, bestReady, bestFirst, (pcache * 1048576.0 + 184) / rate);
    }
    // Only throughput decides between 0 and 3; the times to ready are just printed. Failures have
    // already returned 1.
    return ratio >= 0.9 ? 0 : 3;
}
