// Replays the media file fuzz corpus through the fuzz entry under the normal
// build (and under the sanitizer builds of the suite): every file is read
// without a fault, hand-made ok-* files deliver packets and bad-* files are refused.
#include "fuzz/mova/FuzzMova.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestFuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void replay_data() {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(QUORVEL_SOURCE_DIR "/fuzz/mova/corpus"));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 20);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void replay() {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const int packets =
            FuzzMediaFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("ok-")))
            QVERIFY2(packets > 0, qPrintable(QString::number(packets)));
        if (name.startsWith(QLatin1String("bad-"))) QCOMPARE(packets, -1);
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzz_replay.moc"
