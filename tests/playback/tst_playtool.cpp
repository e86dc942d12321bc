// quorvel-engine play end to end: JSON lines for every signal and the summary, played
// to the end of a short packed item on the null sink, with a seek on the way.
#include "tests/playback/PackedMedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the quorvel-engine binary as a child process and judges it by its exit code and the JSON
// lines on its standard output. The two playing tests each pack a short clip into a temporary
// folder, start the tool on it and walk through the lines after it has exited. The option tests
// need no media, since the tool is expected to stop before playing. Tests share only the item id
// and the path of the binary, so they can run in any order.
class TestPlayTool : public QObject {
    Q_OBJECT
private slots:
    void playsToTheEnd();
    void asksAtItsTimes();
    void refusesBadOptions_data();
    void refusesBadOptions();
};

namespace {
// Used both as the name of the packed file and as the --id option, so the two must stay the same.
// The tool refuses a short id such as "abcd".
const char* const Id = "5eed0000000000000000b0a1";
// The path is fixed at compile time from the build folder, so the tool has to be built there
// before these tests run.
const QString Engine = QStringLiteral(QUORVEL_BINARY_DIR "/tools/engine/quorvel-engine");
} // namespace

void TestPlayTool::playsToTheEnd() {
    QTemporaryDir dir;
    QVERIFY(packed::Make(dir.path(), packed::AvSource(5), "in.mp4", Id));
    // --size counts the media only, so the 184 bytes of the header in front of it are taken off
    // the file size.
    const qint64 size = QFileInfo(dir.filePath(QString(Id) + ".mova")).size() - 184;

    QProcess play;
    // "3:0@1" asks, one second into the run, for a seek to second 3 of the 5 s clip. The rest then
    // plays to the end, so no --seconds is given.
    play.start(Engine, {"play", "--folder", dir.path(), "--id", Id, "--size", QString::number(size),
                        "--surface", "160x120", "--seek", "3:0@1"});
    QVERIFY(play.waitForFinished(30000));
    QCOMPARE(play.exitCode(), 0);
    QList<QJsonObject> lines;
    // The output ends in a newline, so split yields an empty last piece. Without the filter,
    // lines.last() would be an empty object instead of the summary.
    for (const QByteArray& line : play.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) lines << QJsonDocument::fromJson(line).object();
    QVERIFY(lines.size() > 20);
    // A missing key reads as 0, so this fails for a first line of another kind as well as for
    // another value.
    QCOMPARE(lines.first().value("playing").toInt(), -1);
    bool started = false, seeked = false, ended = false;
    int paints = 0;
    for (const QJsonObject& o : lines) {
        if (o.contains("started")) {
            started = true;
            // The source is 320 x 240, while the paints below come at the 160 x 120 of --surface:
            // started reports the media, paint reports the surface.
            QCOMPARE(o.value("width").toInt(), 320);
            QCOMPARE(o.value("height").toInt(), 240);
        }
        if (o.contains("paint")) {
            ++paints;
            QCOMPARE(o.value("format").toString(), QString("bgra"));
            QCOMPARE(o.value("width").toInt(), 160);
            QCOMPARE(o.value("height").toInt(), 120);
        }
        if (o.contains("playing") && o.value("seeked").toBool()) {
            seeked = true;
            // One second of slack either side of the requested second 3.
            QVERIFY(o.value("playing").toInt() >= 2 && o.value("playing").toInt() <= 4);
        }
        // A playing value of -2 marks the end of the media; ordinary values are seconds.
        if (o.value("playing").toInt() == -2) ended = true;
        QVERIFY(!o.contains("error"));
    }
    QVERIFY(started && seeked && ended);
    const QJsonObject summary = lines.last();
    QVERIFY(summary.value("summary").toBool());
    // The tool's own count has to match the paint lines seen here. Decoded may be higher, since a
    // decoded frame need not be shown.
    QCOMPARE(summary.value("shown").toInt(), paints);
    QVERIFY(summary.value("decoded").toInt() >= paints);
    QVERIFY(summary.value("first_frame_ms").toDouble() > 0);
    QCOMPARE(summary.value("seek_ms").toArray().size(), 1);
    QVERIFY(summary.value("cpu_s").toDouble() > 0);
    // the run's share, without start-up, and the decoder thread's share of that
    const double run = summary.value("run_cpu_s").toDouble(),
                 decoder = summary.value("decoder_cpu_s").toDouble();
    QVERIFY2(run > 0 && run <= summary.value("cpu_s").toDouble(), qPrintable(QString::number(run)));
    QVERIFY2(decoder > 0 && decoder <= run, qPrintable(QString::number(decoder)));
    QVERIFY(summary.value("peak_rss_mb").toDouble() > 1);
}

void TestPlayTool::asksAtItsTimes() {
    // Seeks and the stop are asked for at the times given, on the run's clock: never
    // before, and late only by what the event loop needs to get round to it (a coarse
    // timer, the toolkit's default from 2 s on, fires up to 5 % either side).
    QTemporaryDir dir;
    QVERIFY(packed::Make(dir.path(), packed::AvSource(8), "in.mp4", Id));
    const qint64 size = QFileInfo(dir.filePath(QString(Id) + ".mova")).size() - 184;
    QProcess play;
    // The clip is long enough that the end does not come before the stop. At normal speed the seek
    // at 3.3 s goes to second 6, the next one at 4.4 s finds playback near 7.1 of 8, and the stop
    // comes near 3.1.
    play.start(Engine, {"play", "--folder", dir.path(), "--id", Id, "--size", QString::number(size),
                        "--surface", "160x120", "--seek", "1:0@2.2", "--seek", "6:0@3.3", "--seek", "2:0@4.4",
                        "--seconds", "5.5"});
    QVERIFY(play.waitForFinished(30000));
    QCOMPARE(play.exitCode(), 0);
    QList<double> asked;
    for (const QByteArray& line : play.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Seeks and the stop go into one list in output order, which is also the order of the due
        // times. Empty lines parse to an empty object and add nothing.
        if (o.contains("seek_asked") || o.contains("stop_asked")) asked << o.value("ms").toDouble();
        QVERIFY(!o.contains("error"));
    }
    const QList<double> due{2200, 3300, 4400, 5500};
    // The sizes are compared first, because the loop below indexes asked by due's length.
    QCOMPARE(asked.size(), due.size());
    // The 60 ms allowance is tighter than a coarse timer's 5 %, which is already 110 ms at 2200,
    // so such a timer could miss it.
    for (int i = 0; i < due.size(); ++i)
        QVERIFY2(asked[i] >= due[i] && asked[i] <= due[i] + 60,
                 qPrintable(QString("asked at %1 ms for %2 ms").arg(asked[i]).arg(due[i])));
}

// Each row is meant to break one option only, so that the refusal can be put down to that option.
// "3:5@1" differs from the accepted "3:0@1" in a single digit, and "12" has no second dimension.
void TestPlayTool::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no id") << QStringList{"play", "--folder", "/tmp", "--size", "100"};
    QTest::newRow("short id") << QStringList{"play", "--folder", "/tmp", "--id", "abcd", "--size", "100"};
    QTest::newRow("bad seek") << QStringList{"play",   "--folder", "/tmp",   "--id", Id,
                                             "--size", "100",      "--seek", "3:5@1"};
    QTest::newRow("bad rate") << QStringList{"play",   "--folder", "/tmp",   "--id", Id,
                                             "--size", "100",      "--rate", "9"};
    QTest::newRow("bad surface") << QStringList{"play",   "--folder", "/tmp",      "--id", Id,
                                                "--size", "100",      "--surface", "12"};
}

void TestPlayTool::refusesBadOptions() {
    QFETCH(QStringList, args);
    QProcess play;
    play.start(Engine, args);
    QVERIFY(play.waitForFinished(10000));
    // Exit code 2 stands for refused options, and nothing may reach standard output, where a
    // reader expects JSON lines.
    QCOMPARE(play.exitCode(), 2);
    QVERIFY(play.readAllStandardOutput().isEmpty());
}

// A core application is enough for QProcess, so no display is needed.
QTEST_GUILESS_MAIN(TestPlayTool)
#include "tst_playtool.moc"
