// Thirty downloads through flaky hosts: connections dropped at random offsets,
// stalls, 500 restarts, hosts that send the client elsewhere, replies that end
// early, hosts that ignore the offset of a resume and hosts whose copy is longer than
// the item. Every run must end with a file byte-identical to the source.
#include "Standin.h"
#include "engine/stream/Downloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
const QString kCourse = QStringLiteral("fa/17/ed/");
constexpr int kRuns = 30;
// Also the size of a batch: the next three start when the slowest of the current three has ended.
constexpr int kAtOnce = 3; // downloads running side by side

// One download with all that is needed to check and report it. The order of the last two members
// matters: members are destroyed in reverse, so the Downloader goes before the file it was built
// on, even when a failed check leaves the test early.
struct Run {
    quint32 seed = 0;
    QString name;
    QByteArray data;
    // Bit set of the hosts the downloader may use, so bit 3 stands for host 3.
    int mask = 0;
    QByteArray have; // what the player's file holds before the run
    QStringList faults;
    std::unique_ptr<QFile> file;
    std::unique_ptr<Downloader> source;
};

// Counts set bits. mask & (mask - 1) clears the lowest one, so 10 (binary 1010) becomes 8, then 0,
// and the result is 2 after two rounds.
int Bits(int mask) {
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}
} // namespace

// One test in two stages. First the files and fault rules of the thirty runs are drawn, since the
// hosts take the whole rule list at their start. Then the runs are downloaded in batches against
// that one Standin, and each result is compared with the data kept in memory.
class TestStreamFaults : public QObject {
    Q_OBJECT
private slots:
    void randomFaults() {
        const QString root = ScratchFolder(QStringLiteral("hosts"));
        const QString local = ScratchFolder(QStringLiteral("course"));
        QDir().mkpath(root + QLatin1Char('/') + kCourse);
        // Sized once and not resized later, so the Run references taken in the loops stay valid.
        std::vector<Run> runs(kRuns);
        QJsonArray rules;
        for (int i = 0; i < kRuns; ++i) {
            Run& run = runs[i];
            // Seeds run from 7000 to 7029 and each run has its own generator, so the seed in a
            // failure message is enough to rebuild that run. A draw added or moved below shifts
            // the later draws of the run and so changes its faults.
            run.seed = 7000 + i;
            QRandomGenerator random(run.seed);
            QByteArray id(12, '\0');
            for (char& c : id)
                c = static_cast<char>(random.bounded(256));
            // The 12 random bytes become 24 hex digits. The same id goes into the data, so name
            // and content belong together.
            run.name = QString::fromLatin1(id.toHex());
            run.data = MakeMediaFile(id, 150000 + random.bounded(250000), run.seed);
            QFile served(root + QLatin1Char('/') + kCourse + run.name + QStringLiteral(".mova"));
            QVERIFY(served.open(QIODevice::WriteOnly));
            // The file is closed at the end of this loop pass, so it is complete on disk before
            // the hosts start.
            served.write(run.data);
            // one to three hosts among bits 0-9
            while (Bits(run.mask) < 1 + random.bounded(3))
                run.mask |= 1 << random.bounded(10);
            // some runs continue a partial file
            if (random.bounded(3) == 0) run.have = run.data.left(random.bounded(run.data.size() / 2));
            int redirects = Bits(run.mask) - 1; // at least one host must stay
            // One run in five may stall, and at most once, as a stall costs real time.
            int stalls = random.bounded(5) == 0 ? 1 : 0;
            // Rules cover attempts 0 to count - 1, three at most, so a later attempt meets no rule
            // and can finish the item.
            const int count = 1 + random.bounded(3);
            for (int attempt = 0; attempt < count; ++attempt) {
                // The path ties the rule to this run. The runs share one set of hosts, and the
                // attempt numbers alone would mix them up.
                QJsonObject rule{{"path", run.name}, {"attempt", attempt}};
                const int size = run.data.size();
                switch (random.bounded(7)) {
                case 0:
                    rule.insert(QStringLiteral("action"), QStringLiteral("status"));
                    rule.insert(QStringLiteral("status"), 500);
                    run.faults << QStringLiteral("500");
                    break;
                case 1:
                    // A run with one host starts with redirects at 0, so a draw of 1 moves on to
                    // the stall case, and to "short" if no stall is left. With three hosts at most
                    // two attempts are redirected.
                    if (redirects > 0) {
                        --redirects;
                        rule.insert(QStringLiteral("action"), QStringLiteral("status"));
                        rule.insert(QStringLiteral("status"), 302);
                        run.faults << QStringLiteral("302");
                        break;
                    }
                    [[fallthrough]];
                case 2:
                    if (stalls > 0) {
                        --stalls;
                        rule.insert(QStringLiteral("action"), QStringLiteral("stall"));
                        rule.insert(QStringLiteral("after"), random.bounded(size / 2));
                        rule.insert(QStringLiteral("seconds"), 1.5);
                        run.faults << QStringLiteral("stall");
                        break;
                    }
                    [[fallthrough]];
                case 3:
                    rule.insert(QStringLiteral("action"), QStringLiteral("short"));
                    // Below half the file size, so the cut falls well before its end.
                    rule.insert(QStringLiteral("after"), random.bounded(size / 2));
                    run.faults << QStringLiteral("short");
                    break;
                case 4:
                    // the offset of a resume is ignored: sends from byte 0
                    rule.insert(QStringLiteral("action"), QStringLiteral("from_start"));
                    run.faults << QStringLiteral("from_start");
                    break;
                case 5:
                    // a copy longer than the item, with or without its length
                    rule.insert(QStringLiteral("action"), QStringLiteral("longer"));
                    // At least one extra byte, or the copy would not be longer than the item.
                    rule.insert(QStringLiteral("extra"), 1 + random.bounded(200000));
                    rule.insert(QStringLiteral("length"), random.bounded(2) == 0);
                    run.faults << QStringLiteral("longer");
                    break;
                default:
                    rule.insert(QStringLiteral("action"), QStringLiteral("drop"));
                    rule.insert(QStringLiteral("after"), random.bounded(size / 2));
                    run.faults << QStringLiteral("drop");
                    break;
                }
                rules.append(rule);
            }
        }
        Standin hosts(root, {{"rules", rules}});
        QVERIFY(hosts.Running());

        QElapsedTimer clock;
        clock.start();
        for (int first = 0; first < kRuns; first += kAtOnce) {
            const int last = std::min(first + kAtOnce, kRuns);
            // Starts the whole batch before the loop below waits for any of it, otherwise the
            // downloads would run one by one.
            for (int i = first; i < last; ++i) {
                Run& run = runs[i];
                const QString path = local + QLatin1Char('/') + run.name + QStringLiteral(".mova");
                {
                    // The inner block closes this file, which flushes the old bytes before the
                    // path is opened again for the download. An empty `have` leaves an empty file,
                    // a start from nothing.
                    QFile seed(path);
                    QVERIFY(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    seed.write(run.have);
                }
                run.file = std::make_unique<QFile>(path);
                QVERIFY(run.file->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
                run.source = std::make_unique<Downloader>(*run.file);
                run.source->SetPrefix(hosts.Domain() + kCourse);
                // The generator is held by value inside the lambda, hence `mutable`: it advances
                // with each call and starts from the run's seed, which makes the downloader's
                // random choices repeatable.
                run.source->SetRandom(
                    [random = QRandomGenerator(run.seed)]() mutable { return random.generate(); });
                // Open takes the size without the 184 bytes that stand ahead of the media, while
                // run.data includes them.
                run.source->Open(run.name, run.data.size() - 184, run.mask);
            }
            for (int i = first; i < last; ++i) {
                Run& run = runs[i];
                const QString what = QStringLiteral("seed %1, mask %2, had %3, faults %4")
                                         .arg(run.seed)
                                         .arg(run.mask)
                                         .arg(run.have.size())
                                         .arg(run.faults.join(QLatin1Char(' ')));
                QTRY_VERIFY2_WITH_TIMEOUT(!run.source->Busy(), qPrintable(what), 15000);
                QVERIFY2(run.source->Error() == 0, qPrintable(what));
                // The downloader works on this file, so it must be gone before the file is closed
                // and read back.
                run.source.reset();
                run.file->close();
                // Compares the whole file, length included. Bytes stored at a wrong offset after
                // an ignored resume, or filler kept from a longer copy, would change the digest.
                QVERIFY2(FileDigest(run.file->fileName()) ==
                             QCryptographicHash::hash(run.data, QCryptographicHash::Sha256).toHex(),
                         qPrintable(what));
            }
        }
        qInfo("%d runs in %lld ms", kRuns, clock.elapsed());
        // A limit for the thirty runs together. The 15 s above bound one wait, so ten slow batches
        // could pass there and still fail here.
        QVERIFY(clock.elapsed() < 60000);
    }
};

QTEST_GUILESS_MAIN(TestStreamFaults)
#include "tst_streamfaults.moc"
