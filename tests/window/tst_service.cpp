// The course service client against the stand-in service on loopback, over HTTPS
// with the stand-in's own authority trusted through SSL_CERT_FILE, and the upload
// queue in a real database file: records kept until a 2xx answer and sent again at
// the next start, the version answers, the exam start check, the course pictures
// and the TLS trust itself. The pure rules have their tables here too.
#include "app/Branding.h"
#include "app/Database.h"
#include "tests/stream/Standin.h"
#include "tests/window/ServiceLog.h"
#include "window/ServiceClient.h"
#include "window/TlsTrust.h"
#include "window/UploadStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// kLid and kCid hold twelve bytes each. recordBody_data spells both out again as literal text, so
// a change here needs the same change there.
const QByteArray kLid = QByteArray::fromHex("5eed00000000000000000001");
const QByteArray kCid = QByteArray::fromHex("c0de00000000000000000002");
// The four bytes stand between the two-byte head of a record and the two identifiers. A record may
// also go without them, as the last row of recordBody_data shows.
const QByteArray kTag = QByteArray::fromHex("0a0b0c0d");
const QByteArray kExam = QByteArray::fromHex("e0e1e2e3e4e5e6e7e8e9eaeb");

// Serves both as the transfer timeout of a new manager and as the upper limit when a test waits
// for a signal or callback. Those waits end as soon as the answer arrives, so a large value costs
// time only when something fails.
constexpr int kWaitMs = 10000;

// An item and its captions as the course service has them.
const QByteArray kItem = QByteArray::fromHex("5eed000000000000000000c1");
// Served from files and compared byte for byte with what the client saves, so the line ends and
// the markup must come through unchanged. The text is 56 bytes long, which matters to the row that
// breaks the answer off after 20.
const QByteArray kCaptions = "WEBVTT\n\n00:01.000 --> 00:03.000\nFrom the <b>service</b>\n";
// The cue is written as byte escapes, so its bytes do not depend on how the compiler reads this
// source file.
const QByteArray kFarsiCaptions = "WEBVTT\n\n00:01.000 --> 00:03.000\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n";

// A loopback port where nothing listens.
int ClosedPort() {
    // Port 0 lets the system pick a free port. The number is read while the server still listens;
    // the local object then closes the port as it goes out of scope, so a connection to it is
    // refused.
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return server.serverPort(); // closed again on return
}

// Puts BuildNumber and the brand into the query of the address. Several tests expect v=33 there,
// so a new build number means changing those expectations and the version bodies chosen around 33.
QString Url(int port) {
    return MakeServiceUrl(QStringLiteral("127.0.0.1:%1").arg(port), BuildNumber,
                          QLatin1String(Branding.brand));
}

using servicelog::Hex;
using servicelog::Logged;

// The bodies of the record uploads logged so far, as hexadecimal text, sorted (the
// requests run side by side).
QStringList UploadBodies(const Standin& standin) {
    // The namespace in front is needed: without it this function would find its own name first and
    // call itself.
    QStringList bodies = servicelog::UploadBodies(standin);
    bodies.sort();
    return bodies;
}

// Every stored upload body, as hexadecimal text, sorted.
QStringList StoredBodies() {
    // Sorted like UploadBodies, so the two lists compare directly with one expected list. The
    // sorting hides the order of the rows, which is why pendingAtNextStart reads
    // UploadStore::All() itself to check that.
    QStringList bodies;
    for (const UploadRow& row : UploadStore::All())
        bodies << QString::fromLatin1(row.body.toHex());
    bodies.sort();
    return bodies;
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. One generator call
// is spent per byte, of which the low eight bits are kept.
QByteArray RandomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.generate() & 0xff);
    return bytes;
}

// Opening for writing empties a file that already exists. An empty array still creates the file
// and counts as success, since 0 bytes written equals its size; the tests of empty pictures and
// captions rely on that.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both come back as an empty array. Tests that need to know that
// no file exists look at the folder listing instead.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a picture fetch reported through its callback.
struct Fetched {
    // Kept apart from present so that a callback reporting no picture can be told from a callback
    // that has not run yet.
    bool called = false;
    bool present = false;
};

} // namespace

class TestService : public QObject {
    Q_OBJECT
    QString certs;
    QString root; // the stand-in's served folder; pictures in root/img
    // Filled in initTestCase, which runs before the data slots, so their rows can hold it or parts
    // of it as the expected content.
    QByteArray cover;
    // Started by the first row of fetchPicture and kept for the rows after it. Its log therefore
    // grows from row to row, and each row has to pick out the requests for its own name.
    std::unique_ptr<Standin> pictures; // the picture rows' stand-in, with its faults by name
    std::unique_ptr<Standin> captions; // the captions rows' stand-in, with its faults by name

    // A network access manager set up as the window sets up its own.
    static std::unique_ptr<QNetworkAccessManager> Manager() {
        auto manager = std::make_unique<QNetworkAccessManager>();
        // Without this a proxy set for the system or the application could receive the requests
        // meant for loopback.
        manager->setProxy(QNetworkProxy::NoProxy);
        // Gives up on a transfer that stalls, so a silent service still ends in an answer to the
        // caller. uploadQueue replaces the value to test exactly this.
        manager->setTransferTimeout(kWaitMs);
        // Replies are deleted by Qt once they have finished, so no test has to own or free one.
        manager->setAutoDeleteReplies(true);
        return manager;
    }

    std::unique_ptr<Standin> Start(const QJsonObject& faults = {}) {
        auto standin = std::make_unique<Standin>(
            root, faults,
            QStringList{QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                        QStringLiteral("--key"), certs + QStringLiteral("/server.key"),
                        QStringLiteral("--hosts"), QStringLiteral("0")});
        return standin;
    }

    // Rules for single requests go under the "rules" member. Settings such as "version" or
    // "exam_wait" stand beside it at the top level and are passed to Start directly.
    static QJsonObject Rules(const QJsonArray& rules) { return QJsonObject{{"rules", rules}}; }

private slots:
    // The order matters: Start needs the certificates, the clients need the trust, and init
    // already uses the open database before the first test. If a check fails here, Qt Test runs
    // none of the test functions.
    void initTestCase() {
        certs = ScratchFolder(QStringLiteral("certs"));
        QVERIFY(Standin::MakeCertificates(certs));
        // The program trusts the stand-in's authority the way it is run against it.
        qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QStringLiteral("/ca.pem")));
        // The result is the number of certificates added, one for ca.pem. The variable has to be
        // set before the call, and the managers created later take up the default configuration it
        // leaves behind.
        QCOMPARE(InstallTlsTrust(), 1);
        QCOMPARE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);

        // The upload store and the query in init share this database. The query names no
        // connection, so it goes to Qt's default one.
        QVERIFY(OpenDatabase(ScratchFolder(QStringLiteral("db"))));

        root = ScratchFolder(QStringLiteral("service"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/img")));
        cover = RandomBytes(70000, 5);
        const QString img = root + QStringLiteral("/img/");
        QVERIFY(WriteFile(img + QStringLiteral("cover.webp"), cover));
        // Holds characters with a meaning of their own in an address. Its length differs from that
        // of the other pictures, so an answer for the wrong name would show in the content.
        QVERIFY(WriteFile(img + QStringLiteral("a b#?%&+.png"), cover.left(3000)));
        QVERIFY(WriteFile(img + QString::fromUtf8("تصویر.jpg"), cover.left(4000)));
        // The files exist in full, so a row that saves nothing fails through its rule and not
        // through a missing file. No rule names again.png; pictureOnDisk fetches it whole.
        for (const char* copy : {"cut.png", "moved.png", "refused.png", "again.png"})
            QVERIFY(WriteFile(img + QLatin1String(copy), cover));
        // Served with status 200 and no body, to show that the status alone does not make a
        // picture.
        QVERIFY(WriteFile(img + QStringLiteral("empty.png"), QByteArray()));

        const QString vtt = root + QStringLiteral("/vtt/");
        QVERIFY(QDir().mkpath(vtt));
        QVERIFY(WriteFile(vtt + QStringLiteral("lesson 1.vtt"), kCaptions));
        QVERIFY(WriteFile(vtt + QString::fromUtf8("درس.vtt"), kFarsiCaptions));
        QVERIFY(WriteFile(vtt + QStringLiteral("lesson.srt"), QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n")));
        // The name ends like a captions file while the content is binary, so it can be turned down
        // by content alone.
        QVERIFY(WriteFile(vtt + QStringLiteral("picture.vtt"), cover));
        QVERIFY(WriteFile(vtt + QStringLiteral("page.vtt"), QByteArray("<html><body>Not found</body></html>\n")));
        // More than is ever read of a captions file, though every byte of it is a cue.
        QByteArray huge = "WEBVTT\n";
        // Cues are added until the size has passed the limit, so the file ends up at least one
        // byte over it. The minute runs from 00 to 59 and starts again, so pass 61 writes 01. The
        // repeated times do no harm, as only the size decides here.
        for (int i = 0; huge.size() <= kCaptionsAnswerLimit; ++i)
            huge += QStringLiteral("\n%1:00.000 --> %1:01.000\nMinute %1 of a very long lesson\n")
                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                        .toUtf8();
        QVERIFY(WriteFile(vtt + QStringLiteral("huge.vtt"), huge));
        // As with the pictures, the first three get rules in fetchCaptions, while again.vtt is
        // served as it is to captionsOnDisk.
        for (const char* copy : {"cut.vtt", "moved.vtt", "refused.vtt", "again.vtt"})
            QVERIFY(WriteFile(vtt + QLatin1String(copy), kCaptions));
    }

    // Runs before each test function and each of its rows. Tests may leave records behind, as
    // recordOfLocalCourse does with one, and the next still counts from an empty table.
    void init() {
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM uploads")));
    }

    // ---- Pure rules ----

    void recordBody_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("hex");
        // Twelve bytes of kLid followed by twelve of kCid. As plain text it pins their order in
        // the body independently of the code being tested.
        const QString ids = QStringLiteral("5eed00000000000000000001c0de00000000000000000002");
        // Type -1 becomes the first byte 6e, followed by 01, the tag, the two identifiers and the
        // payload with nothing in between. This row therefore expects 2 + 4 + 12 + 12 + 2 = 32
        // bytes.
        QTest::newRow("watched stretches")
            << -1 << kTag << QByteArray::fromHex("0102") << "6e01" + Hex(kTag) + ids + "0102";
        QTest::newRow("exam result") << -2 << kTag << QByteArray("ok") << "6f01" + Hex(kTag) + ids + "6f6b";
        // An empty tag leaves no gap and no length mark: the identifiers move up to just behind
        // the head, which makes 26 bytes.
        QTest::newRow("no tag, no payload") << -1 << QByteArray() << QByteArray() << "6e01" + ids;
    }
    void recordBody() {
        QFETCH(int, type);
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, payload);
        QFETCH(QString, hex);
        QCOMPARE(Hex(RecordBody(type, tag, kLid, kCid, payload)), hex);
    }

    // The body is 32 01 followed by two identifiers, again 26 bytes. Neither the tag nor kCid is
    // part of it, unlike in a record.
    void examCheckBody() {
        QCOMPARE(Hex(ExamCheckBody(kLid, kExam)), QStringLiteral("3201") + Hex(kLid) + Hex(kExam));
    }

    // The body reads as the lowest supported build, a dash and the latest build, judged here for
    // build 33. Result 0 means nothing to report, 1 that a newer build exists and 550 that this
    // one is no longer supported.
    void versionNotice_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("notice");
        // The minimum 33 is not above build 33, so the build is still supported; the latest, 34,
        // is above it, so the result is 1.
        QTest::newRow("newer version") << QByteArray("33-34") << 1;
        QTest::newRow("no longer supported") << QByteArray("34-34") << 550;
        // The minimum is looked at even when it makes no sense beside the latest: 35 is above 33,
        // so the answer is 550.
        QTest::newRow("minimum above latest") << QByteArray("35-34") << 550;
        QTest::newRow("up to date") << QByteArray("33-33") << 0;
        QTest::newRow("older service") << QByteArray("30-32") << 0;
        QTest::newRow("single number") << QByteArray("34") << 0;
        QTest::newRow("three parts") << QByteArray("33-34-35") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("words") << QByteArray("abc-def") << 0;
        // A minimum that cannot be read counts as none, while the latest still does: 34 is above
        // 33, so the result is 1.
        QTest::newRow("minimum not a number") << QByteArray("x-34") << 1;
        // Without a readable latest build the whole answer is ignored, although the minimum 34
        // alone would have meant 550.
        QTest::newRow("latest not a number") << QByteArray("34-x") << 0;
        QTest::newRow("line break after it") << QByteArray("33-34\n") << 1;
        // The dash at the start separates an empty minimum from 34; it is not taken as a minus
        // sign.
        QTest::newRow("minimum missing") << QByteArray("-34") << 1;
        // The number does not fit a 32-bit integer, whose largest value is 2147483647, and is
        // treated like text that is no number.
        QTest::newRow("too large") << QByteArray("33-99999999999") << 0;
    }
    void versionNotice() {
        QFETCH(QByteArray, body);
        QFETCH(int, notice);
        QCOMPARE(VersionNotice(body, 33), notice);
    }

    // A header that is missing or is not a whole number gives 0, the same as no wait. A negative
    // number is kept apart as -1, so the exam check can treat it as an error.
    void waitSeconds_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("wait");
        QTest::newRow("seconds") << QByteArray("120") << 120;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("missing") << QByteArray() << 0;
        QTest::newRow("not a number") << QByteArray("soon") << 0;
        // The text must be a number to its end; the leading 12 is not used by itself.
        QTest::newRow("trailing text") << QByteArray("12s") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("spaces") << QByteArray(" 7 ") << 7;
        // Too large for an int, so it gives 0 and not a cut-off or wrapped number.
        QTest::newRow("too large") << QByteArray("99999999999") << 0;
    }
    void waitSeconds() {
        QFETCH(QByteArray, header);
        QFETCH(int, wait);
        QCOMPARE(WaitSeconds(header), wait);
    }

    void pictureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("url"); // for plain names
        // The query of the service address is carried over to the picture's address unchanged,
        // behind the new path.
        const QString query = QStringLiteral("?p=1&v=33&u=b");
        // The address used in pictureNames ends in a bare slash before its query; img/ and the
        // name are placed between the two.
        QTest::newRow("plain") << "cover.webp" << true << "https://h:1/img/cover.webp" + query;
        QTest::newRow("reserved characters")
            << "a b#?%&+.png" << true << "https://h:1/img/a%20b%23%3F%25%26%2B.png" + query;
        QTest::newRow("not latin") << QString::fromUtf8("تصویر.jpg") << true
                                   << "https://h:1/img/%D8%AA%D8%B5%D9%88%DB%8C%D8%B1.jpg" + query;
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("parent") << ".." << false << "";
        QTest::newRow("current") << "." << false << "";
        QTest::newRow("up and out") << "../evil.png" << false << "";
        // Two dots in a row are refused anywhere in the name, not just as a path step of their
        // own.
        QTest::newRow("inner dots") << "x..png" << false << "";
        QTest::newRow("folder") << "sub/x.png" << false << "";
        QTest::newRow("back slash") << "sub\\x.png" << false << "";
        QTest::newRow("absolute") << "/tmp/evil.png" << false << "";
        // On Windows a colon after a letter names a drive, so such a name could lead out of the
        // folder although it contains no slash.
        QTest::newRow("drive") << "C:evil.png" << false << "";
        QTest::newRow("hidden") << ".hidden.png" << false << "";
        QTest::newRow("line break") << "a\nb.png" << false << "";
        // The length 7 has to be given, since a conversion without it would stop at the NUL and
        // test the plain name "a".
        QTest::newRow("nul") << QString::fromLatin1("a\0b.png", 7) << false << "";
        // A file name holds at most 255 bytes; two-byte letters count twice.
        const QString longest = QString(251, QLatin1Char('a')) + QStringLiteral(".png");
        // 251 letters and the four characters of .png make exactly 255 bytes, the longest name
        // accepted; the next row adds one letter.
        QTest::newRow("255 bytes") << longest << true << "https://h:1/img/" + longest + query;
        QTest::newRow("256 bytes") << QLatin1Char('a') + longest << false << "";
        // 126 letters of two bytes each and four plain characters make 252 + 4 = 256 bytes.
        // Counted in characters the name has just 130, so this row fails if characters are counted
        // in place of bytes.
        QTest::newRow("256 bytes of Farsi letters")
            << QString(124, QChar(0x0641)) + QStringLiteral(".vtt") + QString(2, QChar(0x0641)) << false << "";
    }
    void pictureNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(QString, url);
        QCOMPARE(IsPlainPictureName(name), plain);
        // An address is expected for plain names alone; the refused rows carry an empty text and
        // PictureUrl is not called for them.
        if (plain)
            QCOMPARE(
                PictureUrl(QStringLiteral("https://h:1/?p=1&v=33&u=b"), name).toString(QUrl::FullyEncoded),
                url);
    }

    // Follows the same encoding as the pictures, under vtt/ in place of img/: the space becomes
    // %20 and the # becomes %23, while the query stays as it was.
    void captionsUrl() {
        QCOMPARE(CaptionsUrl(QStringLiteral("https://h:1/?p=1&v=33&u=b"), QString::fromUtf8("درس 1#.vtt"))
                     .toString(QUrl::FullyEncoded),
                 QStringLiteral("https://h:1/vtt/%D8%AF%D8%B1%D8%B3%201%23.vtt?p=1&v=33&u=b"));
    }

    // What may be kept as an item's captions: text with at least one cue, no more
    // than is ever read.
    void captionsAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::newRow("WebVTT") << kCaptions << true;
        QTest::newRow("SRT") << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n") << true;
        // The mark in front of the first line must not keep the text from being recognised as
        // captions.
        QTest::newRow("with a byte-order mark") << "\xEF\xBB\xBF" + kCaptions << true;
        QTest::newRow("Farsi") << kFarsiCaptions << true;
        // These bytes are not valid UTF-8 and the text is still kept, so the check must not insist
        // on that encoding.
        QTest::newRow("Windows-1256 bytes")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\xd3\xe1\xc7\xe3 (salaam)\n") << true;
        // Tabs and form feeds are control characters that pass, unlike the NUL and escape bytes in
        // the rows below.
        QTest::newRow("tabs and form feeds") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nA\tB\f\n") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no cue") << QByteArray("WEBVTT\n\nNOTE nothing to show\n") << false;
        QTest::newRow("a web page") << QByteArray("<html><body>Not found</body></html>") << false;
        // The captions themselves are good; a single NUL at the end is enough to refuse the whole
        // answer.
        QTest::newRow("a NUL byte") << kCaptions + QByteArray(1, '\0') << false;
        // The length is given because the text contains NUL bytes: two bytes of mark and seven
        // characters of two bytes each make 16.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEW\0E\0B\0V\0T\0T\0\n\0", 16) << false;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
        QTest::newRow("an escape byte") << kCaptions + "\x1b[0m" << false;
        // Pads good captions with spaces to exactly kCaptionsAnswerLimit bytes: the text is 57
        // bytes long by now, so the limit less 57 spaces are added. This size is still kept, and
        // one more space makes the answer too large.
        QByteArray limit = kCaptions + "\n";
        limit += QByteArray(int(kCaptionsAnswerLimit) - limit.size(), ' ');
        QTest::newRow("at the limit") << limit << true;
        QTest::newRow("a byte over it") << limit + ' ' << false;
    }
    void captionsAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        QCOMPARE(IsCaptionsAnswer(body), kept);
    }

    // The path goes between the slash and the query, and an empty path gives the address back
    // unchanged. The port stays in the text even though 443 is the default for HTTPS.
    void servicePath() {
        const QString url = Url(443);
        QCOMPARE(ServicePath(url, QStringLiteral("player/")),
                 QStringLiteral("https://127.0.0.1:443/player/?p=1&v=33&u=") + QLatin1String(Branding.brand));
        QCOMPARE(ServicePath(url, QString()), url);
    }

    // ---- The upload queue ----

    // A record is stored before it is sent, deleted when the service answers 2xx
    // and kept otherwise (a refusal, a redirect that is never followed, no
    // service at all, an answer later than the client waits); a kept record goes
    // out once at the next start.
    void uploadQueue_data() {
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("waitMs"); // how long the client waits for an answer
        QTest::newRow("accepted 200") << QJsonArray() << true << true << kWaitMs;
        // Each rule answers once: the next start meets a service that accepts.
        const auto once = [](int status) {
            QJsonObject rule{{"service", "upload"}, {"status", status}, {"times", 1}};
            // The target begins with /moved, which uploadQueue looks for in the log, so a redirect
            // that was followed after all would be noticed.
            if (status >= 300 && status < 400)
                rule.insert(QStringLiteral("location"), QStringLiteral("/moved/?p=1"));
            return QJsonArray{rule};
        };
        // An answer without a body is as good as a 200: the status decides, not the content.
        QTest::newRow("accepted 204") << once(204) << true << true << kWaitMs;
        QTest::newRow("refused 503") << once(503) << true << false << kWaitMs;
        QTest::newRow("refused 400") << once(400) << true << false << kWaitMs;
        QTest::newRow("moved 301") << once(301) << true << false << kWaitMs;
        // Clients that follow redirects often turn a POST into a GET after a 301 but repeat the
        // POST with its body after a 307, so both kinds are tried.
        QTest::newRow("redirect 307") << once(307) << true << false << kWaitMs;
        QTest::newRow("no service") << QJsonArray() << false << false << kWaitMs;
        // The service takes the record at once and answers late: within the wait
        // the row goes; past it the client gives up, keeps the row and sends it again
        // at the next start (the service then has it twice: no record is lost).
        const auto held = [](double seconds) {
            return QJsonArray{QJsonObject{{"service", "upload"}, {"action", "hold"}, {"seconds", seconds},
                                          {"times", 1}}};
        };
        // The answer comes after half a second and the client waits three, so the record counts as
        // accepted in the first run.
        QTest::newRow("answer held within the wait") << held(0.5) << true << true << 3000;
        // The client gives up after one second of the three. Its record has already reached the
        // service, which is why two copies are expected in the log at the end.
        QTest::newRow("answer held past the wait") << held(3.0) << true << false << 1000;
    }
    // Plays two runs of the program against one database. The inner block is the first run, and
    // its client and manager are gone before the second begins, so nothing but the stored row
    // connects the two.
    void uploadQueue() {
        QFETCH(QJsonArray, rules);
        QFETCH(bool, reachable);
        QFETCH(bool, accepted);
        QFETCH(int, waitMs);
        const QByteArray payload =
            QByteArray::fromHex("0a0b0c0d0e0f101112131415") + QByteArray::fromHex("00000001");
        const QByteArray body = RecordBody(kWatchedRecord, kTag, kLid, kCid, payload);

        auto standin = Start(Rules(rules));
        QVERIFY(standin->Running());
        qint64 id = -1;
        {
            auto manager = Manager();
            // Replaces the value set by Manager(), so the held rows can fall on either side of the
            // wait.
            manager->setTransferTimeout(waitMs);
            ServiceClient client(manager.get(), reachable ? Url(standin->ServicePort()) : Url(ClosedPort()));
            client.SetCourse(kTag, kLid, kCid);
            QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
            // With false as the last argument the record is stored and also sent at once. The
            // result is the number of its row, which the Uploaded signal carries again.
            id = client.QueueUpload(kWatchedRecord, payload, false);
            QVERIFY(id >= 0);
            // Stored before the first attempt.
            QCOMPARE(StoredBodies(), QStringList{Hex(body)});
            // The signal comes for success and failure alike, with the outcome as its second
            // argument. The row must already be deleted or kept by then, as the next checks read
            // the table straight away.
            QVERIFY(uploaded.wait(kWaitMs));
            QCOMPARE(uploaded.at(0).at(0).toLongLong(), id);
            QCOMPARE(uploaded.at(0).at(1).toBool(), accepted);
            QCOMPARE(StoredBodies(), accepted ? QStringList() : QStringList{Hex(body)});
            // A service that refuses the record has still received it, so this depends on
            // reachable and not on accepted. One entry also shows that the client does not try
            // again within the same run.
            QCOMPARE(UploadBodies(*standin), reachable ? QStringList{Hex(body)} : QStringList());
            if (reachable) {
                const QJsonObject request = Logged(*standin, QStringLiteral("upload")).at(0);
                QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
                QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/"));
                QCOMPARE(QueryField(request, "v"), QStringLiteral("33"));
                QCOMPARE(QueryField(request, "u"), QLatin1String(Branding.brand));
                // Just the two held rows have a rule with this action. A log entry without "held"
                // reads as 0, so the comparison below works for the other rows as well.
                const bool holding = !rules.isEmpty() && rules.at(0).toObject().value("action") == "hold";
                QCOMPARE(request.value(QStringLiteral("held")).toDouble() > 0, holding);
            }
        }

        // The next start, with a new manager: the kept record goes out once and is
        // accepted this time.
        auto manager = Manager();
        // SetCourse is not called: the stored body already contains the tag and both identifiers,
        // so a kept record can go out with no course open.
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
        // Returns how many kept records were sent. After an accepted first run the table is empty,
        // so the answer is 0 and there is no signal to wait for.
        QCOMPARE(client.SendPending(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY(uploaded.wait(kWaitMs));
            QCOMPARE(uploaded.at(0).at(0).toLongLong(), id);
            QCOMPARE(uploaded.at(0).at(1).toBool(), true);
        }
        QCOMPARE(StoredBodies(), QStringList());
        // Counts the copies the service must have received over both runs. Accepted at first: 1 +
        // 0 = 1. Refused with 503: 1 + 1 = 2. No service: 0 + 1 = 1.
        const int sent = (reachable ? 1 : 0) + (accepted ? 0 : 1);
        QCOMPARE(UploadBodies(*standin), QStringList(QVector<QString>(sent, Hex(body)).toList()));
        // A redirect is never followed.
        for (const QJsonObject& request : standin->Requests())
            QVERIFY(!request.value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/moved")));
        QCOMPARE(client.SendPending(), 0);
    }

    // Two watched-stretch records queued while the service cannot be reached and
    // an exam result stored only (the window closing) are all sent, each once, at
    // the next start; a refused one stays for the start after.
    void pendingAtNextStart() {
        // The two payloads differ in their last four bytes alone, so a record lost or sent twice
        // shows up in the list of bodies.
        const QByteArray first = QByteArray::fromHex("0a0b0c0d0e0f10111213141500000001");
        const QByteArray second = QByteArray::fromHex("0a0b0c0d0e0f10111213141500140018");
        const QByteArray result = QByteArray("exam result");
        {
            auto manager = Manager();
            ServiceClient client(manager.get(), Url(ClosedPort()));
            client.SetCourse(kTag, kLid, kCid);
            QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
            QVERIFY(client.QueueUpload(kWatchedRecord, first, false) >= 0);
            QVERIFY(client.QueueUpload(kWatchedRecord, second, false) >= 0);
            // Both attempts run side by side and may fail in either order, so the test waits for
            // the count and then looks at both outcomes.
            QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 2, kWaitMs);
            QVERIFY(!uploaded.at(0).at(1).toBool() && !uploaded.at(1).at(1).toBool());
        }
        {
            // The service can be reached in this block, so the exam result stays unsent because of
            // the last argument of QueueUpload and not for lack of a connection. The two older
            // records stay as well, since neither queueing nor the version check sends what is
            // kept.
            auto standin = Start();
            auto manager = Manager();
            ServiceClient client(manager.get(), Url(standin->ServicePort()));
            client.SetCourse(kTag, kLid, kCid);
            QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
            QSignalSpy version(&client, &ServiceClient::VersionAnswered);
            QVERIFY(client.QueueUpload(kExamRecord, result, true) >= 0);
            // A round trip to the service: a request of the stored record would have
            // gone out by now.
            client.CheckVersion();
            QVERIFY(version.wait(kWaitMs));
            // The requests run side by side, so an upload could arrive a little after the version
            // answer. The pause gives a late one time to appear in the log.
            QTest::qWait(200);
            QCOMPARE(uploaded.count(), 0);
            QCOMPARE(UploadBodies(*standin), QStringList());
        }
        // Written in the order of storing, so that all.at(2) is the exam result; the sorted copy
        // serves for comparing with the helpers, which sort their lists.
        const QStringList all{Hex(RecordBody(kWatchedRecord, kTag, kLid, kCid, first)),
                              Hex(RecordBody(kWatchedRecord, kTag, kLid, kCid, second)),
                              Hex(RecordBody(kExamRecord, kTag, kLid, kCid, result))};
        QStringList sorted = all;
        sorted.sort();
        QCOMPARE(StoredBodies(), sorted);
        // The stored rows come back in the order they were stored.
        const std::vector<UploadRow> rows = UploadStore::All();
        QCOMPARE(rows.size(), size_t(3));
        // Growing row numbers show that All() returns the oldest record first.
        QVERIFY(rows[0].id < rows[1].id && rows[1].id < rows[2].id);
        QCOMPARE(Hex(rows[2].body), all.at(2));

        {
            // The exam results are refused this time.
            auto standin = Start(Rules({QJsonObject{{"service", "upload"}, {"kind", 111}, {"status", 503}}}));
            auto manager = Manager();
            ServiceClient client(manager.get(), Url(standin->ServicePort()));
            QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
            // All three are sent, those that failed and the one that was just stored, without the
            // client telling them apart.
            QCOMPARE(client.SendPending(), 3);
            QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 3, kWaitMs);
            QCOMPARE(UploadBodies(*standin), sorted); // each once
            // The two accepted rows are gone and the refused one remains, so each answer acts on
            // its own row.
            QCOMPARE(StoredBodies(), QStringList{all.at(2)});
        }
        {
            auto standin = Start();
            auto manager = Manager();
            ServiceClient client(manager.get(), Url(standin->ServicePort()));
            QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
            QCOMPARE(client.SendPending(), 1);
            QVERIFY(uploaded.wait(kWaitMs));
            QCOMPARE(UploadBodies(*standin), QStringList{all.at(2)});
            QCOMPARE(StoredBodies(), QStringList());
        }
    }

    // Without an open course a record has no address: nothing is stored or sent.
    void recordWithoutCourse() {
        // The client gets a closed port, as no request is expected. The result -1 tells the caller
        // that no row was made.
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(ClosedPort()));
        QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
        QCOMPARE(client.QueueUpload(kWatchedRecord, QByteArray("x"), false), qint64(-1));
        client.SetCourse(kTag, kLid, kCid);
        // Clearing must undo SetCourse completely: afterwards even a record meant for storing
        // alone is turned away.
        client.ClearCourse();
        QCOMPARE(client.QueueUpload(kExamRecord, QByteArray("x"), true), qint64(-1));
        QCOMPARE(StoredBodies(), QStringList());
        QCOMPARE(uploaded.count(), 0);
    }

    // A course imported from a folder is unknown to the service: its records are
    // neither stored nor sent, while another course's still are.
    void recordOfLocalCourse() {
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(ClosedPort()));
        QSignalSpy uploaded(&client, &ServiceClient::Uploaded);
        // The fourth argument marks the course as local. The identifiers are the same as
        // elsewhere, so the mark alone makes the difference.
        client.SetCourse(kTag, kLid, kCid, true);
        QVERIFY(client.Course().local);
        QCOMPARE(client.QueueUpload(kWatchedRecord, QByteArray("x"), false), qint64(-1));
        // The form that takes the course as an argument must respect the mark too, including for a
        // record that would just be stored.
        QCOMPARE(client.QueueUpload(client.Course(), kExamRecord, QByteArray("x"), true), qint64(-1));
        // Here the wait is expected to run out: 300 ms without a signal show that no attempt was
        // made.
        QVERIFY(!uploaded.wait(300));
        QCOMPARE(StoredBodies(), QStringList());
        // Setting the same course without the fourth argument removes the mark, and the next
        // record is stored again. It is not sent, because the last argument is true.
        client.SetCourse(kTag, kLid, kCid);
        QVERIFY(client.QueueUpload(kWatchedRecord, QByteArray("x"), true) >= 0);
        QCOMPARE(StoredBodies().size(), 1);
    }

    // ---- The version check ----

    void checkVersion_data() {
        // The notice repeats the rules of versionNotice, this time through a real request, and
        // adds the answers where the status or the connection decides.
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<int>("notice");
        QTest::newRow("33-34") << QJsonObject{{"version", "33-34"}} << 1;
        QTest::newRow("34-34") << QJsonObject{{"version", "34-34"}} << 550;
        QTest::newRow("33-33") << QJsonObject{{"version", "33-33"}} << 0;
        QTest::newRow("garbage") << QJsonObject{{"version", "<html>gateway</html>"}} << 0;
        QTest::newRow("single number") << QJsonObject{{"version", "34"}} << 0;
        QTest::newRow("empty") << QJsonObject{{"version", ""}} << 0;
        // The body would mean 550 if it were read. The expected 0 shows that the status is checked
        // before the text.
        QTest::newRow("redirect with a version body")
            << Rules({QJsonObject{
                   {"service", "version"}, {"status", 302}, {"body", "34-34"}, {"location", "/x/"}}})
            << 0;
        QTest::newRow("service error") << Rules({QJsonObject{{"service", "version"}, {"status", 503}}}) << 0;
    }
    void checkVersion() {
        QFETCH(QJsonObject, faults);
        QFETCH(int, notice);
        auto standin = Start(faults);
        QVERIFY(standin->Running());
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        QSignalSpy errors(&client, &ServiceClient::Error);
        QSignalSpy answered(&client, &ServiceClient::VersionAnswered);
        // VersionAnswered comes for each outcome and is what the test waits for; Error comes in
        // addition when there is a notice to show.
        client.CheckVersion();
        QVERIFY(answered.wait(kWaitMs));
        QCOMPARE(answered.at(0).at(0).toInt(), notice);
        if (notice) {
            QCOMPARE(errors.count(), 1);
            // Error carries the notice as its first value, followed by 0 and an empty text.
            QCOMPARE(errors.at(0), (QList<QVariant>{notice, 0, QString()}));
        } else {
            QCOMPARE(errors.count(), 0);
        }
        const QList<QJsonObject> requests = Logged(*standin, QStringLiteral("version"));
        // Exactly one request also shows that the redirect row was not followed to its new
        // address.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        QCOMPARE(requests.at(0).value(QStringLiteral("path")).toString(), QStringLiteral("/player/"));
        QCOMPARE(QueryField(requests.at(0), "p"), QStringLiteral("1"));
        QCOMPARE(QueryField(requests.at(0), "v"), QStringLiteral("33"));
        QCOMPARE(QueryField(requests.at(0), "u"), QLatin1String(Branding.brand));
    }

    // A version check that cannot reach the service stays quiet: the answer is notice 0 and no
    // Error is raised.
    void checkVersionUnreachable() {
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(ClosedPort()));
        QSignalSpy errors(&client, &ServiceClient::Error);
        QSignalSpy answered(&client, &ServiceClient::VersionAnswered);
        client.CheckVersion();
        QVERIFY(answered.wait(kWaitMs));
        QCOMPARE(answered.at(0).at(0).toInt(), 0);
        QCOMPARE(errors.count(), 0);
    }

    // ---- The exam start check ----

    void examStartCheck_data() {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("error"); // -1: any network error
        QTest::addColumn<int>("wait");
        QTest::newRow("wait 120") << Rules({QJsonObject{{"service", "exam"}, {"wait", 120}}}) << true << 0
                                  << 120;
        QTest::newRow("no header") << Rules({QJsonObject{{"service", "exam"}, {"wait", QJsonValue()}}})
                                   << true << 0 << 0;
        QTest::newRow("wait 0") << QJsonObject{{"exam_wait", 0}} << true << 0 << 0;
        QTest::newRow("not a number")
            << Rules({QJsonObject{{"service", "exam"}, {"wait", "soon"}}}) << true << 0 << 0;
        // A negative wait is an error and not a permission to start. The wait is then reported as
        // 0, so the error value is what the caller must look at.
        QTest::newRow("negative wait") << Rules({QJsonObject{{"service", "exam"}, {"wait", -30}}}) << true
                                       << int(QNetworkReply::UnknownContentError) << 0;
        QTest::newRow("service error")
            << Rules({QJsonObject{{"service", "exam"}, {"status", 503}, {"wait", 0}}}) << true << -1 << 0;
        // The answer contains a wait of 0 and would allow the start if the header were read
        // without looking at the status.
        QTest::newRow("redirect")
            << Rules({QJsonObject{{"service", "exam"}, {"status", 302}, {"wait", 0}, {"location", "/x/"}}})
            << true << int(QNetworkReply::UnknownContentError) << 0;
        QTest::newRow("no service") << QJsonObject() << false << int(QNetworkReply::ConnectionRefusedError)
                                    << 0;
    }
    void examStartCheck() {
        QFETCH(QJsonObject, faults);
        QFETCH(bool, reachable);
        QFETCH(int, error);
        QFETCH(int, wait);
        auto standin = Start(faults);
        QVERIFY(standin->Running());
        auto manager = Manager();
        ServiceClient client(manager.get(), reachable ? Url(standin->ServicePort()) : Url(ClosedPort()));
        client.SetCourse(kTag, kLid, kCid);
        QSignalSpy answers(&client, &ServiceClient::ExamStartAnswer);
        QList<int> called;
        // The answer is given twice, through this callback and through the signal. The list
        // collects two numbers per call, so comparing it with one pair below also proves that the
        // callback ran once.
        client.ExamStartCheck(kExam, [&called](int e, int w) { called << e << w; });
        QVERIFY(answers.wait(kWaitMs));
        QCOMPARE(answers.at(0).at(0).toByteArray(), kExam);
        const int got = answers.at(0).at(1).toInt();
        // A row with -1 accepts whichever error Qt reports; the others name the exact value, with
        // 0 for success.
        if (error < 0)
            QVERIFY(got != 0);
        else
            QCOMPARE(got, error);
        QCOMPARE(answers.at(0).at(2).toInt(), wait);
        QCOMPARE(called, (QList<int>{got, wait}));
        if (reachable) {
            const QList<QJsonObject> requests = Logged(*standin, QStringLiteral("exam"));
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.at(0).value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
            QCOMPARE(requests.at(0).value(QStringLiteral("body")).toString(),
                     Hex(ExamCheckBody(kLid, kExam)));
            QCOMPARE(QueryField(requests.at(0), "u"), QLatin1String(Branding.brand));
        }
    }

    // ---- Pictures ----

    // Only a 200 answer with a body is saved, whole, under its own name; anything
    // else leaves no file (and no half-written one) behind.
    void fetchPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");       // as the stand-in logged it
        QTest::addColumn<QByteArray>("saved"); // empty: nothing saved
        QTest::newRow("picture") << "cover.webp" << 200 << cover;
        QTest::newRow("reserved characters") << "a b#?%&+.png" << 200 << cover.left(3000);
        QTest::newRow("not latin") << QString::fromUtf8("تصویر.jpg") << 200 << cover.left(4000);
        QTest::newRow("missing") << "missing.png" << 404 << QByteArray();
        QTest::newRow("empty answer") << "empty.png" << 200 << QByteArray();
        // These three are on the stand-in; its rules answer them otherwise.
        QTest::newRow("redirect with a body") << "moved.png" << 302 << QByteArray();
        QTest::newRow("service error") << "refused.png" << 500 << QByteArray();
        // The status line says 200 and 20000 of the 70000 bytes arrive before the connection is
        // dropped. The part received must not remain as a picture.
        QTest::newRow("broken off") << "cut.png" << 200 << QByteArray();
    }
    void fetchPicture() {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, saved);
        if (!pictures) {
            // Adds the service and the file name to a rule, so that it applies to one picture and
            // leaves the other rows alone.
            const auto named = [](const char* picture, QJsonObject rule) {
                rule.insert(QStringLiteral("service"), QStringLiteral("img"));
                rule.insert(QStringLiteral("name"), QLatin1String(picture));
                return rule;
            };
            // The redirect and the error both carry a short body. A client that tested for content
            // alone would save it as the picture.
            pictures =
                Start(Rules({named("moved.png", {{"status", 302}, {"body", "moved"}, {"location", "/x/"}}),
                             named("refused.png", {{"status", 500}, {"body", "no"}}),
                             named("cut.png", {{"action", "drop"}, {"after", 20000}})}));
        }
        Standin* standin = pictures.get();
        QVERIFY(standin->Running());
        // The rows all use the same folder name and each expects just its own file, so the test
        // relies on ScratchFolder handing out an empty folder.
        const QString folder = ScratchFolder(QStringLiteral("course")) + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        Fetched fetched;
        client.FetchPicture(folder, name, [&fetched](bool present) { fetched = {true, present}; });
        QVERIFY(!fetched.called); // the file is missing: it is asked for
        QTRY_VERIFY_WITH_TIMEOUT(fetched.called, kWaitMs);
        QCOMPARE(fetched.present, !saved.isEmpty());
        // Hidden and system files are listed as well, so that a temporary file left by a failed
        // transfer would be found.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (saved.isEmpty()) {
            QCOMPARE(files, QStringList());
        } else {
            QCOMPARE(files, QStringList{name});
            QCOMPARE(ReadFile(QDir(folder).filePath(name)), saved);
        }
        QList<QJsonObject> requests;
        for (const QJsonObject& request : Logged(*standin, QStringLiteral("img")))
            if (request.value(QStringLiteral("name")).toString() == name) requests.append(request);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("status")).toInt(), status);
        QCOMPARE(QueryField(requests.at(0), "u"), QLatin1String(Branding.brand));
    }

    // A picture already in the folder is not asked for again; an empty file counts
    // as missing and is replaced.
    void pictureOnDisk() {
        auto standin = Start();
        QVERIFY(standin->Running());
        const QString folder = ScratchFolder(QStringLiteral("course")) + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        // The content differs from the cover.webp on the service, so an unwanted download would
        // show in the file as well as in the log.
        QVERIFY(WriteFile(QDir(folder).filePath(QStringLiteral("cover.webp")), QByteArray("kept")));
        QVERIFY(WriteFile(QDir(folder).filePath(QStringLiteral("again.png")), QByteArray()));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        Fetched kept;
        client.FetchPicture(folder, QStringLiteral("cover.webp"), [&kept](bool present) {
            kept = {true, present};
        });
        QVERIFY(kept.called && kept.present); // at once
        Fetched empty;
        client.FetchPicture(folder, QStringLiteral("again.png"), [&empty](bool present) {
            empty = {true, present};
        });
        QTRY_VERIFY_WITH_TIMEOUT(empty.called, kWaitMs);
        QVERIFY(empty.present);
        QCOMPARE(ReadFile(QDir(folder).filePath(QStringLiteral("again.png"))), cover);
        QCOMPARE(ReadFile(QDir(folder).filePath(QStringLiteral("cover.webp"))), QByteArray("kept"));
        const QList<QJsonObject> requests = Logged(*standin, QStringLiteral("img"));
        // The single entry belongs to again.png: the picture that was already present caused no
        // request.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("again.png"));
    }

    // Names that are not plain are skipped: never asked for, nothing written
    // anywhere, and the caller hears at once that there is no picture.
    void hostilePictureNames() {
        auto standin = Start();
        QVERIFY(standin->Running());
        // The parent folder is kept so that it can be listed at the end; a name such as
        // ../cover.webp would put its file there.
        const QString course = ScratchFolder(QStringLiteral("course"));
        const QString folder = course + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        const QStringList names{QStringLiteral("../cover.webp"),
                                QStringLiteral(".."),
                                QStringLiteral("."),
                                QStringLiteral(""),
                                QStringLiteral("img/cover.webp"),
                                QStringLiteral("..\\cover.webp"),
                                QDir(course).filePath(QStringLiteral("cover.webp")),
                                QStringLiteral(".cover.webp"),
                                QStringLiteral("cover.webp/.."),
                                QStringLiteral("C:cover.webp")};
        // The callback must have run before FetchPicture returns, since no event loop runs between
        // the call and the check.
        for (const QString& name : names) {
            Fetched fetched;
            client.FetchPicture(folder, name, [&fetched](bool present) { fetched = {true, present}; });
            QVERIFY2(fetched.called && !fetched.present, qPrintable(name));
        }
        // One plain request afterwards: everything asked for before it is logged by then.
        Fetched plain;
        client.FetchPicture(folder, QStringLiteral("cover.webp"), [&plain](bool present) {
            plain = {true, present};
        });
        QTRY_VERIFY_WITH_TIMEOUT(plain.called, kWaitMs);
        QVERIFY(plain.present);
        QTest::qWait(100);
        const QList<QJsonObject> requests = Logged(*standin, QStringLiteral("img"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("cover.webp"));
        // Requests outside the known paths are logged under this heading, so a name that had
        // turned into some other path would appear here.
        QCOMPARE(Logged(*standin, QStringLiteral("unknown")).size(), 0);
        // Nothing but the data folder may exist beside the pictures, and inside it nothing but the
        // one picture asked for properly.
        QCOMPARE(
            QDir(course).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("data")});
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("cover.webp")});
    }

    // ---- Captions of an item ----

    // Saved as "<id>.vtt" only on a 200 answer that is captions text and not too
    // large, whole; anything else leaves no file behind.
    void fetchCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status"); // as the stand-in logged it
        QTest::addColumn<QByteArray>("saved"); // empty: nothing saved
        QTest::newRow("captions") << "lesson 1.vtt" << 200 << kCaptions;
        QTest::newRow("a Farsi name and cue") << QString::fromUtf8("درس.vtt") << 200 << kFarsiCaptions;
        // The text is saved exactly as received, without conversion, although the file gets the
        // ending .vtt.
        QTest::newRow("SRT") << "lesson.srt" << 200
                             << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n");
        QTest::newRow("too large") << "huge.vtt" << 200 << QByteArray();
        QTest::newRow("a picture") << "picture.vtt" << 200 << QByteArray();
        QTest::newRow("a web page") << "page.vtt" << 200 << QByteArray();
        QTest::newRow("missing") << "missing.vtt" << 404 << QByteArray();
        QTest::newRow("redirect with a body") << "moved.vtt" << 302 << QByteArray();
        QTest::newRow("service error") << "refused.vtt" << 500 << QByteArray();
        // Breaks off 20 of the 56 bytes in, after a status of 200, so the answer starts like
        // proper captions and is still not kept.
        QTest::newRow("broken off") << "cut.vtt" << 200 << QByteArray();
    }
    void fetchCaptions() {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, saved);
        if (!captions) {
            const auto named = [](const char* file, QJsonObject rule) {
                rule.insert(QStringLiteral("service"), QStringLiteral("vtt"));
                rule.insert(QStringLiteral("name"), QLatin1String(file));
                return rule;
            };
            captions = Start(Rules({named("moved.vtt", {{"status", 302}, {"body", "moved"}, {"location", "/x/"}}),
                                    named("refused.vtt", {{"status", 500}, {"body", "no"}}),
                                    named("cut.vtt", {{"action", "drop"}, {"after", 20}})}));
        }
        Standin* standin = captions.get();
        QVERIFY(standin->Running());
        const QString folder = ScratchFolder(QStringLiteral("course")) + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        Fetched fetched;
        // The name serves for the request alone; the file on disk is named after the identifier in
        // the third argument.
        client.FetchCaptions(folder, name, kItem, [&fetched](bool present) { fetched = {true, present}; });
        QVERIFY(!fetched.called); // the file is missing: it is asked for
        QTRY_VERIFY_WITH_TIMEOUT(fetched.called, kWaitMs);
        QCOMPARE(fetched.present, !saved.isEmpty());
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (saved.isEmpty()) {
            QCOMPARE(files, QStringList());
        } else {
            // For kItem this is 5eed000000000000000000c1.vtt, whatever the file was called on the
            // service.
            QCOMPARE(files, QStringList{Hex(kItem) + QStringLiteral(".vtt")});
            QCOMPARE(ReadFile(QDir(folder).filePath(files.at(0))), saved);
        }
        // Asked for once, by its name, at the service's own address.
        QList<QJsonObject> requests;
        // The log entry may come later than the callback, so the log is read again until the entry
        // is there. The list is emptied on each try, otherwise an entry could be counted twice.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                requests.clear();
                for (const QJsonObject& request : Logged(*standin, QStringLiteral("vtt")))
                    if (request.value(QStringLiteral("name")).toString() == name) requests.append(request);
                return !requests.isEmpty();
            }(),
            kWaitMs);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("status")).toInt(), status);
        QCOMPARE(QueryField(requests.at(0), "u"), QLatin1String(Branding.brand));
    }

    // Fetched once: captions already in the folder are not asked for again (an
    // empty file counts as missing and is replaced).
    void captionsOnDisk() {
        auto standin = Start();
        QVERIFY(standin->Running());
        const QString folder = ScratchFolder(QStringLiteral("course")) + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        const QString file = QDir(folder).filePath(Hex(kItem) + QStringLiteral(".vtt"));
        // An empty file under the final name stands for captions that never arrived properly; the
        // first call must replace it.
        QVERIFY(WriteFile(file, QByteArray()));
        Fetched first;
        client.FetchCaptions(folder, QStringLiteral("again.vtt"), kItem,
                             [&first](bool present) { first = {true, present}; });
        QTRY_VERIFY_WITH_TIMEOUT(first.called, kWaitMs);
        QVERIFY(first.present);
        QCOMPARE(ReadFile(file), kCaptions);
        Fetched second;
        client.FetchCaptions(folder, QStringLiteral("again.vtt"), kItem,
                             [&second](bool present) { second = {true, present}; });
        // No event loop runs after the call, so the answer can come from the folder alone.
        QVERIFY(second.called && second.present); // at once
        QTest::qWait(100);
        // The pause leaves time for a late second request; the log must still contain just the one
        // from the first call.
        QCOMPARE(Logged(*standin, QStringLiteral("vtt")).size(), 1);
    }

    // Names that are not plain (folders, "..", too long for a file name) are never
    // asked for and nothing is written; the caller hears at once there are none.
    void hostileCaptionsNames() {
        auto standin = Start();
        QVERIFY(standin->Running());
        const QString course = ScratchFolder(QStringLiteral("course"));
        const QString folder = course + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        // Besides the path tricks the list has a name with two dots inside and one of 252 + 4 =
        // 256 bytes, one more than a file name may have.
        const QStringList names{QStringLiteral("../lesson 1.vtt"),
                                QStringLiteral(".."),
                                QStringLiteral(""),
                                QStringLiteral("vtt/lesson 1.vtt"),
                                QStringLiteral("..\\lesson 1.vtt"),
                                QDir(root).filePath(QStringLiteral("vtt/lesson 1.vtt")),
                                QStringLiteral(".lesson.vtt"),
                                QStringLiteral("lesson..vtt"),
                                QString(252, QLatin1Char('a')) + QStringLiteral(".vtt")};
        for (const QString& name : names) {
            Fetched fetched;
            client.FetchCaptions(folder, name, kItem, [&fetched](bool present) { fetched = {true, present}; });
            QVERIFY2(fetched.called && !fetched.present, qPrintable(name));
        }
        // An identifier that makes no file name is not asked for either.
        Fetched noId;
        // The name is good here, but the identifier has two bytes where kItem has twelve. It is
        // checked before anything is sent, so the callback again runs at once.
        client.FetchCaptions(folder, QStringLiteral("lesson 1.vtt"), QByteArray("\x01\x02"),
                             [&noId](bool present) { noId = {true, present}; });
        QVERIFY(noId.called && !noId.present);
        // One plain request afterwards: everything asked for before it is logged by then.
        Fetched plain;
        client.FetchCaptions(folder, QStringLiteral("lesson 1.vtt"), kItem,
                             [&plain](bool present) { plain = {true, present}; });
        QTRY_VERIFY_WITH_TIMEOUT(plain.called, kWaitMs);
        QVERIFY(plain.present);
        QTest::qWait(100);
        const QList<QJsonObject> requests = Logged(*standin, QStringLiteral("vtt"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("lesson 1.vtt"));
        QCOMPARE(Logged(*standin, QStringLiteral("unknown")).size(), 0);
        QCOMPARE(
            QDir(course).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("data")});
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{Hex(kItem) + QStringLiteral(".vtt")});
    }

    // ---- TLS trust ----

    // The stand-in's authority is trusted only when SSL_CERT_FILE names it; the
    // peer is verified in every case.
    void tlsTrust_data() {
        QTest::addColumn<QString>("file"); // "-": unset; otherwise relative to the certificates folder
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("SSL_CERT_FILE names the authority") << "ca.pem" << 1 << true;
        QTest::newRow("no SSL_CERT_FILE") << "-" << 0 << false;
        QTest::newRow("another authority") << "other/ca.pem" << 1 << false;
        QTest::newRow("no such file") << "missing.pem" << 0 << false;
        // tlsTrust writes this file with plain text in it. It can be read but contains no
        // certificate, so none is added.
        QTest::newRow("not PEM") << "server.key.txt" << 0 << false;
    }
    void tlsTrust() {
        QFETCH(QString, file);
        QFETCH(int, added);
        QFETCH(bool, trusted);
        // The second authority is made for the first row and used again by the rest.
        if (!QFile::exists(certs + QStringLiteral("/other/ca.pem")))
            QVERIFY(Standin::MakeCertificates(certs + QStringLiteral("/other")));
        QVERIFY(WriteFile(certs + QStringLiteral("/server.key.txt"), QByteArray("not a certificate\n")));
        if (file == QLatin1String("-"))
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QLatin1Char('/') + file));
        // A repeated call must replace what the one before it added: cleanup trusts ca.pem after
        // each row, and the rows that expect no trust would otherwise still connect.
        QCOMPARE(InstallTlsTrust(), added);
        QCOMPARE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);

        auto standin = Start(QJsonObject{{"exam_wait", 7}});
        QVERIFY(standin->Running());
        // Created after InstallTlsTrust, so that its requests use the new default configuration.
        auto manager = Manager();
        ServiceClient client(manager.get(), Url(standin->ServicePort()));
        client.SetCourse(kTag, kLid, kCid);
        QSignalSpy answers(&client, &ServiceClient::ExamStartAnswer);
        // No callback is given, so it is optional; the signal alone delivers the answer.
        client.ExamStartCheck(kExam);
        QVERIFY(answers.wait(kWaitMs));
        if (trusted) {
            QCOMPARE(answers.at(0).at(1).toInt(), 0);
            // The 7 seconds set above come back, which shows that the answer was really read over
            // the encrypted connection.
            QCOMPARE(answers.at(0).at(2).toInt(), 7);
            QCOMPARE(Logged(*standin, QStringLiteral("exam")).size(), 1);
        } else {
            QCOMPARE(answers.at(0).at(1).toInt(), int(QNetworkReply::SslHandshakeFailedError));
            QCOMPARE(answers.at(0).at(2).toInt(), 0);
            QCOMPARE(standin->Requests().size(), 0); // nothing got past the handshake
        }
    }
    // Qt Test calls this after each row, also after one that failed, so a failing trust row does
    // not spoil the tests that follow.
    void cleanup() {
        // The trust table changes what is trusted; every other test runs with the
        // stand-in's authority trusted.
        if (qstrcmp(QTest::currentTestFunction(), "tlsTrust") != 0) return;
        qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QStringLiteral("/ca.pem")));
        QCOMPARE(InstallTlsTrust(), 1);
    }

    // The configuration built for a file keeps the system's authorities and adds
    // the file's once.
    void trustingConfiguration() {
        // The system's list is read at run time because its length differs between machines; the
        // expected sizes are counted from it.
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        const QString pem = certs + QStringLiteral("/ca.pem");
        QCOMPARE(CertificatesOfFile(pem).size(), 1);
        // An empty path, as when the variable is not set, gives an empty list and not an error.
        QCOMPARE(CertificatesOfFile(QString()).size(), 0);
        const QSslConfiguration tls = TrustingConfiguration(QSslConfiguration(), pem);
        QCOMPARE(tls.peerVerifyMode(), QSslSocket::VerifyPeer);
        QCOMPARE(tls.caCertificates().size(), system.size() + 1);
        QVERIFY(tls.caCertificates().contains(CertificatesOfFile(pem).at(0)));
        // Applying the same file to a configuration that already contains it must not grow the
        // list, so the call can be repeated.
        const QSslConfiguration twice = TrustingConfiguration(tls, pem);
        QCOMPARE(twice.caCertificates().size(), system.size() + 1);
    }
};

// Runs the tests with a QCoreApplication, which gives the network its event loop and needs no
// display. The moc file is included because a class with Q_OBJECT defined in a source file needs
// its generated code in the same place.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
