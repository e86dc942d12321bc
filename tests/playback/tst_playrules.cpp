// Table tests of the playback engine's pure rules.
#include "engine/playback/PlaybackRules.h"

#include <QtTest>

// Checks pure functions of the playback engine against fixed tables of inputs and expected
// results. QtTest calls each _data slot first and then runs the slot of the same name once per
// row, with QFETCH reading the columns by name, so the column names in the two must match. Slots
// without a table hold their few cases directly. The slots share no state and can run in any
// order, and a new case for a table normally needs only a new row.
class TestPlayRules : public QObject {
    Q_OBJECT
private slots:
    void overlayPlace_data();
    void overlayPlace();
    void scheduleSlot_data();
    void scheduleSlot();
    void channelMask_data();
    void channelMask();
    void number6_data();
    void number6();
    void scaleFlags();
    void sampleFormat_data();
    void sampleFormat();
    void dropFrames_data();
    void dropFrames();
    void dropWhenQueueLow();
    void roomWait_data();
    void roomWait();
    void resume_data();
    void resume();
    void letterbox_data();
    void letterbox();
    void imageGeometry_data();
    void imageGeometry();
};

// The low four bits choose edges: bit 0 left, bit 1 right, bit 2 top, bit 3 bottom. The bits above
// them give the image index, so 0x25 is index 2 and 0x7C is index 7. Free size is picture minus
// image: 1280 - 280 = 1000 and 720 - 220 = 500. For 0x0A, right and bottom with margin 20 give
// 1000 - 20 = 980 and 500 - 20 = 480.
void TestPlayRules::overlayPlace_data() {
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("place");
    // free size 1000 x 500 unless noted
    QTest::newRow("0x0A right bottom")
        << 0x0A << 20 << QSize(1280, 720) << QSize(280, 220) << 0 << QPoint(980, 480);
    // bit 2 is the top edge, so 0x25 is left and top
    QTest::newRow("0x25 left top") << 0x25 << 20 << QSize(1280, 720) << QSize(280, 220) << 2
                                   << QPoint(20, 20);
    // With no edge bit set the margin plays no part: the place is half the free size, 1000 / 2 =
    // 500 and 500 / 2 = 250.
    QTest::newRow("0x00 centred") << 0x00 << 20 << QSize(1280, 720) << QSize(280, 220) << 0
                                  << QPoint(500, 250);
    // Free size is 1001 x 501 here, so the halves 500.5 and 250.5 have to come out as 500 and 250.
    QTest::newRow("halves toward zero")
        << 0x10 << 0 << QSize(1281, 721) << QSize(280, 220) << 1 << QPoint(500, 250);
    // Each axis is settled by itself: left takes the margin 7, while the vertical axis has no bit
    // set and stays centred at 250.
    QTest::newRow("left wins over right")
        << 0x03 << 7 << QSize(1280, 720) << QSize(280, 220) << 0 << QPoint(7, 250);
    QTest::newRow("top wins over bottom")
        << 0x7C << 7 << QSize(1280, 720) << QSize(280, 220) << 7 << QPoint(500, 7);
    // Horizontally centred at (640 - 40) / 2 = 300, and 360 - 60 - 5 = 295 from the top.
    QTest::newRow("bottom only") << 0x08 << 5 << QSize(640, 360) << QSize(40, 60) << 0 << QPoint(300, 295);
    // Free size is negative, -101 x -201. Halving toward zero gives -50 and -100; a shift or floor
    // would give -51 and -101 and fail this row.
    QTest::newRow("image larger than picture")
        << 0x00 << 0 << QSize(100, 100) << QSize(201, 301) << 0 << QPoint(-50, -100);
}

void TestPlayRules::overlayPlace() {
    QFETCH(int, b);
    QFETCH(int, margin);
    QFETCH(QSize, picture);
    QFETCH(QSize, image);
    QFETCH(int, index);
    QFETCH(QPoint, place);
    // One byte carries both answers, so index and place are checked from the same b. The column is
    // an int, which lets the rows use plain literals, hence the cast.
    QCOMPARE(OverlayImageIndex(static_cast<uint8_t>(b)), index);
    QCOMPARE(OverlayPlace(static_cast<uint8_t>(b), margin, picture.width(), picture.height(), image.width(),
                          image.height()),
             place);
}

// The slot is the second divided by the period, taken modulo 500: 49990 / 10 = 4999, and 4999 %
// 500 = 499. A period below 1 counts as 1, which also keeps the division away from zero.
void TestPlayRules::scheduleSlot_data() {
    QTest::addColumn<qint64>("second");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("slot");
    // The value is wrapped in qint64 because QtTest checks the type streamed into a row against
    // the type of its column, and a bare literal would be an int.
    QTest::newRow("start") << qint64(0) << 10 << 0;
    QTest::newRow("inside first slot") << qint64(9) << 10 << 0;
    QTest::newRow("second slot") << qint64(10) << 10 << 1;
    QTest::newRow("third slot") << qint64(20) << 10 << 2;
    QTest::newRow("last slot") << qint64(4999 * 10) << 10 << 499;
    QTest::newRow("wraps to 0") << qint64(5000 * 10) << 10 << 0;
    QTest::newRow("wraps to 1") << qint64(5001 * 10) << 10 << 1;
    // 777 % 500 = 277, so the wrap at 500 shows without a longer period.
    QTest::newRow("period 1") << qint64(777) << 1 << 277;
    QTest::newRow("period 0 counts as 1") << qint64(777) << 0 << 277;
    QTest::newRow("negative period counts as 1") << qint64(3) << -5 << 3;
}

void TestPlayRules::scheduleSlot() {
    QFETCH(qint64, second);
    QFETCH(int, period);
    QFETCH(int, slot);
    QCOMPARE(ScheduleSlot(second, period), slot);
}

// The text is upper-case hexadecimal with no prefix and no padding. The masks are partly written
// in decimal: 1551 is 0x60F.
void TestPlayRules::channelMask_data() {
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("mono") << quint64(4) << "4";
    QTest::newRow("stereo") << quint64(3) << "3";
    QTest::newRow("5.1 side") << quint64(1551) << "60F";
    QTest::newRow("7.1") << quint64(0x63F) << "63F";
}

void TestPlayRules::channelMask() {
    QFETCH(quint64, mask);
    QFETCH(QString, text);
    QCOMPARE(ChannelMaskHex(mask), text);
}

// Values print with up to six significant digits and without trailing zeros, so 2.0 becomes "2"
// and a third becomes "0.333333". The computed rows show that rounding noise of binary fractions,
// as in 6 / 10.0, does not reach the text.
void TestPlayRules::number6_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5") << 1.5 << "1.5";
    QTest::newRow("speed setting 15 -> 2") << (15 + 5) / 10.0 << "2";
    QTest::newRow("volume 50 amp 1") << (1 + 1) * (50 / 100.0) << "1";
    QTest::newRow("six digits") << 1.0 / 3.0 << "0.333333";
    QTest::newRow("0.6") << (1 + 5) / 10.0 << "0.6";
}

void TestPlayRules::number6() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Number6(value), text);
}

// 3 and 2 select their own scaler; both 1 and 0 give bicubic.
void TestPlayRules::scaleFlags() {
    QCOMPARE(QString(ScaleFlags(3)), QString("neighbor"));
    QCOMPARE(QString(ScaleFlags(2)), QString("bilinear"));
    QCOMPARE(QString(ScaleFlags(1)), QString("bicubic"));
    QCOMPARE(QString(ScaleFlags(0)), QString("bicubic"));
}

// type and size are the device's preferred format, setting is the user's choice, and the last
// three columns are the result. The outcomes are limited to s16, s32, flt and u8, so a preferred
// format outside these moves to one of them: 24-bit signed and unset become s16, 64-bit float
// becomes flt.
void TestPlayRules::sampleFormat_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outType");
    QTest::addColumn<int>("outSize");
    const int S = QAudioFormat::SignedInt, U = QAudioFormat::UnSignedInt, F = QAudioFormat::Float,
              N = QAudioFormat::Unknown;
    QTest::newRow("auto s16") << S << 16 << "Auto"
                              << "s16" << S << 16;
    QTest::newRow("auto s32") << S << 32 << "Auto"
                              << "s32" << S << 32;
    QTest::newRow("auto s24 becomes s16") << S << 24 << "Auto"
                                          << "s16" << S << 16;
    QTest::newRow("auto unset becomes s16") << N << 0 << "Auto"
                                            << "s16" << S << 16;
    QTest::newRow("auto float") << F << 32 << "Auto"
                                << "flt" << F << 32;
    QTest::newRow("auto float64 becomes flt") << F << 64 << "Auto"
                                              << "flt" << F << 32;
    QTest::newRow("Int16") << F << 32 << "Int16"
                           << "s16" << S << 16;
    QTest::newRow("Int32") << S << 16 << "Int32"
                           << "s32" << S << 32;
    QTest::newRow("Float") << S << 16 << "Float"
                           << "flt" << F << 32;
    QTest::newRow("UInt8") << S << 16 << "UInt8"
                           << "u8" << U << 8;
    // An unrecognised setting leaves the preferred unsigned type in place, and the 16-bit size
    // then drops to 8 because u8 is the unsigned outcome.
    QTest::newRow("unknown setting keeps preferred") << U << 16 << "Other"
                                                     << "u8" << U << 8;
}

void TestPlayRules::sampleFormat() {
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, setting);
    QFETCH(QString, name);
    QFETCH(int, outType);
    QFETCH(int, outSize);
    QAudioFormat f;
    f.setSampleType(static_cast<QAudioFormat::SampleType>(type));
    f.setSampleSize(size);
    // The setting has to go in before normalising, since the name is derived from the format as it
    // then stands. The format object is compared afterwards as well, so that the name and the
    // format handed on cannot disagree.
    ApplySampleSetting(f, setting);
    QCOMPARE(NormaliseSampleFormat(f), name);
    QCOMPARE(int(f.sampleType()), outType);
    QCOMPARE(f.sampleSize(), outSize);
}

// Above normal speed a share of (rate - 1) / rate is dropped. At 1.5x that is one in three, frames
// 3, 6 and 9; at 2x one in two, frames 2, 4, 6, 8 and 10. Frame 0 is kept at each rate, and rates
// up to 1 drop nothing.
void TestPlayRules::dropFrames_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("pattern"); // frames 0..11, K kept, D dropped
    QTest::newRow("0.5x") << 0.5 << "KKKKKKKKKKKK";
    QTest::newRow("1x") << 1.0 << "KKKKKKKKKKKK";
    QTest::newRow("1.5x") << 1.5 << "KKKDKKDKKDKK";
    QTest::newRow("2x") << 2.0 << "KKDKDKDKDKDK";
}

void TestPlayRules::dropFrames() {
    QFETCH(double, rate);
    QFETCH(QString, pattern);
    QString got;
    // The queue level of 30 is far above the low mark tested in dropWhenQueueLow, so only the rate
    // decides here.
    for (int n = 0; n < pattern.size(); ++n)
        got += DropVideoFrame(n, rate, false, 30) ? 'D' : 'K';
    QCOMPARE(got, pattern);
}

// The last argument is the queue level: 3 still drops and 4 no longer does. Frame number 0 and a
// true third argument each override the drop, even with an empty queue.
void TestPlayRules::dropWhenQueueLow() {
    // the output is close to running dry: drop, except the first frame after open or seek
    QVERIFY(DropVideoFrame(5, 1.0, false, 3));
    QVERIFY(!DropVideoFrame(5, 1.0, false, 4));
    QVERIFY(!DropVideoFrame(0, 1.0, false, 0));
    QVERIFY(!DropVideoFrame(5, 2.0, true, 0));
}

// The wait is the time the device needs to play the missing bytes, rounded up to whole
// milliseconds and capped at the limit. 3840 bytes at 192000 per second take exactly 20 ms; 3841
// take slightly longer and give 21.
void TestPlayRules::roomWait_data() {
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<int>("ms");
    QTest::newRow("nothing missing") << 0 << 192000 << 0;
    QTest::newRow("a 20 ms period at 48 kHz stereo s16") << 3840 << 192000 << 20;
    QTest::newRow("one byte: at least 1 ms") << 1 << 192000 << 1;
    QTest::newRow("rounded up") << 3841 << 192000 << 21;
    // 48000 bytes at 8000 per second would be 6000 ms, so the limit of 50 applies.
    QTest::newRow("a slow device: at most the limit") << 48000 << 8000 << 50;
    // A rate of zero cannot be divided by, so the result is the limit itself.
    QTest::newRow("no rate known: the limit") << 100 << 0 << 50;
}

void TestPlayRules::roomWait() {
    QFETCH(int, missing);
    QFETCH(int, bytesPerSecond);
    QFETCH(int, ms);
    QCOMPARE(RoomWaitMs(missing, bytesPerSecond, 50), ms);
}

// A position is used only if it lies strictly below available. Unless it was chosen, more than 30
// s must also remain: 100 - 69 = 31 passes, 100 - 70 = 30 does not. Choosing a position lifts the
// 30 s rule but not the bound by available.
void TestPlayRules::resume_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("used");
    QTest::newRow("25 s before the end") << 75 << 100 << 100 << false << false;
    QTest::newRow("31 s before the end") << 69 << 100 << 100 << false << true;
    QTest::newRow("exactly 30 s before") << 70 << 100 << 100 << false << false;
    QTest::newRow("beyond available") << 50 << 40 << 100 << false << false;
    QTest::newRow("at available") << 40 << 40 << 100 << false << false;
    QTest::newRow("nothing available") << 0 << -1 << 100 << false << false;
    QTest::newRow("chosen, 12 s before the end of a short lesson") << 6 << 18 << 18 << true << true;
    QTest::newRow("chosen, beyond available") << 50 << 40 << 100 << true << false;
    QTest::newRow("chosen, nothing available") << 0 << -1 << 100 << true << false;
}

void TestPlayRules::resume() {
    QFETCH(int, position);
    QFETCH(int, available);
    QFETCH(int, duration);
    QFETCH(bool, chosen);
    QFETCH(bool, used);
    QCOMPARE(UseResume(position, available, duration, chosen), used);
}

// The picture is scaled to the largest size of its aspect that fits the target, then centred. 1280
// x 720 in a height of 960 leaves 240 rows, 120 above and 120 below.
void TestPlayRules::letterbox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("exact fit") << QSize(1280, 720) << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720);
    QTest::newRow("bars top and bottom")
        << QSize(1280, 720) << QRect(0, 0, 1280, 960) << QRect(0, 120, 1280, 720);
    QTest::newRow("bars left and right")
        << QSize(960, 720) << QRect(0, 0, 1280, 720) << QRect(160, 0, 960, 720);
    // 1000 * 180 / 320 = 562.5 is cut to 562, and (1000 - 562) / 2 = 219 rows stay free above.
    QTest::newRow("upscale keeps aspect")
        << QSize(320, 180) << QRect(0, 0, 1000, 1000) << QRect(0, 219, 1000, 562);
    // The target's own origin is added: (300 - 200) / 2 + 10 = 60 across, and 20 down.
    QTest::newRow("offset target") << QSize(100, 100) << QRect(10, 20, 300, 200) << QRect(60, 20, 200, 200);
    QTest::newRow("empty picture fills target") << QSize(0, 0) << QRect(0, 0, 64, 48) << QRect(0, 0, 64, 48);
}

void TestPlayRules::letterbox() {
    QFETCH(QSize, picture);
    QFETCH(QRect, target);
    QFETCH(QRect, rect);
    QCOMPARE(LetterboxRect(picture.width(), picture.height(), target), rect);
}

// The middle square has sides of two thirds of the page's shorter side: 400 for 600, 80 for 120.
// On 900x600 a 16:9 picture fits it as 400 x 225. The background overhangs the page by 15 above
// and below, so it is 630 high and 630 * 16 / 9 = 1120 wide, starting at (900 - 1120) / 2 = -110.
void TestPlayRules::imageGeometry_data() {
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("background");
    QTest::addColumn<QRect>("picture");
    // A 16:9 picture stays 16:9: fitted into the middle square, the background covering the page.
    QTest::newRow("16:9 on 900x600") << QSize(900, 600) << QSize(1280, 720) << QRect(-110, -15, 1120, 630)
                                     << QRect(250, 187, 400, 225);
    QTest::newRow("16:9 on 600x900 portrait") << QSize(600, 900) << QSize(1280, 720)
                                              << QRect(-527, -15, 1654, 930) << QRect(100, 337, 400, 225);
    QTest::newRow("portrait 3:4 on 900x600") << QSize(900, 600) << QSize(300, 400) << QRect(-15, -320, 930, 1240)
                                             << QRect(300, 100, 300, 400);
    QTest::newRow("square on 900x600") << QSize(900, 600) << QSize(100, 100) << QRect(-15, -165, 930, 930)
                                       << QRect(250, 100, 400, 400);
    QTest::newRow("square on 120x120") << QSize(120, 120) << QSize(50, 50) << QRect(-2, -2, 124, 124)
                                       << QRect(20, 20, 80, 80);
    // Without a size there is no aspect to keep, so both rectangles fall back to the middle
    // square.
    QTest::newRow("no picture") << QSize(900, 600) << QSize(0, 0) << QRect(250, 100, 400, 400)
                                << QRect(250, 100, 400, 400);
}

void TestPlayRules::imageGeometry() {
    QFETCH(QSize, page);
    QFETCH(QSize, image);
    QFETCH(QRect, background);
    QFETCH(QRect, picture);
    // An empty image is left out of the aspect check, as 0 / 0 would be NaN and fail the
    // comparison; the exact rectangles below are still compared.
    const ImageGeometry g = ImagePageGeometry(page.width(), page.height(), image.width(), image.height());
    // Neither is squeezed: the aspect ratio is the picture's to within a pixel's rounding.
    if (!image.isEmpty())
        for (const QRect& r : {g.background, g.picture})
            QVERIFY(qAbs(double(r.width()) / r.height() - double(image.width()) / image.height()) < 0.01);
    QCOMPARE(g.background, background);
    QCOMPARE(g.picture, picture);
}

// The rules need neither an event loop nor a display, so no application object is created.
QTEST_APPLESS_MAIN(TestPlayRules)
#include "tst_playrules.moc"
