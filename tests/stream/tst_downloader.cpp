// The streaming source against the stand-in download hosts: real files, real HTTP
// on loopback, the request log of the stand-in as the witness.
#include "Standin.h"
#include "app/EX.h"
#include "engine/stream/Downloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <mutex>

namespace {
const QString kCourse = QStringLiteral("0a0b0c0d0e0f101112131415/3f2e/1d1c1b1a1918171615141312/");

struct Item {
    QString name;    // hex identifier (no extension)
    QByteArray data; // the complete file as the hosts serve it
    int mediaSize = 0;
};
} // namespace

class TestDownloader : public QObject {
    Q_OBJECT
    QString root;  // what the hosts serve
    QString local; // the course folder of the player
    quint32 seed = 1;

    // A new item served by the hosts; version rewrites the header's version byte.
    Item Serve(int mediaSize, int version = 3) {
        Item item;
        QByteArray id(12, '\0');
        for (int i = 0; i < 12; ++i)
            id[i] = static_cast<char>((seed * 37 + i * 11) & 0xff);
        item.name = QString::fromLatin1(id.toHex());
        item.data = MakeMediaFile(id, mediaSize, seed++);
        item.data[0] = static_cast<char>(version);
        item.mediaSize = mediaSize - (version == 0 || version == 2 ? 2 : 0);
        QDir().mkpath(root + QLatin1Char('/') + kCourse);
        QFile file(root + QLatin1Char('/') + kCourse + item.name + QStringLiteral(".mova"));
        if (file.open(QIODevice::WriteOnly)) file.write(item.data);
        return item;
    }
    // The player's copy of an item, holding the given bytes.
    QString Local(const Item& item, const QByteArray& bytes) {
        const QString path = local + QLatin1Char('/') + item.name + QStringLiteral(".mova");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
        return path;
    }
    static void Setup(Downloader& source, const Standin& hosts) {
        source.SetStem(QStringLiteral("127.0."));
        source.SetPrefix(hosts.Domain() + kCourse);
    }
    static QJsonObject Rules(const QJsonArray& rules) { return {{"rules", rules}}; }
    static QByteArray Digest(const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }
    // The requests of a log by attempt number. The toolkit's HTTP layer may send a
    // request whose connection broke once more by itself: such a repeat carries the
    // same attempt number, and it must ask for the same offset.
    struct AttemptLog {
        QList<QJsonObject> first; // each attempt's first arrival, in attempt order
        int repeats = 0;
        bool repeatsAskSame = true;
    };
    static AttemptLog Attempts(const QList<QJsonObject>& log) {
        QMap<int, QJsonObject> first;
        AttemptLog result;
        for (const QJsonObject& request : log) {
            const int r = QueryField(request, "r").toInt();
            const auto known = first.find(r);
            if (known == first.end()) {
                first.insert(r, request);
                continue;
            }
            ++result.repeats;
            result.repeatsAskSame =
                result.repeatsAskSame && QueryField(request, "bytes") == QueryField(*known, "bytes");
            if (request.value(QStringLiteral("seq")).toInt() < known->value(QStringLiteral("seq")).toInt())
                *known = request;
        }
        result.first = first.values();
        return result;
    }
    // Seconds from the end of one logged request to the arrival of the next.
    static double Gap(const QJsonObject& before, const QJsonObject& after) {
        return after.value(QStringLiteral("arrived")).toDouble() -
               before.value(QStringLiteral("time")).toDouble();
    }

private slots:
    void initTestCase() {
        root = ScratchFolder(QStringLiteral("hosts"));
        local = ScratchFolder(QStringLiteral("course"));
    }

    void completeFileNeedsNoRequest() {
        const Item item = Serve(4000);
        Standin hosts(root);
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QVERIFY(source.Open(item.name, item.mediaSize, 1));
        QVERIFY(source.Ready());
        QVERIFY(!source.Busy());
        QCOMPARE(source.OnDisk(), qint64(item.data.size()));
        QTest::qWait(300);
        QCOMPARE(hosts.MediaRequests().size(), 0);
    }

    // Which partial files may be read at once, and that every one completes exactly.
    void readyRule_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("have");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("empty") << 3 << 0 << false;
        QTest::newRow("v3, 185 bytes") << 3 << 185 << false;
        QTest::newRow("v3, 186 bytes") << 3 << 186 << true;
        QTest::newRow("v3, 60000 bytes") << 3 << 60000 << true;
        QTest::newRow("v1, 60000 bytes") << 1 << 60000 << false;
        QTest::newRow("v2, 1000 bytes") << 2 << 1000 << false;
    }
    void readyRule() {
        QFETCH(int, version);
        QFETCH(int, have);
        QFETCH(bool, atOnce);
        const Item item = Serve(100000, version);
        Standin hosts(root, Rules({QJsonObject{{"action", "rate"}, {"rate", 400000}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(have)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        std::atomic<int> chunks{0}; // availability updates, sent from the download thread
        connect(
            &source, &Downloader::Downloaded, &source, [&] { chunks.fetch_add(1); }, Qt::DirectConnection);
        QCOMPARE(source.Open(item.name, item.mediaSize, 1), atOnce);
        QCOMPARE(source.Ready(), false); // set only by data, never by Open for a partial file
        QTRY_VERIFY_WITH_TIMEOUT(source.Ready(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 10000);
        QCOMPARE(source.Error(), 0);
        QVERIFY(chunks.load() >= 1);
        QCOMPARE(source.OnDisk(), qint64(item.data.size()));
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
        const QList<QJsonObject> log = hosts.WaitMedia(1);
        QCOMPARE(log.size(), 1);
        QCOMPARE(QueryField(log[0], "bytes"), QString::number(have));
        QCOMPARE(QueryField(log[0], "f"), QString::number(have ? version : 3));
        QCOMPARE(QueryField(log[0], "r"), QStringLiteral("0"));
        QCOMPARE(QueryField(log[0], "v"), QStringLiteral("33"));
        QCOMPARE(log[0].value(QStringLiteral("style")).toString(), QStringLiteral("stream"));
    }

    // The reader checks the header as soon as it sees ready: a first reply that ends
    // before the whole header is on disk must not set it.
    void readyWaitsForTheHeader_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("have"); // bytes of the player's file before the run
        QTest::addColumn<int>("cut");  // body bytes of the first reply
        QTest::addColumn<int>("header");
        QTest::newRow("new file, 100 bytes") << 3 << 0 << 100 << 184;
        QTest::newRow("new file, 183 bytes") << 3 << 0 << 183 << 184;
        QTest::newRow("v2, 185 bytes") << 2 << 0 << 185 << 186;
        QTest::newRow("v1 file of 100 bytes, 50 more") << 1 << 100 << 50 << 184;
        QTest::newRow("new file, 184 bytes") << 3 << 0 << 184 << 184;
    }
    void readyWaitsForTheHeader() {
        QFETCH(int, version);
        QFETCH(int, have);
        QFETCH(int, cut);
        QFETCH(int, header);
        const Item item = Serve(20000, version);
        Standin hosts(root, Rules({QJsonObject{{"attempt", 0}, {"action", "drop"}, {"after", cut}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(have)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QVERIFY(!source.Open(item.name, item.mediaSize, 1));
        // The retry comes 0.2 s after the first reply: polling sees the bytes on disk
        // at the moment ready is first set.
        qint64 onDiskWhenReady = -1;
        QElapsedTimer clock;
        clock.start();
        while (onDiskWhenReady < 0 && clock.elapsed() < 5000) {
            if (source.Ready()) onDiskWhenReady = source.OnDisk();
            QThread::msleep(2);
        }
        QVERIFY2(onDiskWhenReady >= header, qPrintable(QString::number(onDiskWhenReady)));
        if (have + cut >= header) QCOMPARE(onDiskWhenReady, qint64(have + cut)); // no later than that
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), 0);
        // A loaded machine may let the retry time out once more: only the resume point counts.
        const QList<QJsonObject> log = hosts.WaitMedia(2);
        QVERIFY(log.size() >= 2);
        if (log.size() > 2)
            for (const QJsonObject& request : log)
                qInfo("%s", QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
        QCOMPARE(QueryField(log[1], "r"), QStringLiteral("1"));
        QCOMPARE(QueryField(log[1], "bytes"), QString::number(have + cut));
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
    }

    // A version byte above 3 on disk is a damaged header (the hosts answer 581
    // themselves for an item that needs a newer program): refused as damaged.
    void versionAboveThreeIsRefused() {
        const Item item = Serve(1000);
        QByteArray bytes = item.data.left(500);
        bytes[0] = 4;
        QFile file(Local(item, bytes));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        try {
            source.Open(item.name, item.mediaSize, 1);
            QFAIL("no error");
        } catch (const EX& error) {
            QCOMPARE(error.code, 15);
            QCOMPARE(error.detail, 0);
        }
        QVERIFY(!source.Busy());
        QCOMPARE(file.size(), qint64(500));
    }

    // Host numbers in request order: mask 0 is host 0; hosts {3, 7} shuffled to [7, 3].
    void hostOrder_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("mask 0") << 0 << 0u << QList<int>{} << QList<int>{0};
        QTest::newRow("3 and 7 shuffled") << 0x88 << 0u << QList<int>{14, 6, 15} << QList<int>{14, 6, 15, 7};
        QTest::newRow("3 and 7 kept") << 0x88 << 0xffffffffu << QList<int>{6, 14} << QList<int>{6, 14, 7};
    }
    void hostOrder() {
        QFETCH(int, mask);
        QFETCH(quint32, draw);
        QFETCH(QList<int>, failing);
        QFETCH(QList<int>, asked);
        const Item item = Serve(3000);
        QJsonArray rules;
        for (int host : failing)
            rules.append(QJsonObject{{"host", host}, {"action", "status"}, {"status", 400}, {"times", 1}});
        Standin hosts(root, Rules(rules));
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.SetRandom([draw] { return draw; });
        QVERIFY(!source.Open(item.name, item.mediaSize, mask));
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 10000);
        QCOMPARE(source.Error(), 0);
        const QList<QJsonObject> log = hosts.WaitMedia(asked.size());
        QCOMPARE(log.size(), asked.size());
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(log[i].value(QStringLiteral("host")).toInt(), asked[i]);
            QCOMPARE(QueryField(log[i], "r"), QString::number(i));
            QCOMPARE(log[i].value(QStringLiteral("scheme")).toString(), QStringLiteral("http"));
        }
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
    }

    // Host answers the sequence acts on without retrying.
    void finalAnswers_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("302 from the only host") << 1 << 302 << 580 << 1;
        QTest::newRow("301 from both hosts") << 0x5 << 301 << 580 << 2;
        QTest::newRow("581") << 1 << 581 << 581 << 1;
        QTest::newRow("582") << 1 << 582 << 582 << 1;
    }
    void finalAnswers() {
        QFETCH(int, mask);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(int, requests);
        const Item item = Serve(3000);
        Standin hosts(root, Rules({QJsonObject{{"action", "status"}, {"status", status}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(1000)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.Open(item.name, item.mediaSize, mask);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), error);
        QCOMPARE(hosts.WaitMedia(requests).size(), requests);
        QCOMPARE(file.size(), qint64(1000)); // bytes already written stay
    }

    // 500: the file changed on the host; it is truncated and fetched again from 0 as version 3.
    void status500Restarts() {
        const Item item = Serve(50000);
        Standin hosts(root, Rules({QJsonObject{{"attempt", 0}, {"action", "status"}, {"status", 500}}}));
        QVERIFY(hosts.Running());
        QByteArray stale = Serve(50000, 1).data.left(20000); // an older edition, version 1
        QFile file(Local(item, stale));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QVERIFY(!source.Open(item.name, item.mediaSize, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), 0);
        const QList<QJsonObject> log = hosts.WaitMedia(2);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].value(QStringLiteral("status")).toInt(), 500);
        QCOMPARE(QueryField(log[0], "bytes"), QStringLiteral("20000"));
        QCOMPARE(QueryField(log[0], "f"), QStringLiteral("1"));
        QCOMPARE(QueryField(log[1], "bytes"), QStringLiteral("0"));
        QCOMPARE(QueryField(log[1], "f"), QStringLiteral("3"));
        QCOMPARE(QueryField(log[1], "r"), QStringLiteral("1"));
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
    }

    // 400, a dropped connection and a reply that ends cleanly but short are retried
    // from the current end of the file after the back-off of the first pass.
    void retriedFailures_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("resumeAt");
        QTest::newRow("400") << QJsonObject{{"action", "status"}, {"status", 400}} << 0;
        QTest::newRow("404") << QJsonObject{{"action", "status"}, {"status", 404}} << 0;
        QTest::newRow("dropped after 7000") << QJsonObject{{"action", "drop"}, {"after", 7000}} << 7000;
        QTest::newRow("clean but short") << QJsonObject{{"action", "short"}, {"after", 9000}} << 9000;
    }
    void retriedFailures() {
        QFETCH(QJsonObject, fault);
        QFETCH(int, resumeAt);
        const Item item = Serve(60000);
        fault.insert(QStringLiteral("attempt"), 0);
        Standin hosts(root, Rules({fault}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.Open(item.name, item.mediaSize, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), 0);
        const QList<QJsonObject> log = hosts.WaitMedia(2);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].value(QStringLiteral("host")).toInt(), 1); // second pass: the odd number
        QCOMPARE(QueryField(log[1], "bytes"), QString::number(resumeAt));
        const double gap =
            log[1].value(QStringLiteral("time")).toDouble() - log[0].value(QStringLiteral("time")).toDouble();
        QVERIFY2(gap >= 0.18 && gap < 1.0, qPrintable(QString::number(gap)));
        QVERIFY(source.Message().isEmpty());
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
    }

    // Hosts that do not send what was asked for. A longer copy is cut at the item's
    // size; a resume whose announced length is not the rest of the file (the host sent
    // from byte 0, or its copy has another size) is not appended, counts as a failed
    // reply, and the next host is asked after the pause.
    void hostileCopies_data() {
        QTest::addColumn<int>("have"); // bytes of the player's file before the run
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("asked"); // offsets asked for, in order
        const QJsonObject longer{{"action", "longer"}, {"extra", 70000}};
        QJsonObject unannounced = longer;
        unannounced.insert(QStringLiteral("length"), false);
        QJsonObject longerOnHost0 = longer;
        longerOnHost0.insert(QStringLiteral("host"), 0);
        QTest::newRow("longer copy, new file") << 0 << QJsonArray{longer} << 1 << QList<int>{0};
        QTest::newRow("longer copy without a length, new file")
            << 0 << QJsonArray{unannounced} << 1 << QList<int>{0};
        QTest::newRow("longer copy without a length, resume")
            << 20000 << QJsonArray{unannounced} << 1 << QList<int>{20000};
        QTest::newRow("longer copy on host 0, resume")
            << 20000 << QJsonArray{longerOnHost0} << 1 << QList<int>{20000, 20000};
        QTest::newRow("offset ignored, the next host completes")
            << 20000 << QJsonArray{QJsonObject{{"attempt", 0}, {"action", "from_start"}}} << 0x5
            << QList<int>{20000, 20000};
        QTest::newRow("offset ignored twice")
            << 20000 << QJsonArray{QJsonObject{{"attempt", QJsonArray{0, 1}}, {"action", "from_start"}}}
            << 0x5 << QList<int>{20000, 20000, 20000};
    }
    void hostileCopies() {
        QFETCH(int, have);
        QFETCH(QJsonArray, rules);
        QFETCH(int, mask);
        QFETCH(QList<int>, asked);
        const Item item = Serve(50000);
        Standin hosts(root, Rules(rules));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(have)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.Open(item.name, item.mediaSize, mask);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), 0);
        QCOMPARE(source.OnDisk(), qint64(item.data.size()));
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
        const QList<QJsonObject> log = hosts.WaitMedia(asked.size());
        QCOMPARE(log.size(), asked.size());
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(QueryField(log[i], "r"), QString::number(i));
            QCOMPARE(QueryField(log[i], "bytes"), QString::number(asked[i]));
            if (i == 0) continue;
            QVERIFY(log[i].value(QStringLiteral("host")) != log[i - 1].value(QStringLiteral("host")));
            QVERIFY2(Gap(log[i - 1], log[i]) >= 0.15, qPrintable(QString::number(Gap(log[i - 1], log[i]))));
        }
    }

    // Every host sends from byte 0 whatever is asked: nothing is appended, the file
    // stays the prefix it was, and the requests keep asking for the same rest.
    void offsetIgnoredEverywhere() {
        const Item item = Serve(50000);
        Standin hosts(root, Rules({QJsonObject{{"action", "from_start"}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(20000)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QVERIFY(source.Open(item.name, item.mediaSize, 1));
        const QList<QJsonObject> log = hosts.WaitMedia(3, 5000);
        source.Stop();
        QVERIFY(!source.Busy());
        QCOMPARE(source.Error(), 0);
        QVERIFY(log.size() >= 3);
        for (const QJsonObject& request : log) {
            QCOMPARE(QueryField(request, "bytes"), QStringLiteral("20000"));
            QCOMPARE(request.value(QStringLiteral("offset")).toInt(), 0); // what the host sent
        }
        QCOMPARE(source.OnDisk(), qint64(20000));
        file.seek(0);
        QCOMPARE(file.readAll(), item.data.left(20000));
    }

    // Hosts that answer 500 again and again: the restarts pause like failures, and the
    // sequence ends with 582 after the limit of restarts in a row without a byte kept.
    void status500Everywhere_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<int>("requests");
        const QJsonObject always{{"action", "status"}, {"status", 500}};
        QTest::newRow("one host") << 1 << QJsonArray{always} << 5;
        QTest::newRow("ten hosts") << 0x3ff << QJsonArray{always} << 20;
        // The second request keeps 1000 bytes: the count starts again after it.
        QTest::newRow("bytes kept in between")
            << 1 << QJsonArray{QJsonObject{{"attempt", 1}, {"action", "drop"}, {"after", 1000}}, always} << 7;
    }
    void status500Everywhere() {
        QFETCH(int, mask);
        QFETCH(QJsonArray, rules);
        QFETCH(int, requests);
        const Item item = Serve(50000);
        Standin hosts(root, Rules(rules));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(20000)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QElapsedTimer clock;
        clock.start();
        source.Open(item.name, item.mediaSize, mask);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 60000);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(source.Error(), 582);
        QVERIFY(elapsed < 60000);
        const QList<QJsonObject> log = hosts.WaitMedia(requests);
        const AttemptLog asked = Attempts(log);
        const QList<QJsonObject>& attempts = asked.first;
        qInfo("error 582 after %d requests (%d repeated by the HTTP layer) in %lld ms", int(attempts.size()),
              asked.repeats, elapsed);
        QCOMPARE(attempts.size(), requests);
        QVERIFY(log.size() < 50);
        QVERIFY(asked.repeatsAskSame);
        for (int i = 1; i < attempts.size(); ++i)
            QVERIFY2(Gap(attempts[i - 1], attempts[i]) >= 0.15,
                     qPrintable(QString::number(Gap(attempts[i - 1], attempts[i]))));
        QTest::qWait(300);
        QCOMPARE(Attempts(hosts.MediaRequests()).first.size(), requests); // nothing after the error
        const qint64 kept = file.size();
        QCOMPARE(kept, source.OnDisk());
        file.seek(0);
        QCOMPARE(file.readAll(), item.data.left(kept));
    }

    // Each request asks from the end of the file as it is when the request goes out,
    // however the replies before it broke off. The toolkit's HTTP layer may send a
    // broken request once more by itself (with the same attempt number); nothing of
    // such a repeat reaches the file.
    void eachRequestAsksFromTheEnd() {
        const Item item = Serve(400000);
        QJsonArray rules;
        int attempt = 0;
        for (const int after : {50000, 1000, 90000, 0, 120000})
            rules.append(QJsonObject{{"attempt", attempt++}, {"action", "drop"}, {"after", after}});
        Standin hosts(root, Rules(rules));
        QVERIFY(hosts.Running());
        QFile file(Local(item, item.data.left(7000)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        std::mutex lock;
        QMap<int, qint64> endAfter; // attempt number -> end of the file after its last chunk
        connect(
            &source, &Downloader::Downloaded, &source,
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                endAfter[source.Attempt() - 1] = source.OnDisk();
            },
            Qt::DirectConnection);
        source.Open(item.name, item.mediaSize, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 10000);
        QCOMPARE(source.Error(), 0);
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
        const QList<QJsonObject> log =
            hosts.WaitMedia([](const QList<QJsonObject>& l) { return Attempts(l).first.size() >= 6; });
        const AttemptLog asked = Attempts(log);
        const QList<QJsonObject>& attempts = asked.first;
        qInfo("%d attempts, %d repeated by the HTTP layer", int(attempts.size()), asked.repeats);
        QVERIFY(asked.repeatsAskSame);
        QCOMPARE(attempts.size(), 6);
        std::lock_guard<std::mutex> guard(lock);
        qint64 end = 7000;
        for (int r = 0; r < attempts.size(); ++r) {
            QCOMPARE(QueryField(attempts[r], "r"), QString::number(r));
            QCOMPARE(QueryField(attempts[r], "bytes"), QString::number(end));
            end = endAfter.value(r, end);
        }
        QCOMPARE(end, qint64(item.data.size()));
    }

    // The wait after a failed request and the download text, from later passes on
    // (the attempt counter starts late so that the test stays short).
    void backOffAndText_data() {
        QTest::addColumn<int>("firstAttempt");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("text");
        QTest::newRow("ninth failure") << 8 << 1000 << false;
        QTest::newRow("tenth failure") << 9 << 1200 << true;
        QTest::newRow("eighteenth failure") << 17 << 2000 << true;
    }
    void backOffAndText() {
        QFETCH(int, firstAttempt);
        QFETCH(int, waitMs);
        QFETCH(bool, text);
        const Item item = Serve(5000);
        Standin hosts(root,
                      Rules({QJsonObject{{"attempt", firstAttempt}, {"action", "status"}, {"status", 400}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.SetFirstAttempt(firstAttempt);
        source.Open(item.name, item.mediaSize, 1);
        QString seen;
        QElapsedTimer clock;
        clock.start();
        while (source.Busy() && clock.elapsed() < 8000) {
            if (seen.isEmpty()) seen = source.Message();
            QTest::qWait(20);
        }
        QVERIFY(!source.Busy());
        QCOMPARE(source.Error(), 0);
        const QList<QJsonObject> log = hosts.WaitMedia(2);
        QCOMPARE(log.size(), 2);
        const double gap =
            log[1].value(QStringLiteral("time")).toDouble() - log[0].value(QStringLiteral("time")).toDouble();
        QVERIFY2(gap >= waitMs / 1000.0 - 0.03 && gap < waitMs / 1000.0 + 0.5,
                 qPrintable(QString::number(gap)));
        if (text) {
            QCOMPARE(seen, QStringLiteral("Cannot reach the download servers. Trying again in %1 s (attempt %2).")
                               .arg((waitMs + 999) / 1000)
                               .arg(firstAttempt + 2));
        } else {
            QVERIFY2(seen.isEmpty(), qPrintable(seen));
        }
        QVERIFY(source.Message().isEmpty()); // the next chunk cleared it
    }

    // Every download host unreachable: the loading text speaks to the learner, and
    // once the hosts have been silent for the limit the sequence ends with error 3
    // (the network error as its detail) instead of trying for ever. Opening the item
    // again starts a new sequence.
    void unreachableHostsGiveUp() {
        const Item item = Serve(5000);
        quint16 closed = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
            closed = probe.serverPort();
        } // closed again: nothing listens on the port
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        QCOMPARE(source.StallLimit(), Downloader::kStallLimitMs);
        source.SetStem(QStringLiteral("127.0."));
        source.SetPrefix(QStringLiteral(".1:%1/").arg(closed) + kCourse);
        source.SetStallLimit(2500);
        // Later passes at once, so that the text is due within the limit.
        source.SetFirstAttempt(9);
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer clock;
            clock.start();
            source.Open(item.name, item.mediaSize, 1);
            QStringList seen;
            while (source.Busy() && clock.elapsed() < 10000) {
                const QString text = source.Message();
                if (!text.isEmpty() && !seen.contains(text)) seen << text;
                QTest::qWait(20);
            }
            QVERIFY(!source.Busy());
            QVERIFY2(clock.elapsed() >= 2500 && clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(source.Error(), 3);
            QCOMPARE(source.Detail(), int(QNetworkReply::ConnectionRefusedError));
            QVERIFY(source.Message().isEmpty());
            QVERIFY(!seen.isEmpty());
            for (const QString& text : seen)
                QVERIFY2(QRegularExpression(QStringLiteral("^Cannot reach the download servers\\. Trying again in "
                                                           "[12] s \\(attempt \\d+\\)\\.$"))
                             .match(text)
                             .hasMatch(),
                         qPrintable(text));
            QCOMPARE(seen.first(), QStringLiteral("Cannot reach the download servers. Trying again in 2 s (attempt 11)."));
            QCOMPARE(file.size(), qint64(0));
        }
    }

    // A request that gets no data within the time-out fails and is retried.
    void stallTimesOut() {
        const Item item = Serve(40000);
        Standin hosts(
            root, Rules({QJsonObject{{"attempt", 0}, {"action", "stall"}, {"after", 3000}, {"seconds", 2}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        QElapsedTimer clock;
        clock.start();
        source.Open(item.name, item.mediaSize, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 8000);
        QVERIFY2(clock.elapsed() >= 1100 && clock.elapsed() < 4000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(source.Error(), 0);
        file.close();
        QCOMPARE(FileDigest(file.fileName()), Digest(item.data));
        QTRY_VERIFY_WITH_TIMEOUT(hosts.MediaRequests().size() == 2, 4000);
        const QList<QJsonObject> log = hosts.MediaRequests();
        const QJsonObject resumed = QueryField(log[0], "r") == QLatin1String("1") ? log[0] : log[1];
        QCOMPARE(QueryField(resumed, "bytes"), QStringLiteral("3000"));
    }

    void writeFailureIsError13() {
        const Item item = Serve(20000);
        Standin hosts(root);
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadOnly)); // every write fails
        Downloader source(file);
        Setup(source, hosts);
        source.Open(item.name, item.mediaSize, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!source.Busy(), 5000);
        QCOMPARE(source.Error(), 13);
        QVERIFY(!source.Ready());
        QCOMPARE(hosts.WaitMedia(1).size(), 1);
    }

    void freeSpace_data() {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<int>("have");
        QTest::addColumn<int>("missingMiB"); // -1: no error
        const qint64 need = 3 * 1048576 + 184;
        QTest::newRow("just enough") << need << 0 << -1;
        QTest::newRow("one byte short") << need - 1 << 0 << 0;
        QTest::newRow("2 MiB and 194 bytes short") << qint64(1048576 - 10) << 0 << 2;
        QTest::newRow("partial file needs less") << qint64(1048576) << 2 * 1048576 + 184 << -1;
        QTest::newRow("unknown volume") << qint64(-1) << 0 << -1;
    }
    void freeSpace() {
        QFETCH(qint64, free);
        QFETCH(int, have);
        QFETCH(int, missingMiB);
        const Item item = Serve(3 * 1048576);
        QFile file(Local(item, item.data.left(have)));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        source.SetPrefix(QStringLiteral(".1:9/")); // port 9: nothing listens, never reached on error
        QString askedFor;
        source.SetFreeSpace([&](const QString& path, QString* volume) {
            askedFor = path;
            *volume = QStringLiteral("Scratch");
            return free;
        });
        try {
            source.Open(item.name, item.mediaSize, 1);
            QCOMPARE(missingMiB, -1);
        } catch (const EX& error) {
            QCOMPARE(error.code, 14);
            QCOMPARE(error.detail, missingMiB);
            QCOMPARE(error.text, QStringLiteral("Scratch") + QChar(0x200E));
            QVERIFY(!source.Busy());
        }
        QCOMPARE(askedFor, QFileInfo(file).absoluteFilePath());
        source.Stop();
        QVERIFY(!source.Busy());
    }

    // Stop during a slow transfer ends the sequence quickly; the file keeps a prefix.
    void stopDuringTransfer() {
        const Item item = Serve(2000000);
        Standin hosts(root, Rules({QJsonObject{{"action", "rate"}, {"rate", 200000}}}));
        QVERIFY(hosts.Running());
        QFile file(Local(item, {}));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        Downloader source(file);
        Setup(source, hosts);
        source.Open(item.name, item.mediaSize, 1);
        QTRY_VERIFY_WITH_TIMEOUT(source.OnDisk() > 50000, 5000);
        QElapsedTimer clock;
        clock.start();
        source.Stop();
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(!source.Busy());
        const qint64 kept = file.size();
        QCOMPARE(kept, source.OnDisk());
        QVERIFY(kept < item.data.size());
        file.seek(0);
        QCOMPARE(file.readAll(), item.data.left(kept));
    }
};

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
