// quorvel-engine fetch against the stand-in hosts: its JSON lines, its exit status,
// and a download killed midway that completes the same file when started again.
#include "Standin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {
const QString kCourse = QStringLiteral("00aa/11bb/22cc/");

QString Tool() {
    return QStringLiteral(QUORVEL_BINARY_DIR "/tools/engine/quorvel-engine");
}

struct Result {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QByteArray raw;
};
} // namespace

class TestFetch : public QObject {
    Q_OBJECT
    QString root;
    QString local;
    quint32 seed = 500;

    QString Serve(int mediaSize, QByteArray* data) {
        QByteArray id(12, '\0');
        for (int i = 0; i < 12; ++i)
            id[i] = static_cast<char>((seed * 13 + i * 7) & 0xff);
        *data = MakeMediaFile(id, mediaSize, seed++);
        QDir().mkpath(root + QLatin1Char('/') + kCourse);
        const QString name = QString::fromLatin1(id.toHex());
        QFile file(root + QLatin1Char('/') + kCourse + name + QStringLiteral(".mova"));
        if (file.open(QIODevice::WriteOnly)) file.write(*data);
        return name;
    }
    QStringList Arguments(const Standin& hosts, const QString& id, int mediaSize) const {
        return {QStringLiteral("fetch"),
                QStringLiteral("--folder"),
                local,
                QStringLiteral("--id"),
                id,
                QStringLiteral("--size"),
                QString::number(mediaSize),
                QStringLiteral("--mask"),
                QStringLiteral("0"),
                QStringLiteral("--stem"),
                QStringLiteral("127.0."),
                QStringLiteral("--prefix"),
                hosts.Domain() + kCourse,
                QStringLiteral("--cache"),
                QStringLiteral("1")};
    }
    static Result Fetch(const QStringList& arguments) {
        QProcess process;
        process.start(Tool(), arguments);
        Result result;
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.raw = process.readAllStandardOutput();
        for (const QByteArray& line : result.raw.split('\n'))
            if (!line.isEmpty()) result.lines.append(QJsonDocument::fromJson(line).object());
        return result;
    }
    QString LocalPath(const QString& name) const {
        return local + QLatin1Char('/') + name + QStringLiteral(".mova");
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(Tool()), qPrintable(Tool()));
        root = ScratchFolder(QStringLiteral("hosts"));
        local = ScratchFolder(QStringLiteral("course"));
    }

    void streamsAndReportsLoading() {
        QByteArray data;
        const QString name = Serve(2500000, &data);
        Standin hosts(root, {}, {QStringLiteral("--rate"), QStringLiteral("4000000")});
        QVERIFY(hosts.Running());
        const Result result = Fetch(Arguments(hosts, name.toUpper(), 2500000));
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.lines.size() >= 3);
        QVERIFY(result.raw.endsWith("{\"event\":\"done\",\"bytes\":2500000}\n"));
        bool partway = false;
        for (int i = 0; i + 1 < result.lines.size(); ++i) {
            const QJsonObject& line = result.lines[i];
            QCOMPARE(line.value(QStringLiteral("event")).toString(), QStringLiteral("loading"));
            const double fraction = line.value(QStringLiteral("fraction")).toDouble(-1);
            QVERIFY(fraction >= 0 && fraction <= 1);
            partway = partway || (fraction > 0 && fraction < 1);
            QVERIFY(line.contains(QStringLiteral("text")));
        }
        QVERIFY(partway);
        QCOMPARE(FileDigest(LocalPath(name)),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());

        // Played again: the file is complete, no request, the same stream.
        const int before = hosts.MediaRequests().size();
        const Result again = Fetch(Arguments(hosts, name, 2500000));
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.lines.last().value(QStringLiteral("bytes")).toInt(), 2500000);
        QTest::qWait(100);
        QCOMPARE(hosts.MediaRequests().size(), before);
    }

    void errors_data() {
        QTest::addColumn<int>("status"); // what the host answers, 0: the file
        QTest::addColumn<bool>("wrongId");
        QTest::addColumn<int>("code");
        QTest::newRow("host answers 581") << 581 << false << 581;
        QTest::newRow("host answers 582") << 582 << false << 582;
        QTest::newRow("only host lacks the file") << 302 << false << 580;
        QTest::newRow("header of another item") << 0 << true << 15;
        QTest::newRow("every host answers 500") << 500 << false << 582;
    }
    void errors() {
        QFETCH(int, status);
        QFETCH(bool, wrongId);
        QFETCH(int, code);
        QByteArray data;
        QString name = Serve(300000, &data);
        QJsonObject faults;
        if (status) faults = {{"rules", QJsonArray{QJsonObject{{"action", "status"}, {"status", status}}}}};
        Standin hosts(root, faults);
        QVERIFY(hosts.Running());
        if (wrongId) { // the host holds another item's file under this name
            const QString other = QStringLiteral("ffffffffffffffffffffffff");
            QFile::copy(root + QLatin1Char('/') + kCourse + name + QStringLiteral(".mova"),
                        root + QLatin1Char('/') + kCourse + other + QStringLiteral(".mova"));
            name = other;
        }
        QElapsedTimer clock;
        clock.start();
        const Result result = Fetch(Arguments(hosts, name, 300000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(result.exitCode, 1);
        const QJsonObject last = result.lines.last();
        QCOMPARE(last.value(QStringLiteral("event")).toString(), QStringLiteral("error"));
        QCOMPARE(last.value(QStringLiteral("code")).toInt(), code);
        QVERIFY(last.contains(QStringLiteral("detail")));
        QVERIFY(last.contains(QStringLiteral("text")));
        QVERIFY(result.raw.contains("{\"event\":\"error\",\"code\":" + QByteArray::number(code)));
        // A hopeless host ends soon, after a bounded number of requests, and leaves a
        // prefix of the item.
        const int requests = hosts.MediaRequests().size();
        qInfo("error %d after %d requests in %lld ms", code, requests, elapsed);
        QVERIFY(elapsed < 60000);
        QVERIFY(requests < 50);
        QFile local(LocalPath(name));
        QVERIFY(local.open(QIODevice::ReadOnly));
        const QByteArray kept = local.readAll();
        QVERIFY(kept.size() <= data.size());
        if (!wrongId) QCOMPARE(kept, data.left(kept.size()));
    }

    // Hosts that send more than the item or ignore the offset of a resume: the fetch
    // completes with exactly the item's bytes.
    void hostileHosts_data() {
        QTest::addColumn<int>("have"); // bytes of the local file before the fetch
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("requests");
        QTest::newRow("every host holds a longer copy")
            << 0 << QJsonObject{{"action", "longer"}, {"extra", 100000}} << 1;
        QTest::newRow("the first host ignores the offset")
            << 100000 << QJsonObject{{"attempt", 0}, {"action", "from_start"}} << 2;
    }
    void hostileHosts() {
        QFETCH(int, have);
        QFETCH(QJsonObject, rule);
        QFETCH(int, requests);
        QByteArray data;
        const QString name = Serve(300000, &data);
        {
            QFile local(LocalPath(name));
            QVERIFY(local.open(QIODevice::WriteOnly | QIODevice::Truncate));
            local.write(data.left(have));
        }
        Standin hosts(root, {{"rules", QJsonArray{rule}}});
        QVERIFY(hosts.Running());
        const Result result = Fetch(Arguments(hosts, name, 300000));
        QVERIFY2(result.exitCode == 0, result.raw.right(300).constData());
        QVERIFY(result.raw.endsWith("{\"event\":\"done\",\"bytes\":300000}\n"));
        QCOMPARE(QFileInfo(LocalPath(name)).size(), qint64(data.size()));
        QCOMPARE(FileDigest(LocalPath(name)),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        const QList<QJsonObject> log = hosts.WaitMedia(requests);
        QCOMPARE(log.size(), requests);
        for (const QJsonObject& request : log)
            QCOMPARE(QueryField(request, "bytes"), QString::number(have));
    }

    // The first reply breaks off inside the header: the header is checked only once
    // the retry has brought the rest of it, and the fetch completes.
    void headerInTwoReplies() {
        QByteArray data;
        const QString name = Serve(300000, &data);
        const QJsonObject faults{
            {"rules", QJsonArray{QJsonObject{{"attempt", 0}, {"action", "drop"}, {"after", 100}}}}};
        Standin hosts(root, faults);
        QVERIFY(hosts.Running());
        const Result result = Fetch(Arguments(hosts, name, 300000));
        QVERIFY2(result.exitCode == 0, result.raw.right(300).constData());
        QVERIFY(result.raw.endsWith("{\"event\":\"done\",\"bytes\":300000}\n"));
        QCOMPARE(FileDigest(LocalPath(name)),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        // Two attempts: the first broken off after 100 bytes, the second from byte 100.
        // Qt's HTTP layer may send the first once more by itself when the connection
        // drops before it has read the status line (nothing of it reaches the file);
        // such a repeat carries the same attempt number.
        const auto attempts = [](const QList<QJsonObject>& log) {
            QSet<QString> seen;
            for (const QJsonObject& request : log)
                seen.insert(QueryField(request, "r"));
            return seen;
        };
        const QSet<QString> both{QStringLiteral("0"), QStringLiteral("1")};
        const QList<QJsonObject> log =
            hosts.WaitMedia([&](const QList<QJsonObject>& l) { return attempts(l) == both; }, 5000);
        for (const QJsonObject& request : log)
            if (QueryField(request, "r") == QLatin1String("1"))
                QCOMPARE(QueryField(request, "bytes"), QStringLiteral("100"));
        QCOMPARE(attempts(log), both);
    }

    void badArguments() {
        QProcess process;
        process.start(Tool(), {QStringLiteral("fetch"), QStringLiteral("--folder"), local,
                               QStringLiteral("--id"), QStringLiteral("../../etc/passwd"),
                               QStringLiteral("--size"), QStringLiteral("10"), QStringLiteral("--mask"),
                               QStringLiteral("1"), QStringLiteral("--prefix"), QStringLiteral(".1:9/")});
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    // A fetch killed midway leaves a prefix; the next one asks for the rest and
    // completes the same file.
    void killedAndResumed() {
        QByteArray data;
        const QString name = Serve(1500000, &data);
        // the first request crawls, later ones run at full speed
        const QJsonObject faults{
            {"rules", QJsonArray{QJsonObject{{"action", "rate"}, {"rate", 300000}, {"times", 1}}}}};
        Standin hosts(root, faults);
        QVERIFY(hosts.Running());
        QProcess first;
        first.start(Tool(), Arguments(hosts, name, 1500000));
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(LocalPath(name)).size() > 200000, 5000);
        first.kill();
        QVERIFY(first.waitForFinished(3000));
        const qint64 kept = QFileInfo(LocalPath(name)).size();
        QVERIFY(kept > 0 && kept < data.size());

        const Result second = Fetch(Arguments(hosts, name, 1500000));
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(FileDigest(LocalPath(name)),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        const QList<QJsonObject> log = hosts.WaitMedia(2, 5000);
        QCOMPARE(log.size(), 2);
        // the killed request may be logged after the resumed one
        const QJsonObject& resumed = log[QueryField(log[0], "bytes") == QLatin1String("0") ? 1 : 0];
        QCOMPARE(QueryField(resumed, "bytes"), QString::number(kept));
        QCOMPARE(QueryField(resumed, "r"), QStringLiteral("0"));
        QCOMPARE(QueryField(resumed, "f"), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"
