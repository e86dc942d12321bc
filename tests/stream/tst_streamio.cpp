// The custom-I/O callbacks over the file that the streaming source fills, driven
// through the reader interface the decoder implements, against the stand-in hosts.
#include "Standin.h"
#include "app/Config.h"
#include "engine/stream/Downloader.h"
#include "engine/stream/StreamIO.h"
#include "engine/stream/StreamReader.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace {
const QString kCourse = QStringLiteral("aa/bb/cc/");

// The decoder's side of the callbacks, with switches a test can flip from any thread.
class Reader final : public StreamReader {
public:
    // Atomic, because the test thread is blocked inside a read while another thread flips these.
    std::atomic<bool> stop{false};
    std::atomic<bool> seek{false};
    // Mutable, because OutputDrained is const in the interface but has to count here.
    mutable std::atomic<int> busyPolls{0}; // polls that still find the output queue playing
    mutable std::atomic<int> drainPolls{0};

    bool StopRequested() const override { return stop.load(); }
    bool SeekPending() const override { return seek.load(); }
    // Answers "not drained" as many times as busyPolls says, then "drained". With busyPolls at 2
    // the answers are false, false, true, so a caller that polls until true makes 3 polls.
    bool OutputDrained() const override {
        drainPolls.fetch_add(1);
        if (busyPolls.load() > 0) {
            busyPolls.fetch_sub(1);
            return false;
        }
        return true;
    }
    // Keeps each report in order, so a test can check the progress values as well as the final
    // one.
    void ReportLoading(double fraction, const QString& text) override {
        QMutexLocker lock(&mutex);
        loads.append({fraction, text});
    }
    void StoreError(const EX& error) override {
        QMutexLocker lock(&mutex);
        errors.append(error);
    }
    // Returns a copy made under the lock, so the caller can walk through it while further reports
    // come in.
    QList<QPair<double, QString>> Loads() {
        QMutexLocker lock(&mutex);
        return loads;
    }
    QList<EX> Errors() {
        QMutexLocker lock(&mutex);
        return errors;
    }

private:
    QMutex mutex;
    QList<QPair<double, QString>> loads;
    QList<EX> errors;
};
} // namespace

// Each test puts a file in the local folder, opens a Downloader on it, and reads through StreamIO
// with a Reader standing in for the decoder. Tests that need the network first call Serve, which
// places the same item under the hosts' root and returns its bytes for comparison. Positions in
// StreamIO count from the media start, so position 0 is byte 184 of the file.
class TestStreamIO : public QObject {
    Q_OBJECT
    QString root;
    QString local;
    // Source of both names and data. It advances when data is made, so NewName must come before
    // Serve or MakeMediaFile, and calling it twice in between gives the same name.
    quint32 seed = 100;

    QByteArray Serve(const QString& name, int mediaSize) {
        // The name is the hex form of the id, turned back here so that the data carries the id it
        // is served under.
        QByteArray id = QByteArray::fromHex(name.toLatin1());
        const QByteArray data = MakeMediaFile(id, mediaSize, seed++);
        QDir().mkpath(root + QLatin1Char('/') + kCourse);
        QFile file(root + QLatin1Char('/') + kCourse + name + QStringLiteral(".mova"));
        if (file.open(QIODevice::WriteOnly)) file.write(data);
        return data;
    }
    QString Local(const QString& name, const QByteArray& bytes) {
        const QString path = local + QLatin1Char('/') + name + QStringLiteral(".mova");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
        return path;
    }
    // Pads the seed to 24 hex digits, the length of a 12-byte id: 100 is 0x64 and gives 22 zeros
    // followed by 64.
    QString NewName() { return QStringLiteral("%1").arg(seed, 24, 16, QLatin1Char('0')); }
    // A rule without host, path or attempt, so it slows down whatever is requested. Slow hosts
    // make sure that reads really have to wait.
    static QJsonObject Rate(int bytesPerSecond) {
        return {{"rules", QJsonArray{QJsonObject{{"action", "rate"}, {"rate", bytesPerSecond}}}}};
    }

private slots:
    void initTestCase() {
        root = ScratchFolder(QStringLiteral("hosts"));
        local = ScratchFolder(QStringLiteral("course"));
    }
    // Qt Test calls this before each test and each data row. The setting is global, and some tests
    // change it, so it is put back here.
    void init() { Config::Get().pcache = 2; }

    // A complete file reads through without network; reads within the last 128 KiB
    // wait for the output queue once each and report the end of a wait. A file longer
    // than its item ends at the item's size.
    void completeFileReadsThrough_data() {
        QTest::addColumn<int>("beyond"); // bytes in the file after the item
        QTest::newRow("exact") << 0;
        QTest::newRow("5000 bytes beyond the item") << 5000;
    }
    void completeFileReadsThrough() {
        QFETCH(int, beyond);
        const QString name = NewName();
        const QByteArray data = MakeMediaFile(QByteArray::fromHex(name.toLatin1()), 300000, seed++);
        // The bytes beyond the item are all 0x5a, so they would show up in the comparison if the
        // reader went past the item's end.
        QFile file(Local(name, data + QByteArray(beyond, '\x5a')));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        // No prefix is set and no host runs: with the item already on disk, Open has to report at
        // once that reading can begin.
        QVERIFY(source.Open(name, 300000, 1));
        Reader reader;
        StreamIO io(source, reader);
        // 184 is where the media starts in the file, 300000 its length without those bytes.
        io.Begin(184, 300000);
        QByteArray got;
        std::vector<uint8_t> buffer(65536);
        int waitingReads = 0;
        for (;;) {
            // The same condition the read is expected to use, taken before the read moves the
            // position. With 300184 bytes on disk, a read at 131072 has 169112 left and does not
            // wait, and one at 196608 has 103576 left and does.
            const bool nearEnd = source.OnDisk() - io.Position() < Downloader::kLowWater;
            // Set anew for each waiting read, since the previous one has counted it down to 0.
            if (nearEnd) reader.busyPolls = 2;
            const int polls = reader.drainPolls;
            QElapsedTimer clock;
            clock.start();
            const int n = StreamIO::Read(&io, buffer.data(), int(buffer.size()));
            if (nearEnd) {
                ++waitingReads;
                // Two polls find the queue busy and the third finds it drained. The time check
                // shows that the read pauses between polls and does not spin.
                QCOMPARE(reader.drainPolls - polls, 3);
                QVERIFY(clock.elapsed() >= 90);
            } else {
                QCOMPARE(reader.drainPolls - polls, 0);
            }
            // The check stands after the counting, because the read that returns end of file waits
            // for the queue too and reports it.
            if (n == AVERROR_EOF) break;
            QVERIFY(n > 0);
            got.append(reinterpret_cast<const char*>(buffer.data()), n);
        }
        QCOMPARE(got, data.mid(184));
        QCOMPARE(io.Position(), qint64(300000));
        const auto loads = reader.Loads();
        // One report per waiting read, with fraction 1 and no text. A read that did not wait must
        // not report anything.
        QCOMPARE(loads.size(), waitingReads);
        for (const auto& load : loads) {
            QCOMPARE(load.first, 1.0);
            QVERIFY(load.second.isEmpty());
        }
        QVERIFY(reader.Errors().isEmpty());
    }

    void seekCallback() {
        const QString name = NewName();
        const QByteArray data = MakeMediaFile(QByteArray::fromHex(name.toLatin1()), 200000, seed++);
        QFile file(Local(name, data));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        QVERIFY(source.Open(name, 200000, 1));
        Reader reader;
        StreamIO io(source, reader);
        io.Begin(184, 200000);
        // With AVSEEK_SIZE the callback returns the media length and does not move. A normal seek
        // returns 0 on success, not the new position.
        QCOMPARE(StreamIO::Seek(&io, 0, AVSEEK_SIZE), qint64(200000));
        QCOMPARE(StreamIO::Seek(&io, 1000, SEEK_SET), qint64(0));
        QCOMPARE(io.Position(), qint64(1000));
        uint8_t bytes[16];
        QCOMPARE(StreamIO::Read(&io, bytes, 16), 16);
        // Position 1000 is byte 1184 of the file. The read leaves 1016, which the refused seek
        // below must not change.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), 16), data.mid(184 + 1000, 16));
        // A target before the start is refused with a negative result but stores no error, as the
        // check on Errors shows.
        QVERIFY(StreamIO::Seek(&io, -5, SEEK_SET) < 0);
        QCOMPARE(io.Position(), qint64(1016));
        QVERIFY(reader.Errors().isEmpty());
        reader.stop = true;
        QCOMPARE(StreamIO::Seek(&io, 0, SEEK_SET), qint64(AVERROR_EXIT));
        QCOMPARE(StreamIO::Read(&io, bytes, 16), AVERROR_EXIT);
        // After a stop, the seek and the read each fail and each store an error with code 0, hence
        // two entries.
        QCOMPARE(reader.Errors().size(), 2);
        QCOMPARE(reader.Errors().at(0).code, 0);
    }

    // The first read of a partial file waits for pcache MiB more than is on disk,
    // bounded by the rest of the file, and reports its progress meanwhile.
    void readAhead_data() {
        QTest::addColumn<int>("pcache");
        QTest::addColumn<int>("mediaSize");
        QTest::addColumn<qint64>("atLeast"); // bytes on disk when the first read returns
        // 10000 bytes are on disk already, so 1 MiB more means at least 1058576 when the read
        // returns.
        QTest::newRow("1 MiB") << 1 << 3000000 << qint64(10000 + 1048576);
        QTest::newRow("2 MiB") << 2 << 3000000 << qint64(10000 + 2 * 1048576);
        // 2 MiB would go past the end, so the wait is over with the complete file: 600000 + 184
        // bytes.
        QTest::newRow("bounded by the file") << 2 << 600000 << qint64(600184);
    }
    void readAhead() {
        QFETCH(int, pcache);
        QFETCH(int, mediaSize);
        QFETCH(qint64, atLeast);
        Config::Get().pcache = pcache;
        const QString name = NewName();
        const QByteArray data = Serve(name, mediaSize);
        // Slow enough for progress reports in between, fast enough for a quick test: 1 MiB takes
        // about 0.13 s at this rate.
        Standin hosts(root, Rate(8000000));
        QVERIFY(hosts.Running());
        QFile file(Local(name, data.left(10000)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        source.SetPrefix(hosts.Domain() + kCourse);
        // True although most of the item is missing: the 10000 bytes at the start are enough to
        // begin reading.
        QVERIFY(source.Open(name, mediaSize, 1));
        Reader reader;
        StreamIO io(source, reader);
        io.Begin(184, mediaSize);
        std::vector<uint8_t> buffer(Downloader::kLowWater);
        // Asks for more than the 10000 bytes on disk, so the read cannot be answered without
        // waiting.
        const int n = StreamIO::Read(&io, buffer.data(), int(buffer.size()));
        QCOMPARE(n, Downloader::kLowWater);
        QVERIFY2(source.OnDisk() >= atLeast, qPrintable(QString::number(source.OnDisk())));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.data()), n), data.mid(184, n));
        const auto loads = reader.Loads();
        // At least one progress report and the final one. The progress values stay below 1 and do
        // not fall, so 1.0 marks the end of the wait.
        QVERIFY(loads.size() >= 2);
        for (int i = 0; i + 1 < loads.size(); ++i) {
            QVERIFY(loads[i].first >= 0 && loads[i].first < 1);
            if (i > 0) QVERIFY(loads[i].first >= loads[i - 1].first);
        }
        QCOMPARE(loads.last().first, 1.0);
        QVERIFY(loads.last().second.isEmpty());
        // The read returns before the larger items are complete, so the download may still be
        // running here.
        source.Stop();
    }

    // A whole partial file streamed through the read callback comes out byte-exact.
    void streamsWholeFile() {
        Config::Get().pcache = 1;
        const QString name = NewName();
        const QByteArray data = Serve(name, 1500000);
        Standin hosts(root, Rate(3000000));
        QVERIFY(hosts.Running());
        QFile file(Local(name, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        source.SetPrefix(hosts.Domain() + kCourse);
        // False for an empty file, as there is nothing to read yet. The wait for Ready must
        // therefore come before the first read.
        QVERIFY(!source.Open(name, 1500000, 1));
        QTRY_VERIFY_WITH_TIMEOUT(source.Ready(), 5000);
        Reader reader;
        StreamIO io(source, reader);
        io.Begin(184, 1500000);
        QByteArray got;
        std::vector<uint8_t> buffer(Downloader::kLowWater);
        // The loop ends at AVERROR_EOF alone. Any other result that is not positive, 0 included,
        // fails the test with its number.
        for (int n; (n = StreamIO::Read(&io, buffer.data(), int(buffer.size()))) != AVERROR_EOF;) {
            QVERIFY2(n > 0, qPrintable(QString::number(n)));
            got.append(reinterpret_cast<const char*>(buffer.data()), n);
        }
        QCOMPARE(got, data.mid(184));
        // The last bytes can be read a moment before the downloader has finished its own work, so
        // this waits instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 3000);
    }

    // While the read waits: a pending seek answers "try again", a stop fails with
    // code 0, a stored download error fails with that error.
    void waitEnds_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("code"); // stored error code, -1: none stored
        QTest::newRow("seek") << "seek" << AVERROR(EAGAIN) << -1;
        QTest::newRow("stop") << "stop" << AVERROR_EXIT << 0;
        QTest::newRow("host says 582") << "582" << AVERROR_EXIT << 582;
        QTest::newRow("host says 581") << "581" << AVERROR_EXIT << 581;
        // The download has host 0 alone, so after its redirect there is nowhere left to go, and
        // the stored code is 580, not the 302 of the answer.
        QTest::newRow("only host redirects") << "302" << AVERROR_EXIT << 580;
        QTest::newRow("write fails") << "write" << AVERROR_EXIT << 13;
    }
    void waitEnds() {
        QFETCH(QString, cause);
        QFETCH(int, result);
        QFETCH(int, code);
        const QString name = NewName();
        const QByteArray data = Serve(name, 2000000);
        // At 100000 bytes per second the item takes about 20 s, so the wait cannot end through
        // arriving data within the 2 s allowed below.
        QJsonObject faults = Rate(100000);
        // toInt gives 0 for "seek", "stop" and "write", which keep the slow rule. A numeric cause
        // becomes the status of each answer.
        if (cause.toInt() > 0)
            faults = {{"rules", QJsonArray{QJsonObject{{"action", "status"}, {"status", cause.toInt()}}}}};
        Standin hosts(root, faults);
        QVERIFY(hosts.Running());
        QFile file(Local(name, data.left(5000)));
        // The "write" row opens the file read-only, so storing the first downloaded bytes fails
        // without any fault on the host's side.
        QVERIFY(file.open(cause == QLatin1String("write") ? QIODevice::ReadOnly
                                                          : QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        source.SetPrefix(hosts.Domain() + kCourse);
        QVERIFY(source.Open(name, 2000000, 1));
        Reader reader;
        StreamIO io(source, reader);
        io.Begin(184, 2000000);
        // Flips the switch while the test thread is blocked in Read. The delay lets the read get
        // into its wait first, and for the other causes the thread just sleeps.
        std::thread flip([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (cause == QLatin1String("seek"))
                reader.seek = true;
            else if (cause == QLatin1String("stop"))
                reader.stop = true;
        });
        std::vector<uint8_t> buffer(Downloader::kLowWater);
        QElapsedTimer clock;
        clock.start();
        const int n = StreamIO::Read(&io, buffer.data(), int(buffer.size()));
        const qint64 took = clock.elapsed();
        // Joined before the first check. A failing QCOMPARE returns from the function, and
        // destroying a thread that was not joined would end the whole program. The lambda also
        // refers to locals, which must outlive it.
        flip.join();
        QCOMPARE(n, result);
        QVERIFY(took < 2000);
        const QList<EX> errors = reader.Errors();
        if (code < 0) {
            QVERIFY(errors.isEmpty());
            // A seek is not an error, but the wait it cut short must still be reported as ended.
            QCOMPARE(reader.Loads().last().first, 1.0);
        } else {
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors[0].code, code);
            // For download failures the detail comes from the source as well. A stop has code 0
            // and no such detail to compare.
            if (code > 0) QCOMPARE(errors[0].detail, source.FileError());
        }
        // No cause may move the position, as no bytes were handed out: after "try again" a read
        // starts from the same place.
        QCOMPARE(io.Position(), qint64(0));
        source.Stop();
    }
};

QTEST_GUILESS_MAIN(TestStreamIO)
#include "tst_streamio.moc"
