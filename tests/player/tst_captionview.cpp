// The captions over the picture on real widgets: where the box goes, when a cue
// shows and goes, right-to-left cues, the accessible label, the player's clock.
#include "engine/captions/Captions.h"
#include "player/WCaption.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "resources/Resources.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the caption box in two ways: tables and comparisons for the pure rules on placement,
// clock and font size, and a real WMain for the rest. The widget tests each build an Area, which
// loads the cues, then feed whole-second positions to the caption and read back visibility, text,
// geometry and accessible name. Loading the cues comes first, because a position is looked up
// among them. The announced list is shared by the whole program and is filled by Record while that
// handler is installed.
MediaItem Item(int duration) {
    MediaItem item;
    item.name = QStringLiteral("Lesson one");
    item.duration = duration;
    return item;
}

// Three cues, each for its own case: markup and entities, right-to-left text ending mid-second at
// 6.5 s, and a start at 11 s, past the 10 s item. A hex escape takes in every hex digit that
// follows it, so here each one is followed by a backslash or a space.
const QByteArray kVtt = "WEBVTT\n\n00:01.000 --> 00:03.000\nThe <b>exposure</b> &lt;triangle&gt;\n\n"
                        "00:05.000 --> 00:06.500\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xAF\xD9\x86\xDB\x8C\xD8\xA7\n\n"
                        "00:11.000 --> 00:12.000\nPast the end\n";

// A player area as the main window builds it, shown at 1000 x 1000 with a 16:9
// video playing, and its captions.
struct Area {
    // Declared before main, so it is destroyed after it: the folder outlives the widget that was
    // given its path.
    QTemporaryDir dir;
    WMain main;
    WCaption* caption = nullptr;
    Area() {
        main.BuildPages();
        main.resize(1000, 1000);
        main.Prepare(QString(), QDir(dir.path()));
        main.show();
        main.ShowMedia(Item(10), 1280, 720);
        caption = new WCaption(&main);
        // The 10 is the duration given to ShowMedia above, in seconds; the cue at 11 s lies beyond
        // it.
        caption->SetCues(ReadCaptions(kVtt), 10);
    }
};

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// At namespace scope because the update handler is a plain function pointer and cannot capture a
// local list.
QList<QString> announced;
void Record(QAccessibleEvent* event) {
    // An event may carry no object, so that is tested before the object's name is read. The text
    // is read during the event, so the list keeps what a screen reader would have found at that
    // moment.
    if (event->type() == QAccessible::NameChanged && event->object() &&
        event->object()->objectName() == QLatin1String("captions"))
        announced << AccessibleName(qobject_cast<QWidget*>(event->object()));
}

} // namespace

class TestCaptionView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void clock_data();
    void clock();
    void fontGrowsWithSetting();
    void cueShownAtItsTimeAndHiddenAfter();
    void aboveTheControlBar();
    void rightToLeftCue();
    void offHidesAndOnShowsAgain();
    void markupOnlyFromTheModel();
};

void TestCaptionView::initTestCase() {
    QuorvelInitResources();
}

void TestCaptionView::placement_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<int>("footTop");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("placed");
    const QRect area(0, 0, 1000, 1000);
    // The height is 1000 * 9 / 16 = 562.5, rounded to 563, and the top is (1000 - 563) / 2, cut to
    // 218.
    const QRect picture(0, 218, 1000, 563); // 16:9 letterboxed
    // The picture ends at 218 + 563 = 781; less the box's 50 and a gap of 12 this gives 719. A
    // footTop of -1 puts no limit on the box.
    QTest::newRow("bottom of the picture, centred") << area << picture << -1 << QSize(400, 50)
                                                    << QRect(300, 719, 400, 50);
    QTest::newRow("control bar below the picture changes nothing")
        << area << picture << 875 << QSize(400, 50) << QRect(300, 719, 400, 50);
    // The bar's top is now the limit instead of the picture's bottom: 438 - 50 - 12 = 376.
    QTest::newRow("control bar over the picture lifts it")
        << QRect(0, 0, 1000, 563) << QRect(0, 0, 1000, 563) << 438 << QSize(400, 50) << QRect(300, 376, 400, 50);
    // Centred on the picture, not the area: 555 + (889 - 200) / 2 = 899, with the half pixel
    // dropped.
    QTest::newRow("pillarboxed picture: centred on it")
        << QRect(0, 0, 2000, 500) << QRect(555, 0, 889, 500) << -1 << QSize(200, 40)
        << QRect(899, 448, 200, 40);
    // An empty picture rectangle leaves the bar as the limit: 875 - 40 - 12 = 823.
    QTest::newRow("audio: the whole area") << area << QRect() << 875 << QSize(200, 40) << QRect(400, 823, 200, 40);
    QTest::newRow("too wide: the area's width") << QRect(0, 0, 300, 200) << QRect() << -1 << QSize(500, 40)
                                                << QRect(0, 148, 300, 40);
    // 60 - 80 - 12 would be -32, so the top is held at 0 and the box reaches past the bar's top.
    QTest::newRow("too tall: from the top") << QRect(0, 0, 300, 100) << QRect() << 60 << QSize(200, 80)
                                            << QRect(50, 0, 200, 80);
}

void TestCaptionView::placement() {
    QFETCH(QRect, area);
    QFETCH(QRect, picture);
    QFETCH(int, footTop);
    QFETCH(QSize, box);
    QFETCH(QRect, placed);
    QCOMPARE(CaptionRect(area, picture, footTop, box), placed);
}

void TestCaptionView::clock_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<qint64>("since");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("at the report") << 5 << qint64(0) << true << 1.0 << qint64(5000);
    QTest::newRow("playing on") << 5 << qint64(400) << true << 1.0 << qint64(5400);
    // Elapsed time counts at the playing speed: 5000 + 400 * 2 = 5800.
    QTest::newRow("twice the speed") << 5 << qint64(400) << true << 2.0 << qint64(5800);
    // 5000 + 1500 would be 6500; the clock holds at 5999 until the next second is reported.
    QTest::newRow("never into the next second") << 5 << qint64(1500) << true << 1.0 << qint64(5999);
    QTest::newRow("paused stays") << 5 << qint64(400) << false << 1.0 << qint64(5000);
    // The negative second counts as 0, and the 100 ms since the report are still added.
    QTest::newRow("negative second") << -1 << qint64(100) << true << 1.0 << qint64(100);
}

void TestCaptionView::clock() {
    QFETCH(int, second);
    QFETCH(qint64, since);
    QFETCH(bool, playing);
    QFETCH(double, speed);
    QFETCH(qint64, ms);
    QCOMPARE(CaptionClockMs(second, since, playing, speed), ms);
}

void TestCaptionView::fontGrowsWithSetting() {
    for (int h : {200, 563, 1080}) {
        // Strictly smaller even at a height of 200, so a lower limit on the font must not make two
        // sizes equal.
        QVERIFY(CaptionFontPixels(CaptionSize::Small, h) < CaptionFontPixels(CaptionSize::Medium, h));
        QVERIFY(CaptionFontPixels(CaptionSize::Medium, h) < CaptionFontPixels(CaptionSize::Large, h));
    }
    QVERIFY(CaptionFontPixels(CaptionSize::Medium, 1080) > CaptionFontPixels(CaptionSize::Medium, 563));
}

void TestCaptionView::cueShownAtItsTimeAndHiddenAfter() {
    Area a;
    QAccessible::installUpdateHandler(&Record);
    announced.clear();
    WCaption* c = a.caption;
    QVERIFY(c->HasCues());
    QVERIFY(!c->isVisible());
    // The decoder's reports drive it: second 1 shows the first cue.
    c->SetPlaying(false, 1.0);
    // While paused the clock stands on the whole second reported, so the positions below test the
    // cue's exact edges: 1000 ms is inside it, 3000 ms already outside.
    c->SetPosition(0);
    QVERIFY(!c->isVisible());
    c->SetPosition(1);
    QVERIFY(c->isVisible());
    QCOMPARE(c->CueText(), QStringLiteral("The exposure <triangle>"));
    QCOMPARE(AccessibleName(c), QStringLiteral("The exposure <triangle>"));
    c->SetPosition(2);
    QVERIFY(c->isVisible());
    c->SetPosition(3);
    QVERIFY(!c->isVisible());
    QCOMPARE(AccessibleName(c), QString());
    // Playing on within a second, the clock ends a cue that stops mid-second
    // (6.5 s) without another report.
    c->SetPosition(6);
    // 6000 ms is inside the cue that ends at 6500. The running clock can reach 6999 without a
    // report, so the cue should go after about half a second; the 3 s limit leaves room for a slow
    // machine.
    c->SetPlaying(true, 1.0);
    QVERIFY(c->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!c->isVisible(), 3000);
    c->SetPlaying(false, 1.0);
    // The cue past the end of the media never shows.
    c->SetPosition(11);
    QVERIFY(!c->isVisible());
    // The handler is global to the process, so later tests would go on adding to the list.
    QAccessible::installUpdateHandler(nullptr);
    // Qt passes updates to the handler only while accessibility is active; otherwise an empty list
    // proves nothing.
    if (QAccessible::isActive())
        QVERIFY(announced.contains(QStringLiteral("The exposure <triangle>")));
}

void TestCaptionView::aboveTheControlBar() {
    Area a;
    WCaption* c = a.caption;
    c->SetPosition(1);
    QVERIFY(c->isVisible());
    const QRect picture = a.main.SurfaceWidget()->geometry();
    // The bar below the picture: the box sits on the picture's bottom.
    QVERIFY(a.main.Foot()->isVisible());
    QVERIFY(c->geometry().bottom() < picture.bottom());
    QVERIFY(picture.contains(c->geometry()));
    QVERIFY(c->geometry().bottom() < a.main.Foot()->y());
    // One pixel of tolerance covers the rounding when odd and even widths are centred.
    QVERIFY(qAbs(c->geometry().center().x() - picture.center().x()) <= 1);
    // A wide area: the picture reaches the bottom and the bar covers it; the box
    // goes above the bar, and comes down again when the bar hides.
    a.main.resize(1600, 500);
    QCoreApplication::processEvents();
    QVERIFY(c->isVisible());
    QVERIFY(c->geometry().bottom() < a.main.Foot()->y());
    // Kept to compare with the box's place once the bar is gone.
    const int withBar = c->geometry().bottom();
    // Three calls without activity are needed: the bars hide on the third idle tick.
    for (int i = 0; i < 3; ++i) a.main.Activity(false);
    QVERIFY(!a.main.Foot()->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(c->geometry().bottom() > withBar);
    QVERIFY(c->geometry().bottom() < a.main.height());
    // The box is painted under the bar.
    const QObjectList children = a.main.children();
    // Sibling widgets are stacked in the order of their parent's child list, so the later one is
    // painted on top.
    QVERIFY(children.indexOf(c) < children.indexOf(a.main.Foot()));
}

void TestCaptionView::rightToLeftCue() {
    Area a;
    WCaption* c = a.caption;
    c->SetPosition(1);
    // The left-to-right cue goes first, so the check below proves that the direction changes with
    // the cue.
    QCOMPARE(c->layoutDirection(), Qt::LeftToRight);
    c->SetPosition(5);
    QVERIFY(c->isVisible());
    QCOMPARE(c->CueText(), QString::fromUtf8("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xAF\xD9\x86\xDB\x8C\xD8\xA7"));
    QCOMPARE(c->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(AccessibleName(c), c->CueText());
}

void TestCaptionView::offHidesAndOnShowsAgain() {
    Area a;
    WCaption* c = a.caption;
    c->SetPosition(1);
    QVERIFY(c->isVisible());
    c->SetOn(false);
    QVERIFY(!c->isVisible());
    QCOMPARE(AccessibleName(c), QString());
    // No new position is sent: the caption must still know the last one to bring the cue back.
    c->SetOn(true);
    QVERIFY(c->isVisible());
    QCOMPARE(c->CueText(), QStringLiteral("The exposure <triangle>"));
    // An item without captions shows nothing.
    c->SetCues({}, 10);
    // The cues were replaced while one was on screen, so the box must hide without waiting for
    // another position.
    QVERIFY(!c->HasCues());
    QVERIFY(!c->isVisible());
}

void TestCaptionView::markupOnlyFromTheModel() {
    Area a;
    WCaption* c = a.caption;
    QCOMPARE(c->textFormat(), Qt::RichText);
    c->SetCues(ReadVtt("WEBVTT\n\n00:01.000 --> 00:02.000\n<font color=red>x</font> <i>y</i> &lt;img src=z&gt;\n"), 10);
    c->SetPosition(1);
    // The label renders rich text, so the font tag is dropped, the italic tag kept, and the
    // escaped img must stay escaped to show as words rather than become an image.
    QCOMPARE(c->text(), QStringLiteral("x <i>y</i> &lt;img src=z&gt;"));
    // The size setting changes the font.
    c->SetSize(CaptionSize::Small);
    const int small = c->font().pixelSize();
    c->SetSize(CaptionSize::Large);
    QVERIFY(c->font().pixelSize() > small);
}

QTEST_MAIN(TestCaptionView)
#include "tst_captionview.moc"
