// Hostile and damaged media through the whole engine: every file of the media file
// fuzz corpus, and damaged copies of a real packed file, played by quorvel-engine play
// for 2 s on the null sink. Each run ends with an error or at the end of its media,
// reports either at most once, and uses under 0.5 s of CPU from the start of its run.
// Several runs go at once so that the sweep takes seconds, not minutes.
#include "engine/media/MediaFile.h"
#include "tests/playback/PackedMedia.h"
#include "engine/media/MovaWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>
#include <vector>

namespace {
const QString Engine = QStringLiteral(QUORVEL_BINARY_DIR "/tools/engine/quorvel-engine");
const char* const Id = "5eed00000000000000000d01";
constexpr double PlaySeconds = 2;
constexpr double CpuLimit = 0.5;
constexpr int AtOnce = 8;

struct Case {
    QString name;
    QString folder; // holds <Id>.mova
    qint64 size = 0;
    // Shorter than its own header: as an item it is a download that has not arrived
    // yet. Its hosts are unreachable here, so it keeps waiting and reports nothing.
    bool waitsForDownload = false;
};

struct Outcome {
    int exitCode = -1;
    int errors = 0, ends = 0, loading = 0;
    int firstError = 0;
    double runCpu = -1;
    bool summary = false;
};

Outcome Parse(const QByteArray& out, int exitCode) {
    Outcome o;
    o.exitCode = exitCode;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject j = QJsonDocument::fromJson(line).object();
        if (j.contains("error")) {
            if (o.errors++ == 0) o.firstError = j.value("error").toInt();
        } else if (j.contains("playing") && j.value("playing").toInt() == -2) {
            ++o.ends;
        } else if (j.contains("loading")) {
            ++o.loading;
        } else if (j.value("summary").toBool()) {
            o.summary = true;
            o.runCpu = j.value("run_cpu_s").toDouble(-1);
        }
    }
    return o;
}
} // namespace

class TestPlaySweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sweep();

private:
    // Writes bytes as the item file of a new folder and adds the case.
    bool Add(const QString& name, const QByteArray& bytes);
    QTemporaryDir tmp;
    std::vector<Case> cases;
};

bool TestPlaySweep::Add(const QString& name, const QByteArray& bytes) {
    const QString folder = tmp.filePath(QString::number(cases.size()));
    if (!QDir().mkpath(folder)) return false;
    QFile f(folder + "/" + Id + ".mova");
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    // The item's media size is what follows the header; an unknown version is refused
    // by the header check whatever the size.
    const int version = bytes.isEmpty() ? 3 : uint8_t(bytes[0]);
    const int header = HeaderLength(version) > 0 ? HeaderLength(version) : 184;
    Case c{name, folder, bytes.size() - header};
    if (c.size < 0) {
        c.size = 1;
        c.waitsForDownload = true;
    }
    cases.push_back(c);
    return true;
}

void TestPlaySweep::initTestCase() {
    QVERIFY(QFileInfo(Engine).isExecutable());
    QVERIFY(tmp.isValid());
    const QByteArray id = QByteArray::fromHex(Id);

    // The corpus. Its checked headers name another item and carry digests the fuzzer
    // could not make: they are signed again for this item, so that the media stream
    // behind them is what gets played.
    const QDir corpus(QStringLiteral(QUORVEL_SOURCE_DIR "/fuzz/mova/corpus"));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 20);
    for (const QString& name : files) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        const int version = bytes.isEmpty() ? -1 : uint8_t(bytes[0]);
        if (version >= 1 && version <= 3 && bytes.size() >= HeaderLength(version))
            bytes = MakeHeader(version, id) + bytes.mid(HeaderLength(version));
        QVERIFY(Add(name, bytes));
    }

    // Damaged copies of a real packed item of one second.
    const QString made = tmp.filePath("made");
    QVERIFY(QDir().mkpath(made));
    QVERIFY(packed::Make(made, packed::AvSource(1), "in.mp4", Id));
    QFile source(made + "/" + Id + ".mova");
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    source.close();
    QVERIFY(Add("packed: intact", good));
    QByteArray digest = good;
    digest[20] = char(digest[20] ^ 0x01);
    QVERIFY(Add("packed: wrong digest", digest));
    QVERIFY(Add("packed: packet table cut short", good.left(1000)));
    QVERIFY(Add("packed: last packet cut short", good.left(good.size() - 100)));
    QByteArray broken = good;
    QRandomGenerator random(11);
    for (int i = 0; i < 200; ++i)
        broken[good.size() / 5 + int(random.bounded(good.size() - good.size() / 5))] =
            char(random.generate());
    QVERIFY(Add("packed: bytes broken in the packets", broken));
    const auto overwritten = [&](packed::Streams which) {
        QFile f(source.fileName());
        if (!f.open(QIODevice::WriteOnly) || f.write(good) != good.size()) return QByteArray();
        f.close();
        if (!packed::OverwritePayloads(f.fileName(), Id, which, 3)) return QByteArray();
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return f.readAll();
    };
    const QByteArray junk = overwritten(packed::Streams::All);
    QCOMPARE(junk.size(), good.size());
    QVERIFY(Add("packed: every payload overwritten", junk));
    const QByteArray noPictures = overwritten(packed::Streams::Video);
    QCOMPARE(noPictures.size(), good.size());
    QVERIFY(Add("packed: picture payloads overwritten", noPictures));
}

void TestPlaySweep::sweep() {
    struct Running {
        size_t index;
        std::unique_ptr<QProcess> process;
        QElapsedTimer since;
    };
    std::vector<Running> running;
    std::vector<Outcome> outcomes(cases.size());
    QStringList failures;
    size_t next = 0;
    QElapsedTimer total;
    total.start();
    while (next < cases.size() || !running.empty()) {
        while (running.size() < AtOnce && next < cases.size()) {
            const Case& c = cases[next];
            Running r{next++, std::make_unique<QProcess>(), {}};
            // Nothing is fetched for a complete file; one that is not finds its host
            // at a closed loopback port and keeps trying.
            r.process->start(Engine, {"play", "--folder", c.folder, "--id", Id, "--size",
                                      QString::number(c.size), "--seconds", QString::number(PlaySeconds),
                                      "--stem", "127.0.", "--prefix", "0.1:9/c/"});
            r.since.start();
            running.push_back(std::move(r));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        for (auto it = running.begin(); it != running.end();) {
            QProcess& p = *it->process;
            if (p.state() != QProcess::NotRunning && it->since.elapsed() < 60000) {
                ++it;
                continue;
            }
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(3000);
                failures << cases[it->index].name + ": still running after 60 s";
            }
            p.waitForFinished(1000);
            outcomes[it->index] = Parse(p.readAllStandardOutput(), p.exitCode());
            it = running.erase(it);
        }
    }

    std::map<QString, int> tally;
    double maxCpu = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        const QString why = QString("%1: exit %2, %3 errors (first %4), %5 ends, %6 s of CPU")
                                .arg(c.name)
                                .arg(o.exitCode)
                                .arg(o.errors)
                                .arg(o.firstError)
                                .arg(o.ends)
                                .arg(o.runCpu);
        if (o.exitCode != 0 || !o.summary || o.runCpu < 0) {
            failures << why + ": the run did not finish with its summary";
            continue;
        }
        if (o.errors > 1 || o.ends > 1) failures << why + ": reported more than once";
        if (o.runCpu >= CpuLimit) failures << why + ": too much CPU";
        if (c.waitsForDownload) {
            if (o.errors + o.ends != 0 || o.loading == 0) failures << why + ": should wait for its download";
            ++tally["waiting for the download"];
        } else {
            if (o.errors + o.ends == 0) failures << why + ": neither an error nor the end";
            ++tally[o.errors ? QString("error %1").arg(o.firstError) : QString("end")];
        }
        maxCpu = std::max(maxCpu, o.runCpu);
    }
    QStringList summary;
    for (const auto& [what, n] : tally)
        summary << QString("%1 × %2").arg(n).arg(what);
    qInfo().noquote() << cases.size() << "items in" << total.elapsed() / 1000.0 << "s:" << summary.join(", ")
                      << "; most CPU of a run" << maxCpu << "s";
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

QTEST_GUILESS_MAIN(TestPlaySweep)
#include "tst_playsweep.moc"
