// Replays the corpora of the parser fuzz targets through their fuzz entries: every
// file is read without a fault (an entry traps when a reading breaks its promise),
// hand-made ok-* files are accepted and bad-* files refused.
#include "fuzz/captions/FuzzCaptions.h"
#include "fuzz/content/FuzzContent.h"
#include "fuzz/overlay/FuzzOverlay.h"
#include "fuzz/package/FuzzPackage.h"
#include "fuzz/reply/FuzzReply.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
using Entry = int (*)(const uint8_t*, size_t);

// Pairs a corpus folder under fuzz/ with the entry that reads its files; the folder name also
// starts the name of each test row.
struct Target {
    const char* folder;
    Entry entry;
};
const Target kTargets[] = {
    {"content", FuzzContent},
    {"package", FuzzCoursePackage},
    {"overlay", FuzzOverlay},
    {"reply", FuzzServiceReply},
    {"captions", FuzzCaptions},
};
} // namespace

class TestFuzzParsers : public QObject {
    Q_OBJECT
private slots:
    // Makes one row per corpus file. The row carries the index into kTargets, since an int fits a
    // test column without registering a type. A folder without an ok- file, such as a mistyped
    // one, ends the listing here, so a target cannot pass by replaying nothing.
    void replay_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        for (int t = 0; t < int(std::size(kTargets)); ++t) {
            const QDir dir(QStringLiteral(QUORVEL_SOURCE_DIR "/fuzz/") + QLatin1String(kTargets[t].folder) +
                           QStringLiteral("/corpus"));
            const QStringList files = dir.entryList(QDir::Files, QDir::Name);
            QVERIFY2(!files.filter(QRegularExpression(QStringLiteral("^ok-"))).isEmpty(), kTargets[t].folder);
            for (const QString& f : files)
                QTest::newRow(qPrintable(QLatin1String(kTargets[t].folder) + QLatin1Char('/') + f))
                    << t << dir.filePath(f);
        }
    }
    void replay() {
        QFETCH(int, target);
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An empty corpus file reaches the entry as size 0.
        const int result =
            kTargets[target].entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const QString name = QFileInfo(path).fileName();
        // The prefix decides what is checked: ok- needs 0 or more, bad- exactly -1. Under another
        // prefix the entry just has to return.
        if (name.startsWith(QLatin1String("ok-"))) QVERIFY2(result >= 0, qPrintable(QString::number(result)));
        if (name.startsWith(QLatin1String("bad-"))) QCOMPARE(result, -1);
    }
};

QTEST_GUILESS_MAIN(TestFuzzParsers)
#include "tst_fuzz_parsers.moc"
