// File name, variant choice and header check of media files.
#include "engine/media/MediaFile.h"
#include "engine/media/MovaWriter.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {

// Two 12-byte ids that differ only in the lowest bit of the last byte, so a comparison that stops
// short of the final byte would take one for the other.
const QByteArray kId = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kOtherId = QByteArray::fromHex("0123456789abcdef01234568");

// Gives the same bytes on every run. As 37 is odd, no value repeats within 256 positions, so a
// field read from a shifted offset shows up. With seed 3 the first bytes are 38, 75 and 112.
QByteArray Filler(int n, int seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 37 + seed * 11 + 5) & 0xFF);
    return b;
}

// A header laid out from the offsets of each version, written here apart from
// the packer so that the two are checked against each other.
QByteArray Header(int version, const QByteArray& id) {
    // Version 0 also takes the 186-byte form, but gets neither id nor digest below: past its first
    // byte it stays filler.
    QByteArray h = Filler(version == 1 || version == 3 ? 184 : 186, version);
    h[0] = char(version);
    if (version == 1 || version == 3) {
        h.replace(13, 12, id);
        // The id has to be in place before hashing, since version 3 covers bytes 0-151, id
        // included. Version 1 covers only bytes 25-151, which leaves out the version byte and the
        // id at 13-24.
        const QByteArray covered = version == 3 ? h.left(152) : h.mid(25, 127);
        h.replace(152, 32, QCryptographicHash::hash(covered, QCryptographicHash::Sha256));
    } else if (version == 2) {
        // Id and digest both sit two bytes later than in versions 1 and 3, and the digest ends the
        // header: 154 + 32 = 186.
        h.replace(15, 12, id);
        h.replace(154, 32, QCryptographicHash::hash(h.left(154), QCryptographicHash::Sha256));
    }
    return h;
}

// Works on its own copy, so the caller's header stays intact for later rows. The XOR inverts one
// bit, so the byte is sure to change.
QByteArray Flip(QByteArray b, int at) {
    b[at] = char(b[at] ^ 0x40);
    return b;
}

} // namespace

// Qt Test runs each _data slot first, then calls the slot of the same name once per row.
class TestMediaFile : public QObject {
    Q_OBJECT
private slots:
    void headerLength_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0 << 186;
        QTest::newRow("1") << 1 << 184;
        QTest::newRow("2") << 2 << 186;
        QTest::newRow("3") << 3 << 184;
        QTest::newRow("4") << 4 << -1;
        QTest::newRow("255") << 255 << -1;
        QTest::newRow("-1") << -1 << -1;
    }
    void headerLength() {
        QFETCH(int, version);
        QFETCH(int, length);
        QCOMPARE(HeaderLength(version), length);
    }

    void names_data() {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<qint64>("lowSize");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("mask");
        QTest::newRow("regular") << false << qint64(500) << "0123456789abcdef01234567.mova" << qint64(1000)
                                 << 3;
        // A low size of 0 means there is no low variant, so the regular name, size and mask are
        // expected although low was asked for.
        QTest::newRow("low wanted, none made")
            << true << qint64(0) << "0123456789abcdef01234567.mova" << qint64(1000) << 3;
        QTest::newRow("low") << true << qint64(500) << "0123456789abcdef01234567L.mova" << qint64(500) << 12;
    }
    void names() {
        QFETCH(bool, vlow);
        QFETCH(qint64, lowSize);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(int, mask);
        // Index 0 holds the regular variant and index 1 the low one, in both arrays.
        const int64_t sizes[2] = {1000, lowSize};
        const int32_t cdn[2] = {3, 12};
        const MediaVariant v = ChooseVariant(kId, sizes, cdn, vlow);
        QCOMPARE(v.name, name);
        QCOMPARE(qint64(v.mediaSize), size);
        QCOMPARE(v.hostMask, mask);
        // Uses the variant chosen, not the one wanted: in the fallback row vlow is true, yet the
        // stem must carry no L.
        QCOMPARE(MediaFileStem(kId, v.low) + QStringLiteral(".mova"), name);
        QCOMPARE(MediaFileName(QByteArray::fromHex("00ff00ff00ff00ff00ff00ff"), false),
                 QStringLiteral("00ff00ff00ff00ff00ff00ff.mova"));
    }

    void check_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Rows expect 12 with detail 99 when bytes are too few for the version, and 15 with detail
        // 0 when the content is refused.
        QTest::addColumn<int>("code"); // 0: passes
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("length");
        const QByteArray v3 = Header(3, kId);
        QTest::newRow("v3 of exactly 184 bytes") << v3 << 0 << 0 << 3 << 184;
        QTest::newRow("v3 of 183 bytes") << v3.left(183) << 12 << 99 << 0 << 0;
        // 186 bytes in all, yet the length must stay 184: it follows from the version, not from
        // the input size.
        QTest::newRow("v3 with media bytes after it") << v3 + "mp" << 0 << 0 << 3 << 184;
        QTest::newRow("empty") << QByteArray() << 12 << 99 << 0 << 0;
        // The digest is valid for these bytes, so only the id comparison can refuse them.
        QTest::newRow("v3 other item") << Header(3, kOtherId) << 15 << 0 << 0 << 0;
        QTest::newRow("v3 opaque byte changed") << Flip(v3, 5) << 15 << 0 << 0 << 0;
        QTest::newRow("v3 digest changed") << Flip(v3, 183) << 15 << 0 << 0 << 0;
        const QByteArray v1 = Header(1, kId);
        QTest::newRow("v1") << v1 << 0 << 0 << 1 << 184;
        QTest::newRow("v1 leaves bytes 1-12 out of its digest") << Flip(v1, 5) << 0 << 0 << 1 << 184;
        QTest::newRow("v1 covered byte changed") << Flip(v1, 30) << 15 << 0 << 0 << 0;
        QTest::newRow("v1 other item") << Header(1, kOtherId) << 15 << 0 << 0 << 0;
        const QByteArray v2 = Header(2, kId);
        QTest::newRow("v2") << v2 << 0 << 0 << 2 << 186;
        QTest::newRow("v2 reserved bytes are covered") << Flip(v2, 1) << 15 << 0 << 0 << 0;
        // The two extra bytes bring it to the 186 that version 2 needs; without them it would fail
        // as too short, with 12, before its layout mattered.
        QByteArray like3 = Header(3, kId) + "xx";
        like3[0] = 2;
        QTest::newRow("v2 laid out like v3") << like3 << 15 << 0 << 0 << 0;
        QTest::newRow("v2 digest cut short") << v2.left(185) << 12 << 99 << 0 << 0;
        QTest::newRow("v2 other item") << Header(2, kOtherId) << 15 << 0 << 0 << 0;
        QTest::newRow("v0 is not examined") << Header(0, kOtherId) << 0 << 0 << 0 << 186;
        // 184 bytes would be enough for version 1 or 3, but not for version 0.
        QTest::newRow("v0 cut short") << Header(0, kId).left(184) << 12 << 99 << 0 << 0;
        QByteArray v4 = v3;
        v4[0] = 4;
        // No such version is ever on disk whole: a damaged header, not a newer file.
        QTest::newRow("v4 is damage") << v4 << 15 << 0 << 0 << 0;
        v4[0] = char(0xFF);
        QTest::newRow("v255 is damage") << v4 << 15 << 0 << 0 << 0;
        for (int version = 0; version <= 3; ++version)
            QTest::addRow("packer's v%d", version)
                << MakeHeader(version, kId) << 0 << 0 << version << HeaderLength(version);
        QTest::newRow("packer's v3 other item") << MakeHeader(3, kOtherId) << 15 << 0 << 0 << 0;
    }
    void check() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(int, detail);
        QFETCH(int, version);
        QFETCH(int, length);
        try {
            const MediaHeader h = CheckHeader(bytes, kId);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here. In
            // the opposite case, a refusal in a passing row, the code comparison in the handler
            // fails against 0.
            QVERIFY2(code == 0, qPrintable(QStringLiteral("passed, expected %1").arg(code)));
            QCOMPARE(h.version, version);
            QCOMPARE(h.length, length);
        } catch (const EX& e) {
            QCOMPARE(e.code, code);
            QCOMPARE(e.detail, detail);
        }
    }
};

QTEST_GUILESS_MAIN(TestMediaFile)
#include "tst_mediafile.moc"
