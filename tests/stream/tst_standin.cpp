// The stand-in course service and download hosts as other parts of the program
// meet them: HTTPS with a test authority in the client's trust store (verification
// on), both query styles of the download hosts, and the service exchanges.
#include "Standin.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

namespace {
// The outcome of one exchange, copied out of the reply so that it outlives the reply object. The
// starting values mark what was not received: error -1 differs from QNetworkReply::NoError, which
// is 0, and status stays 0 when no HTTP answer came back, as after a failed handshake.
struct Answer {
    int error = -1;
    int status = 0;
    QByteArray body;
    QByteArray wait; // the "x-wait" header
    bool hasWait = false;
    qint64 length = -1; // Content-Length, -1 when absent
};
} // namespace

class TestStandin : public QObject {
    Q_OBJECT
    QString root;
    // Folder of the generated ca.pem, server.pem and server.key. The client loads the first, the
    // hosts are started with the other two.
    QString certs;
    // Exact bytes of the served file. Expected bodies are cut from this copy with mid(offset).
    QByteArray media;
    QList<QSslCertificate> authority;

    // Sends one request and blocks until it ends. The manager is local, so no connection or TLS
    // state is reused between calls, and a call with trust off cannot profit from an earlier one
    // with trust on. isPost is separate from post, so an empty body can still be sent as a POST.
    Answer Ask(const QString& url, bool trust, const QByteArray& post = {}, bool isPost = false) {
        QNetworkAccessManager manager;
        // The hosts live on loopback addresses, which a proxy set up on the machine could not
        // reach.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(url)};
        request.setTransferTimeout(5000);
        // Keeps Qt from following redirects, so a 3xx status comes back to the test as the answer
        // itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // An empty list leaves the client with no authority at all, not even those of the system,
        // so verification has to fail when trust is false.
        tls.setCaCertificates(trust ? authority : QList<QSslCertificate>{});
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        QNetworkReply* reply = isPost ? manager.post(request, post) : manager.get(request);
        // The spy is attached after the request is started, yet misses nothing: the reply finishes
        // from the event loop, which first runs in the wait below.
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Longer than the 5000 ms transfer timeout, so a silent host ends as a reply with an error
        // set before this wait gives up.
        done.wait(8000);
        Answer answer;
        answer.error = reply->error();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // rawHeader returns an empty array for a missing header too, so presence is recorded on
        // its own.
        answer.hasWait = reply->hasRawHeader("x-wait");
        answer.wait = reply->rawHeader("x-wait");
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An absent header gives an invalid QVariant, whose toLongLong would be 0. The check keeps
        // -1 for "no length", apart from a real length of 0.
        if (length.isValid()) answer.length = length.toLongLong();
        delete reply;
        return answer;
    }

private slots:
    void initTestCase() {
        root = ScratchFolder(QStringLiteral("hosts"));
        certs = ScratchFolder(QStringLiteral("certs"));
        QVERIFY(Standin::MakeCertificates(certs));
        // Exactly one certificate must load. A wrong path would give an empty list, and the HTTPS
        // tests would then fail at the handshake, far from the cause.
        authority = QSslCertificate::fromPath(certs + QStringLiteral("/ca.pem"));
        QCOMPARE(authority.size(), 1);
        // Twelve bytes of 0x42 give the 24 hex digits "4242..." that name the file below, so the
        // id inside the data and the name in the URL agree. The file is 70184 bytes long: 184
        // bytes stand ahead of the 70000 asked for.
        media = MakeMediaFile(QByteArray(12, '\x42'), 70000, 9);
        QDir().mkpath(root + QStringLiteral("/ab/cd/ef"));
        QDir().mkpath(root + QStringLiteral("/img"));
        QFile file(root + QStringLiteral("/ab/cd/ef/424242424242424242424242.mova"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes reach the disk at the latest when the QFile goes out of scope at the end of
        // this function, before a test starts a host that reads them.
        file.write(media);
        QFile picture(root + QStringLiteral("/img/cover.webp"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("RIFF-picture-bytes");
    }

    // Both schemes on one port, both query styles, from the offset to the end.
    void downloadHosts_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("host");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("style");
        // The offset column repeats the bytes= value of the query and must be changed along with
        // it. The styles differ in field order: "stream" has bytes first, "schedule" has it last.
        QTest::newRow("stream, http") << "http" << 14 << "?bytes=1000&r=0&f=3&v=33" << 1000 << "stream";
        QTest::newRow("schedule, https")
            << "https" << 3 << "?r=1&f=3&v=33&bytes=65000" << 65000 << "schedule";
        QTest::newRow("schedule, http") << "http" << 0 << "?r=2&f=3&v=33&bytes=0" << 0 << "schedule";
    }
    void downloadHosts() {
        QFETCH(QString, scheme);
        QFETCH(int, host);
        QFETCH(QString, query);
        QFETCH(int, offset);
        QFETCH(QString, style);
        // Started with a certificate even for the http rows, as one port has to answer both
        // schemes.
        Standin hosts(root, {},
                      {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                       QStringLiteral("--key"), certs + QStringLiteral("/server.key")});
        QVERIFY(hosts.Running());
        // The host number becomes the third part of the address, as in 127.0.14 for host 14.
        // Domain() supplies the rest up to and including the slash before "ab", so nothing may be
        // put between them.
        const QString url = QStringLiteral("%1://127.0.%2%3ab/cd/ef/424242424242424242424242.mova%4")
                                .arg(scheme)
                                .arg(host)
                                .arg(hosts.Domain(), query);
        const Answer answer = Ask(url, true);
        QCOMPARE(answer.error, 0);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, media.mid(offset));
        // The log is kept by the host and can trail the client, so the test waits for one entry
        // before it looks.
        const QList<QJsonObject> log = hosts.WaitMedia(1);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].value(QStringLiteral("host")).toInt(), host);
        QCOMPARE(log[0].value(QStringLiteral("scheme")).toString(), scheme);
        QCOMPARE(log[0].value(QStringLiteral("style")).toString(), style);
        // Bytes sent, not the offset asked for: with offset 65000 this is 70184 - 65000 = 5184.
        // The offset itself is checked below, from the logged query.
        QCOMPARE(log[0].value(QStringLiteral("bytes")).toInt(), media.size() - offset);
        QCOMPARE(QueryField(log[0], "bytes"), QString::number(offset));
    }

    // Hosts that do not send what was asked for: from byte 0 whatever the offset, a copy
    // longer than the file (filler bytes after its end), and bodies without a length
    // that end with the connection. The log tells what was asked and what was sent,
    // and the order in which requests arrived.
    void hostileCopies_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("sentFrom"); // offset of the body in the host's copy
        QTest::addColumn<int>("extra");    // filler bytes after the file
        QTest::addColumn<bool>("announced");
        // The request asks for byte 1000 in each row. Here the body must start at 0 all the same,
        // and its announced length is that of the whole file, 70184.
        QTest::newRow("offset ignored") << QJsonObject{{"action", "from_start"}} << 0 << 0 << true;
        // Expected body: 70184 - 1000 bytes of the file and 500 of filler, 69684 in all, with the
        // length announced to match.
        QTest::newRow("longer copy") << QJsonObject{{"action", "longer"}, {"extra", 500}} << 1000 << 500
                                     << true;
        QTest::newRow("longer copy without a length")
            << QJsonObject{{"action", "longer"}, {"extra", 300}, {"length", false}} << 1000 << 300 << false;
        QTest::newRow("no length") << QJsonObject{{"length", false}} << 1000 << 0 << false;
    }
    void hostileCopies() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, sentFrom);
        QFETCH(int, extra);
        QFETCH(bool, announced);
        // The rule names neither host nor attempt, so it holds for both requests below.
        Standin hosts(root, {{"rules", QJsonArray{rule}}});
        QVERIFY(hosts.Running());
        const QString url =
            QStringLiteral("http://127.0.4%1ab/cd/ef/424242424242424242424242.mova?bytes=1000&r=0&f=3&v=33")
                .arg(hosts.Domain());
        // Asked twice to show that the fault is repeated and does not wear off after the first
        // request.
        const Answer first = Ask(url, true);
        const Answer second = Ask(url, true);
        QByteArray filler;
        // Rebuilds the filler the host is expected to add: 1, 8, 15 and so on, cut to one byte, so
        // that i = 37 gives 260 & 255 = 4. A changed pattern must be changed on both sides.
        for (int i = 0; i < extra; ++i)
            filler.append(static_cast<char>((7 * i + 1) & 0xff));
        const QByteArray body = media.mid(sentFrom) + filler;
        for (const Answer& answer : {first, second}) {
            QCOMPARE(answer.error, 0);
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.body, body);
            // Without a length the client learns the end from the closed connection, and Answer
            // keeps its -1.
            QCOMPARE(answer.length, announced ? qint64(body.size()) : qint64(-1));
        }
        const QList<QJsonObject> log = hosts.WaitMedia(2);
        QCOMPARE(log.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(QueryField(log[i], "bytes"), QStringLiteral("1000"));
            // The logged offset is where the host really began, while the query above still shows
            // the 1000 that was asked. Only the "offset ignored" row makes the two differ.
            QCOMPARE(log[i].value(QStringLiteral("offset")).toInt(), sentFrom);
            QCOMPARE(log[i].value(QStringLiteral("bytes")).toInt(), body.size());
            QCOMPARE(log[i].value(QStringLiteral("seq")).toInt(), i);
            QVERIFY(log[i].value(QStringLiteral("arrived")).toDouble() <=
                    log[i].value(QStringLiteral("time")).toDouble());
        }
        // The second request is sent once the first reply is read, but the host may log the
        // end of the first reply after the second one arrived: only the arrivals are ordered.
        QVERIFY(log[0].value(QStringLiteral("arrived")).toDouble() <=
                log[1].value(QStringLiteral("arrived")).toDouble());
    }

    // Verification stays on: without the test authority the handshake fails.
    void untrustedAuthorityFails() {
        // The same certificate setup as in downloadHosts, so the missing authority is the one
        // thing that can turn success into failure.
        Standin hosts(root, {},
                      {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                       QStringLiteral("--key"), certs + QStringLiteral("/server.key")});
        QVERIFY(hosts.Running());
        const Answer answer =
            Ask(QStringLiteral("https://127.0.1%1ab/cd/ef/424242424242424242424242.mova?r=1&f=3&v=33&bytes=0")
                    .arg(hosts.Domain()),
                false);
        // Compares the exact error. Checking for any error would also pass if the host were down
        // or the request timed out.
        QCOMPARE(answer.error, int(QNetworkReply::SslHandshakeFailedError));
    }

    // Scripted faults reach the client by host and attempt; a missing file names the home host.
    void scriptedAnswers() {
        // The first request to host 5 fits both rules and must get 306, so the rule bound to
        // attempt 0 stands first. The second request no longer fits it and falls to the general
        // rule with 400.
        const QJsonObject faults{
            {"rules",
             QJsonArray{QJsonObject{{"host", 5}, {"attempt", 0}, {"action", "status"}, {"status", 306}},
                        QJsonObject{{"host", 5}, {"action", "status"}, {"status", 400}}}}};
        Standin hosts(root, faults);
        QVERIFY(hosts.Running());
        const QString path =
            QStringLiteral("http://127.0.5%1ab/cd/ef/424242424242424242424242.mova").arg(hosts.Domain());
        QCOMPARE(Ask(path + QStringLiteral("?bytes=0&r=0&f=3&v=33"), true).status, 306);
        QCOMPARE(Ask(path + QStringLiteral("?bytes=0&r=1&f=3&v=33"), true).status, 400);
        // Host 2 has no rule, so this shows the ordinary answer for a missing file, status 300,
        // and that the faults of host 5 stay with host 5.
        const Answer elsewhere =
            Ask(QStringLiteral("http://127.0.2%1no/such/file.mova?bytes=0&r=0&f=3&v=33").arg(hosts.Domain()),
                true);
        QCOMPARE(elsewhere.status, 300);
    }

    void service() {
        // "version" is the text served at player/. The upload rule singles out requests by their
        // kind, and the exam rule is used up after one request.
        const QJsonObject faults{
            {"version", "33-34"},
            {"rules", QJsonArray{QJsonObject{{"service", "upload"}, {"kind", 111}, {"status", 503}},
                                 QJsonObject{{"service", "exam"}, {"wait", 120}, {"times", 1}}}}};
        Standin hosts(root, faults,
                      {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                       QStringLiteral("--key"), certs + QStringLiteral("/server.key")});
        QVERIFY(hosts.Running());
        // The service has a port of its own and a full address, unlike the download hosts, which
        // are reached through Domain().
        const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(hosts.ServicePort());
        const QString query = QStringLiteral("?p=1&v=33&u=5eed0000000000000000c0de");

        const Answer version = Ask(base + QStringLiteral("player/") + query, true);
        QCOMPARE(version.error, 0);
        QCOMPARE(version.body, QByteArray("33-34"));

        // 28 bytes that follow the two leading ones. The distinct fill values would make a shifted
        // field visible in a logged body.
        const QByteArray tail = QByteArray(4, '\x01') + QByteArray(12, '\x02') + QByteArray(12, '\x03');
        QCOMPARE(Ask(base + query, true, QByteArray("\x6e\x01", 2) + tail + "seg", true).error, 0);
        // The leading byte is the kind: 0x6e is 110 and passes, 0x6f is 111 and meets the 503
        // rule. The tails have the same start, so the difference comes from the kind.
        QVERIFY(Ask(base + query, true, QByteArray("\x6f\x01", 2) + tail + "exam", true).error != 0);

        const QByteArray check = QByteArray("\x32\x01", 2) + QByteArray(12, '\x02') + QByteArray(12, '\x09');
        // The same body is sent twice. The first answer uses up the exam rule and carries "120",
        // the second falls back to "0".
        const Answer first = Ask(base + query, true, check, true);
        QCOMPARE(first.error, 0);
        QCOMPARE(first.wait, QByteArray("120"));
        const Answer second = Ask(base + query, true, check, true);
        QCOMPARE(second.wait, QByteArray("0"));

        const Answer picture = Ask(base + QStringLiteral("img/cover.webp") + query, true);
        QCOMPARE(picture.body, QByteArray("RIFF-picture-bytes"));
        // The encoded slashes keep the dots inside one path segment, so they arrive at the host as
        // written. The file exists under the download root, yet the img path must not hand it out:
        // the request has to fail, logged below as 404.
        QVERIFY(
            Ask(base + QStringLiteral("img/..%2F..%2Fab%2Fcd%2Fef%2F424242424242424242424242.mova") + query,
                true)
                .error != 0);

        // Ask returns after its reply has ended, so the requests cannot overlap and their order is
        // fixed. The indexes below rely on it: entry 1 is the accepted upload, entry 3 the first
        // exam check.
        const QList<QJsonObject> log = hosts.Requests();
        QStringList kinds;
        for (const QJsonObject& entry : log)
            kinds << entry.value(QStringLiteral("service")).toString() + QLatin1Char(':') +
                         QString::number(entry.value(QStringLiteral("status")).toInt());
        QCOMPARE(kinds, QStringList({"version:200", "upload:200", "upload:503", "exam:200", "exam:200",
                                     "img:200", "img:404"}));
        QCOMPARE(log[1].value(QStringLiteral("kind")).toInt(), 110);
        QCOMPARE(log[1].value(QStringLiteral("scheme")).toString(), QStringLiteral("https"));
        QCOMPARE(QueryField(log[1], "u"), QStringLiteral("5eed0000000000000000c0de"));
        // The body is logged as hex, so the 26 binary bytes can be compared in full.
        QCOMPARE(log[3].value(QStringLiteral("body")).toString(), QString::fromLatin1(check.toHex()));
    }
};

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
