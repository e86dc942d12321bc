// The player area and its chrome on real widgets (offscreen platform): the pure
// rules in tables, then the pages, the bars, the auto-hide and what a screen
// reader finds in the area.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "controls/BButton.h"
#include "controls/BLoad.h"
#include "controls/SVGIconEngine.h"
#include "controls/WSlider.h"
#include "engine/surfaces/MImage.h"
#include "engine/surfaces/MVideo.h"
#include "player/ChromeRules.h"
#include "player/ExamItem.h"
#include "player/LName.h"
#include "player/LTime.h"
#include "player/MError.h"
#include "player/MExam.h"
#include "player/MLoad.h"
#include "player/MText.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WQuestion.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "tests/RgbFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

MediaItem Item(int duration, bool audio = false, const QString& name = QStringLiteral("Lesson one")) {
    MediaItem item;
    item.name = name;
    item.duration = duration;
    item.audio = audio;
    item.marks = {{QStringLiteral("Intro"), 10}, {QStringLiteral("Part two"), 30}};
    return item;
}

// The same icon drawn as a picture, to compare what two icons show.
QImage Drawn(const QIcon& icon, int side) {
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

QByteArray VolumeSvg() {
    QFile file(QStringLiteral(":/img/volume.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A player area as the main window builds it: pages built, a course prepared
// with a picture in its data folder, shown at 1280 x 720.
struct Area {
    QTemporaryDir dir;
    WMain main;
    Area() {
        QImage course(400, 300, QImage::Format_RGB32);
        course.fill(qRgb(30, 90, 200));
        course.save(dir.filePath(QStringLiteral("course.png")));
        QImage own(200, 200, QImage::Format_RGB32);
        own.fill(qRgb(200, 90, 30));
        own.save(dir.filePath(QStringLiteral("own.png")));
        main.BuildPages();
        main.resize(1280, 720);
        main.Prepare(QStringLiteral("course.png"), QDir(dir.path()));
        main.show();
    }
};

// Records the addresses the desktop would open.
class Opened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// Every accessible object under `root`, depth first.
void Walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& out) {
    if (!root) return;
    out.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), out);
}

} // namespace

class TestChrome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // Pure rules.
    void timeText_data();
    void timeText();
    void surfaceRect_data();
    void surfaceRect();
    void chromeBars_data();
    void chromeBars();
    void volumeDocument_data();
    void volumeDocument();
    void sideIcon_data();
    void sideIcon();
    void homeSite_data();
    void homeSite();
    void idleStep_data();
    void idleStep();
    void markIndex_data();
    void markIndex();

    // Widgets.
    void timeLabelFormats_data();
    void timeLabelFormats();
    void timeLabelToggle();
    void speedSteps_data();
    void speedSteps();
    void hoverExpands();
    void muteAndIcon();
    void headButtons_data();
    void headButtons();
    void titleOpensHomeSite();
    void footSetMedia();
    void markLabel();
    void marksAreCopies();
    void namesArePlainText();
    void stackingAndLayout();
    void autoHide();
    void fullScreenCursor();
    void loadingKeepsPage();
    void loadingUntilFirstPicture_data();
    void loadingUntilFirstPicture();
    void floatingSideToggle();
    void pagesClearOfChrome_data();
    void pagesClearOfChrome();
    void lowAreaBars_data();
    void lowAreaBars();
    void cutNameReadsFromItsStart_data();
    void cutNameReadsFromItsStart();
    void sideIcons();
    void sideToggleNamed();
    void audioWithoutSurfaceSize();
    void errorOverLogo();
    void surfaceFollowsSettings();
    void accessibleTree();
};

void TestChrome::initTestCase() {
    QuorvelInitResources();
    QVERIFY(QFile::exists(QStringLiteral(":/img/volume.svg")));
}

void TestChrome::timeText_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("remaining");
    QTest::addColumn<QString>("text");
    QTest::newRow("start of 15 s") << 0 << 15 << false << "0:00 / 0:15";
    QTest::newRow("59 s") << 5 << 59 << false << "0:05 / 0:59";
    QTest::newRow("60 s") << 5 << 60 << false << "0:05 / 1:00";
    QTest::newRow("599 s") << 65 << 599 << false << "1:05 / 9:59";
    QTest::newRow("600 s") << 65 << 600 << false << "1:05 / 10:00";
    QTest::newRow("3599 s") << 3599 << 3599 << false << "59:59 / 59:59";
    QTest::newRow("3600 s: hours shown") << 65 << 3600 << false << "0:01:05 / 1:00:00";
    QTest::newRow("hours, later") << 4000 << 7322 << false << "1:06:40 / 2:02:02";
    QTest::newRow("remaining") << 10 << 70 << true << "-1:00 / 1:10";
    QTest::newRow("remaining at the end") << 70 << 70 << true << "-0:00 / 1:10";
    QTest::newRow("remaining beyond the end") << 95 << 70 << true << "-0:00 / 1:10";
    QTest::newRow("negative position") << -3 << 70 << false << "0:00 / 1:10";
}

void TestChrome::timeText() {
    QFETCH(int, position);
    QFETCH(int, duration);
    QFETCH(bool, remaining);
    QFETCH(QString, text);
    QCOMPARE(TimeText(position, duration, remaining, TimeFormat(duration)), text);
}

void TestChrome::surfaceRect_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("bars above and below")
        << QSize(1000, 1000) << QSize(1280, 720) << QRect(0, 218, 1000, 563);
    QTest::newRow("bars left and right") << QSize(2000, 500) << QSize(1280, 720) << QRect(555, 0, 889, 500);
    QTest::newRow("exact fit") << QSize(1280, 720) << QSize(1920, 1080) << QRect(0, 0, 1280, 720);
    QTest::newRow("audio 0 x 0") << QSize(1000, 1000) << QSize(0, 0) << QRect();
    QTest::newRow("no height") << QSize(1000, 1000) << QSize(1280, 0) << QRect();
}

void TestChrome::surfaceRect() {
    QFETCH(QSize, area);
    QFETCH(QSize, video);
    QFETCH(QRect, placed);
    QCOMPARE(SurfaceRect(area.width(), area.height(), video.width(), video.height()), placed);
}

void TestChrome::chromeBars_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("foot");
    QTest::addColumn<bool>("compact");
    QTest::newRow("narrow window's area") << 197 << 32 << 66 << true;
    QTest::newRow("one short of the full bars") << 389 << 32 << 66 << true;
    QTest::newRow("full bars fill half") << 390 << 70 << 125 << false;
    QTest::newRow("wide window") << 718 << 70 << 125 << false;
    QTest::newRow("full screen") << 1080 << 70 << 125 << false;
}

void TestChrome::chromeBars() {
    QFETCH(int, height);
    QFETCH(int, head);
    QFETCH(int, foot);
    QFETCH(bool, compact);
    const ChromeBars bars = ChromeBarsFor(height);
    QCOMPARE(bars.head, head);
    QCOMPARE(bars.foot, foot);
    QCOMPARE(bars.compact, compact);
    // Whatever the tier, half the area is left to the picture.
    QVERIFY2(2 * (bars.head + bars.foot) <= height, qPrintable(QString::number(bars.head + bars.foot)));
}

void TestChrome::volumeDocument_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("outer");
    QTest::newRow("0: the speaker alone") << 0 << "0"
                                          << "-1";
    QTest::newRow("25") << 25 << "0.5"
                        << "-0.5";
    QTest::newRow("50: the inner wave") << 50 << "1"
                                        << "0";
    QTest::newRow("73") << 73 << "1.46"
                        << "0.46";
    QTest::newRow("100: both waves") << 100 << "2"
                                     << "1";
}

void TestChrome::volumeDocument() {
    QFETCH(int, volume);
    QFETCH(QString, inner);
    QFETCH(QString, outer);
    const QByteArray svg = VolumeSvg();
    const QString out = QString::fromUtf8(VolumeDocument(svg, volume));
    // The inner wave's style comes first in the document, the outer wave's second.
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("opacity: ([^;]*);")).globalMatch(out);
    while (it.hasNext())
        found << it.next().captured(1);
    QCOMPARE(found, QStringList({inner, outer}));
    // Everything else stays as it was.
    QCOMPARE(out.size() - QString::fromUtf8(svg).size(), inner.size() + outer.size() - 2);
}

void TestChrome::sideIcon_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("path");
    QTest::newRow("closed") << false << false << ":/img/side.svg";
    QTest::newRow("closed, narrow") << false << true << ":/img/side.svg";
    QTest::newRow("open") << true << false << ":/img/side_on.svg";
    QTest::newRow("open, narrow") << true << true << ":/img/side_on_v.svg";
}

void TestChrome::sideIcon() {
    QFETCH(bool, open);
    QFETCH(bool, narrow);
    QFETCH(QString, path);
    QCOMPARE(SideIconPath(open, narrow), path);
    QVERIFY(QFile::exists(path));
}

void TestChrome::homeSite_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("url");
    QTest::newRow("www") << "www.example.com/en"
                         << "https://example.com";
    QTest::newRow("sub-domain, Farsi") << "learn.example.org/fa"
                                       << "https://example.org";
    QTest::newRow("no dot") << "localhost/en"
                            << "https://localhost";
    QTest::newRow("numeric with port") << "127.0.0.1:48480/en"
                                       << "https://127.0.0.1:48480";
    QTest::newRow("numeric") << "10.1.2.3/fa"
                             << "https://10.1.2.3";
}

void TestChrome::homeSite() {
    QFETCH(QString, site);
    QFETCH(QString, url);
    QCOMPARE(HomeSiteUrl(site), url);
}

void TestChrome::idleStep_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("apply");
    QTest::newRow("activity") << 5 << true << 0 << true;
    QTest::newRow("first tick") << 0 << false << 1 << false;
    QTest::newRow("second tick") << 1 << false << 2 << false;
    QTest::newRow("third tick hides") << 2 << false << 3 << true;
    QTest::newRow("fourth tick") << 3 << false << 4 << false;
}

void TestChrome::idleStep() {
    QFETCH(int, ticks);
    QFETCH(bool, active);
    QFETCH(int, after);
    QFETCH(bool, apply);
    const IdleStep step = NextIdleStep(ticks, active);
    QCOMPARE(step.ticks, after);
    QCOMPARE(step.apply, apply);
}

void TestChrome::markIndex_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("index");
    QTest::newRow("before the first") << 9 << -1;
    QTest::newRow("at the first") << 10 << 0;
    QTest::newRow("inside the first") << 29 << 0;
    QTest::newRow("second of two at one time") << 30 << 2;
    QTest::newRow("after the last") << 500 << 2;
}

void TestChrome::markIndex() {
    QFETCH(int, second);
    QFETCH(int, index);
    const QVector<Mark> marks = {{"a", 10}, {"b", 30}, {"c", 30}};
    QCOMPARE(MarkIndexAt(marks, second), index);
}

void TestChrome::timeLabelFormats_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("15") << 15 << "m:ss"
                        << "0:07 / 0:15";
    QTest::newRow("59") << 59 << "m:ss"
                        << "0:07 / 0:59";
    QTest::newRow("60") << 60 << "m:ss"
                        << "0:07 / 1:00";
    QTest::newRow("600") << 600 << "m:ss"
                         << "0:07 / 10:00";
    QTest::newRow("3600") << 3600 << "h:mm:ss"
                          << "0:00:07 / 1:00:00";
}

void TestChrome::timeLabelFormats() {
    QFETCH(int, duration);
    QFETCH(QString, format);
    QFETCH(QString, text);
    WFoot foot;
    QCOMPARE(foot.Time()->text(), QStringLiteral("0:00 / 0:00"));
    foot.SetMedia(Item(duration));
    QCOMPARE(foot.Time()->Format(), format);
    foot.SetPosition(7);
    QCOMPARE(foot.Time()->text(), text);
    // The label is wide enough for its longest text (the remaining time).
    const QString longest = TimeText(0, duration, true, format);
    QVERIFY2(foot.Time()->width() >= foot.Time()->fontMetrics().horizontalAdvance(longest),
             qPrintable(longest));
}

void TestChrome::timeLabelToggle() {
    LTime time;
    time.SetDuration(70);
    time.SetPosition(10);
    QCOMPARE(time.text(), QStringLiteral("0:10 / 1:10"));
    QTest::mouseClick(&time, Qt::LeftButton);
    QCOMPARE(time.text(), QStringLiteral("-1:00 / 1:10"));
    time.SetPosition(80); // beyond the listed duration
    QCOMPARE(time.text(), QStringLiteral("-0:00 / 1:10"));
    time.SetPosition(10);
    QTest::mouseClick(&time, Qt::LeftButton);
    QCOMPARE(time.text(), QStringLiteral("0:10 / 1:10"));
}

void TestChrome::speedSteps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("slowest") << 5 << 0 << false << 0 << "0.5x";
    QTest::newRow("fastest") << 5 << 35 << false << 35 << "4.0x";
    QTest::newRow("normal") << 12 << 5 << false << 5 << "1.0x";
    QTest::newRow("one faster") << 5 << 1 << true << 6 << "1.1x";
    QTest::newRow("slower at the slowest stays") << 0 << -1 << true << 0 << "0.5x";
    QTest::newRow("faster at the fastest stays") << 35 << 1 << true << 35 << "4.0x";
    QTest::newRow("beyond the range") << 5 << 90 << false << 35 << "4.0x";
}

void TestChrome::speedSteps() {
    QFETCH(int, start);
    QFETCH(int, n);
    QFETCH(bool, relative);
    QFETCH(int, value);
    QFETCH(QString, text);
    WRate rate(14);
    QCOMPARE(rate.Label()->text(), QStringLiteral("1.0x"));
    QCOMPARE(rate.Slider()->value(), 5);
    rate.Step(start, false);
    rate.Step(n, relative);
    QCOMPARE(rate.Slider()->value(), value);
    QCOMPARE(SpeedText(value), text);
    rate.ShowSpeed(rate.Slider()->value());
    QCOMPARE(rate.Label()->text(), text);
    QCOMPARE(SpeedOf(value), (value + 5) / 10.0);
}

void TestChrome::hoverExpands() {
    QWidget host;
    host.resize(400, 100);
    auto* gain = new WGain(&host);
    auto* rate = new WRate(14, &host);
    rate->move(200, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(gain->width(), 42);
    QVERIFY(gain->Slider()->isHidden());
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(gain, &enter);
    QCOMPARE(gain->width(), 170);
    QVERIFY(gain->Slider()->isVisible());
    QApplication::sendEvent(gain, &leave);
    QCOMPARE(gain->width(), 42);
    QVERIFY(gain->Slider()->isHidden());
    QCOMPARE(rate->width(), 36);
    QApplication::sendEvent(rate, &enter);
    QCOMPARE(rate->width(), 170);
    QVERIFY(rate->Slider()->isVisible());
    QApplication::sendEvent(rate, &leave);
    QCOMPARE(rate->width(), 36);
    QVERIFY(rate->Slider()->isHidden());
}

void TestChrome::muteAndIcon() {
    WGain gain;
    const QByteArray svg = VolumeSvg();
    const auto expected = [&](int volume) {
        return Drawn(QIcon(new SVGIconEngine(VolumeDocument(svg, volume))), 24);
    };
    QCOMPARE(gain.Slider()->value(), 50);
    gain.Step(73, false);
    QCOMPARE(Drawn(gain.MuteButton()->icon(), 24), expected(73));
    QTest::mouseClick(gain.MuteButton(), Qt::LeftButton);
    QCOMPARE(gain.Slider()->value(), 0);
    const QImage muted = Drawn(gain.MuteButton()->icon(), 24);
    QCOMPARE(muted, expected(0));
    QTest::mouseClick(gain.MuteButton(), Qt::LeftButton);
    QCOMPARE(gain.Slider()->value(), 50); // not back to 73
    const QImage half = Drawn(gain.MuteButton()->icon(), 24);
    gain.Step(100, false);
    const QImage full = Drawn(gain.MuteButton()->icon(), 24);
    // The speaker alone, then the inner wave, then both waves.
    QVERIFY2(OpaquePixels(muted) < OpaquePixels(half), "the inner wave shows at 50");
    QVERIFY2(OpaquePixels(half) < OpaquePixels(full), "the outer wave shows at 100");
    gain.Step(-1, true);
    QCOMPARE(gain.Slider()->value(), 99);
    gain.Step(5, true);
    QCOMPARE(gain.Slider()->value(), 100);
    // The engine paints into a transparent picture of the asked size.
    SVGIconEngine engine(svg);
    const QPixmap pixmap = engine.pixmap(QSize(30, 20), QIcon::Normal, QIcon::Off);
    QCOMPARE(pixmap.size(), QSize(30, 20));
    QVERIFY(pixmap.hasAlphaChannel());
    // The button asks on every paint: at the same size the same picture comes back,
    // at another size a new one.
    QCOMPARE(engine.pixmap(QSize(30, 20), QIcon::Normal, QIcon::Off).cacheKey(), pixmap.cacheKey());
    QCOMPARE(engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).size(), QSize(24, 24));
    std::unique_ptr<QIconEngine> copy(engine.clone());
    QCOMPARE(static_cast<SVGIconEngine*>(copy.get())->Document(), svg);
    QCOMPARE(copy->pixmap(QSize(30, 20), QIcon::Normal, QIcon::Off).toImage(), pixmap.toImage());
}

void TestChrome::headButtons_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("norm");
    QTest::addColumn<bool>("max");
    QTest::addColumn<bool>("full");
    QTest::newRow("normal") << false << false << false << true << true;
    QTest::newRow("maximized") << true << false << true << false << true;
    QTest::newRow("full screen") << false << true << true << true << false;
    QTest::newRow("maximized and full screen") << true << true << true << false << false;
}

void TestChrome::headButtons() {
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    QFETCH(bool, norm);
    QFETCH(bool, max);
    QFETCH(bool, full);
    WHead head;
    QCOMPARE(head.height(), 70);
    QVERIFY(head.NormButton()->isHidden());
    QVERIFY(!head.MaxButton()->isHidden());
    head.SetWindowState(maximized, fullScreen);
    QCOMPARE(!head.NormButton()->isHidden(), norm);
    QCOMPARE(!head.MaxButton()->isHidden(), max);
    QCOMPARE(!head.FullButton()->isHidden(), full);
    QVERIFY(!head.PinButton()->isHidden() && !head.MinButton()->isHidden() &&
            !head.CloseButton()->isHidden());
    const QImage off = Drawn(QIcon(QStringLiteral(":/img/pin.svg")), 16);
    const QImage on = Drawn(QIcon(QStringLiteral(":/img/pin_on.svg")), 16);
    QVERIFY(off != on);
    head.SetPinned(true);
    QCOMPARE(Drawn(head.PinButton()->icon(), 16), on);
    head.SetPinned(false);
    QCOMPARE(Drawn(head.PinButton()->icon(), 16), off);
}

void TestChrome::titleOpensHomeSite() {
    const QString saved = SiteAddress;
    SiteAddress = QStringLiteral("www.example.com/en");
    Opened opened;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "Open");
    WHead head;
    QCOMPARE(head.TitleButton()->text(), QStringLiteral("Quorvel"));
    QTest::mouseClick(head.TitleButton(), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    SiteAddress = saved;
    QCOMPARE(opened.urls, QList<QUrl>({QUrl(QStringLiteral("https://example.com"))}));
}

void TestChrome::footSetMedia() {
    WFoot foot;
    QSignalSpy moved(foot.Progress(), &QSlider::valueChanged);
    foot.Progress()->setMaximum(500);
    foot.Progress()->setValue(200);
    foot.Progress()->SetBuffered(100);
    moved.clear();
    foot.SetMedia(Item(70));
    QCOMPARE(foot.Progress()->maximum(), 70);
    QCOMPARE(foot.Progress()->value(), 0);
    QCOMPARE(foot.Progress()->Buffered(), 0.0);
    QCOMPARE(foot.Progress()->Marks().size(), 2);
    QVERIFY(!foot.Progress()->hasTracking());
    QCOMPARE(foot.TitleLabel()->text(), QChar(0x200F) + QStringLiteral("Lesson one"));
    QCOMPARE(foot.TitleLabel()->font().pixelSize(), 17); // the font the title is elided in
    QVERIFY(foot.TitleLabel()->font().bold());
    foot.SetPosition(40);
    QCOMPARE(foot.Progress()->value(), 40);
    QCOMPARE(moved.count(), 0); // the main window seeks only on the user's moves
    // While the user drags, the position leaves the handle alone.
    foot.Progress()->setSliderDown(true);
    QVERIFY(foot.Dragging());
    foot.SetPosition(50);
    QCOMPARE(foot.Progress()->value(), 40);
    QCOMPARE(foot.Time()->text(), QStringLiteral("0:50 / 1:10"));
    foot.Progress()->setSliderDown(false);
    QVERIFY(!foot.Dragging());
    foot.SetPosition(51);
    QCOMPARE(foot.Progress()->value(), 51);
    // A long title is cut at 300 pixels, in a left-to-right embedding that keeps the
    // ellipsis at its end.
    foot.SetMedia(Item(70, false, QString(200, QLatin1Char('W'))));
    QVERIFY(foot.TitleLabel()->text().endsWith(QString(QChar(0x2026)) + QChar(0x200E) + QChar(0x202C)));
    foot.SetPlayIcon(true);
    QCOMPARE(Drawn(foot.PlayButton()->icon(), 20), Drawn(QIcon(QStringLiteral(":/img/pause.svg")), 20));
    foot.SetPlayIcon(false);
    QCOMPARE(Drawn(foot.PlayButton()->icon(), 20), Drawn(QIcon(QStringLiteral(":/img/play.svg")), 20));
}

void TestChrome::markLabel() {
    WFoot foot;
    foot.SetMedia(Item(70));
    QLabel* mark = foot.MarkLabel();
    foot.SetPosition(5); // before the first mark
    QVERIFY(mark->isHidden());
    foot.SetPosition(12);
    QVERIFY(!mark->isHidden());
    QCOMPARE(mark->text(), QChar(0x200F) + QStringLiteral("Intro"));
    QCOMPARE(mark->font().pixelSize(), 13);
    QVERIFY(mark->font().bold());
    // Within one mark the label is not written again.
    mark->setText(QStringLiteral("kept"));
    foot.SetPosition(20);
    foot.SetPosition(11);
    QCOMPARE(mark->text(), QStringLiteral("kept"));
    foot.SetPosition(30);
    QCOMPARE(mark->text(), QChar(0x200F) + QStringLiteral("Part two"));
    foot.SetPosition(3);
    QVERIFY(mark->isHidden());
    // The same item again (a replay): the label comes back with the first mark.
    foot.SetPosition(12);
    QVERIFY(!mark->isHidden());
    foot.SetMedia(Item(70));
    QVERIFY(mark->isHidden());
    foot.SetPosition(12);
    QVERIFY(!mark->isHidden());
    QCOMPARE(mark->text(), QChar(0x200F) + QStringLiteral("Intro"));
}

void TestChrome::marksAreCopies() {
    WFoot foot;
    auto item = std::make_unique<MediaItem>(Item(70));
    foot.SetMedia(*item);
    item.reset(); // the contents tree rebuilt its rows
    foot.SetPosition(35);
    QCOMPARE(foot.MarkLabel()->text(), QChar(0x200F) + QStringLiteral("Part two"));
    QCOMPARE(foot.Progress()->Marks().size(), 2);
    QCOMPARE(foot.Progress()->Marks().at(1).name, QStringLiteral("Part two"));
}

void TestChrome::namesArePlainText() {
    WFoot foot;
    MediaItem item = Item(70, false, QStringLiteral("<b>bold</b> <img src=x>"));
    item.marks = {{QStringLiteral("<i>mark</i>"), 0}};
    foot.SetMedia(item);
    foot.SetPosition(1);
    QCOMPARE(foot.TitleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(foot.MarkLabel()->textFormat(), Qt::PlainText);
    QVERIFY(foot.TitleLabel()->text().contains(QStringLiteral("<b>bold</b>")));
    // Starting with no letter, it is embedded left to right, or its leading "<"
    // would be read right to left.
    QCOMPARE(foot.MarkLabel()->text(), QString(QChar(0x200F)) + QChar(0x202A) +
                                           QStringLiteral("<i>mark</i>") + QChar(0x200E) + QChar(0x202C));
}

void TestChrome::stackingAndLayout() {
    WMain main;
    QCOMPARE(main.objectName(), QStringLiteral("main"));
    QCOMPARE(main.minimumSize(), QSize(250, 197));
    QVERIFY(main.testAttribute(Qt::WA_Hover));
    QVERIFY(main.Head() && main.LogoPage() && !main.Foot() && !main.Ready());
    main.ShowError(3, 1, QString()); // before the pages exist: nothing happens
    main.BuildPages();
    QVERIFY(main.Ready());
    QTemporaryDir dir;
    main.Prepare(QString(), QDir(dir.path()));
    QVERIFY(main.SurfaceWidget());
    // Bottom to top: surface, image, loading, exam, text, side toggle, error,
    // control bar, logo, title bar.
    QList<QWidget*> order;
    for (QObject* child : main.children())
        if (auto* w = qobject_cast<QWidget*>(child)) order.append(w);
    const QList<QWidget*> expected = {
        main.SurfaceWidget(), main.ImagePage(), main.LoadingPage(), main.ExamPage(), main.TextPage(),
        main.SideToggle(),    main.ErrorPage(), main.Foot(),        main.LogoPage(), main.Head()};
    QCOMPARE(order, expected);

    main.resize(1000, 1000);
    main.show();
    main.ShowMedia(Item(70), 1280, 720);
    QCOMPARE(main.SurfaceWidget()->geometry(), QRect(0, 218, 1000, 563));
    QCOMPARE(main.Foot()->geometry(), QRect(0, 875, 1000, 125));
    QCOMPARE(main.Head()->geometry(), QRect(0, 0, 1000, 70));
    QCOMPARE(main.SideToggle()->pos(), QPoint(952, 952));
    for (QWidget* page : {static_cast<QWidget*>(main.LoadingPage()), static_cast<QWidget*>(main.ImagePage()),
                          static_cast<QWidget*>(main.ErrorPage()), static_cast<QWidget*>(main.TextPage()),
                          static_cast<QWidget*>(main.ExamPage()), static_cast<QWidget*>(main.LogoPage())})
        QCOMPARE(page->size(), QSize(1000, 1000));
    main.resize(2000, 500);
    QCOMPARE(main.SurfaceWidget()->geometry(), QRect(555, 0, 889, 500));
    QCOMPARE(main.Foot()->geometry(), QRect(0, 375, 2000, 125));
}

void TestChrome::autoHide() {
    Area area;
    WMain& main = area.main;
    main.ShowLoading(0, QString());
    main.ShowMedia(Item(70), 1280, 720);
    QVERIFY(main.MediaActive());
    QVERIFY(main.Foot()->isVisible() && main.Head()->isVisible());
    // Paused: no idle ticks arrive, only activity; the chrome stays.
    for (int i = 0; i < 5; ++i)
        main.Activity(true);
    QTest::qWait(50);
    QVERIFY(main.Foot()->isVisible() && main.Head()->isVisible());
    // Playing: the third idle tick hides both bars.
    main.Activity(false);
    main.Activity(false);
    QVERIFY(main.Foot()->isVisible() && main.Head()->isVisible());
    main.Activity(false);
    QVERIFY(!main.Foot()->isVisible());
    QVERIFY(!main.Head()->isVisible());
    QCOMPARE(main.cursor().shape(), Qt::ArrowCursor); // not full screen
    main.Activity(false);
    QVERIFY(!main.Head()->isVisible());
    // The next activity brings them back.
    main.Activity(true);
    QVERIFY(main.Foot()->isVisible() && main.Head()->isVisible());
    QCOMPARE(main.IdleTicks(), 0);
    // Without media only the title bar takes part.
    main.ShowImage();
    for (int i = 0; i < 3; ++i)
        main.Activity(false);
    QVERIFY(!main.Head()->isVisible());
    main.Activity(true);
    QVERIFY(main.Head()->isVisible());
    QVERIFY(!main.Foot()->isVisible());
    // A new media item brings the title bar back even without activity.
    for (int i = 0; i < 3; ++i)
        main.Activity(false);
    QVERIFY(!main.Head()->isVisible());
    main.ShowMedia(Item(70), 1280, 720);
    QVERIFY(main.Head()->isVisible() && main.Foot()->isVisible());
}

void TestChrome::fullScreenCursor() {
    Area area;
    WMain& main = area.main;
    main.showFullScreen();
    QVERIFY(main.isFullScreen());
    main.ShowMedia(Item(70), 1280, 720);
    QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
    for (int i = 0; i < 3; ++i)
        main.Activity(false);
    QVERIFY(!main.Head()->isVisible());
    QCOMPARE(main.cursor().shape(), Qt::BlankCursor);
    main.Activity(true); // the pointer moved
    QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(main.Head()->isVisible());
    for (int i = 0; i < 3; ++i)
        main.Activity(false);
    QCOMPARE(main.cursor().shape(), Qt::BlankCursor);
    main.ShowMedia(Item(70), 1280, 720); // the next item shows the chrome and the pointer
    QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
}

void TestChrome::loadingKeepsPage() {
    Area area;
    WMain& main = area.main;
    main.ShowMedia(Item(70), 1280, 720);
    QVERIFY(main.SurfaceWidget()->isVisible());
    main.ShowLoading(0.4, QStringLiteral("Waiting for the network"));
    QVERIFY(main.LoadingPage()->isVisible());
    QVERIFY(!main.LoadingPage()->Stopped());
    QVERIFY(main.SurfaceWidget()->isVisible()); // the page stays under the overlay
    QVERIFY(main.Foot()->isVisible());
    AVFrame* frame = RgbFrame(1280, 720, qRgb(10, 200, 30));
    main.PaintFrame(frame);
    QVERIFY(main.LoadingPage()->Stopped());
    QVERIFY(!main.LoadingPage()->isVisible());
    QCOMPARE(main.Surface()->Frame(), frame);
    const QImage shot = main.grab().toImage();
    QCOMPARE(QColor(shot.pixel(640, 360)), QColor(qRgb(10, 200, 30)));
    // The course picture under the overlay stays too.
    main.ShowImage();
    QVERIFY(main.ImagePage()->isVisible());
    main.ShowLoading(0, QString());
    QVERIFY(main.ImagePage()->isVisible() && main.LoadingPage()->isVisible());
    // The logo and the error page go.
    main.ShowError(11, 2, QString());
    main.ShowLoading(0, QString());
    QVERIFY(!main.ErrorPage()->isVisible() && main.LoadingPage()->isVisible());
    main.ShowLogo();
    QVERIFY(main.LogoPage()->isVisible() && !main.LoadingPage()->isVisible());
    main.ShowLoading(0.1, QString());
    QVERIFY(!main.LogoPage()->isVisible());
    main.ShowLoading(1, QString());
    QVERIFY(!main.LoadingPage()->isVisible());
}

void TestChrome::loadingUntilFirstPicture_data() {
    QTest::addColumn<bool>("frameFirst"); // the first frame comes before the start report
    QTest::newRow("start report first") << false;
    QTest::newRow("frame first") << true;
}

// While a video opens, the loading page stays over the page below (the course
// picture) through the end of loading and the start report, until the first frame
// is painted; the surface never shows black in between.
void TestChrome::loadingUntilFirstPicture() {
    QFETCH(bool, frameFirst);
    Area area;
    WMain& main = area.main;
    main.ShowImage();
    main.ShowLoading(0, QString());
    main.AwaitPicture();
    main.ShowLoading(0.6, QString());
    main.ShowLoading(1, QString()); // loading done: no picture yet
    QVERIFY(main.LoadingPage()->isVisible());
    QVERIFY(!main.LoadingPage()->Stopped());
    AVFrame* frame = RgbFrame(1280, 720, qRgb(10, 200, 30));
    if (frameFirst) {
        main.PaintFrame(frame);
        QVERIFY(main.LoadingPage()->isVisible());
        QVERIFY(!main.SurfaceWidget()->isVisible());
    }
    main.ShowMedia(Item(70), 1280, 720);
    if (!frameFirst) {
        QVERIFY(main.LoadingPage()->isVisible());
        QVERIFY(main.Foot()->isVisible());
        main.PaintFrame(frame);
    }
    QVERIFY(!main.LoadingPage()->isVisible());
    QVERIFY(!main.ImagePage()->isVisible());
    QVERIFY(main.SurfaceWidget()->isVisible());
    QCOMPARE(main.Surface()->Frame(), frame);
    const QImage shot = main.grab().toImage();
    QCOMPARE(QColor(shot.pixel(640, 360)), QColor(qRgb(10, 200, 30)));
    // Playing: a later wait for data ends with its last report, as before.
    main.ShowLoading(0.3, QString());
    QVERIFY(main.LoadingPage()->isVisible());
    main.ShowLoading(1, QString());
    QVERIFY(!main.LoadingPage()->isVisible());
    // An audio item's picture is its first picture: the page goes with the start report.
    main.ShowImage();
    main.ShowLoading(0, QString());
    main.AwaitPicture();
    main.ShowLoading(1, QString());
    QVERIFY(main.LoadingPage()->isVisible());
    main.ShowMedia(Item(300, true), 0, 0);
    QVERIFY(!main.LoadingPage()->isVisible());
    // An error while waiting ends the wait.
    main.ShowImage();
    main.AwaitPicture();
    main.ShowLoading(0.2, QString());
    main.ShowError(3, 1, QString());
    QVERIFY(!main.LoadingPage()->isVisible());
    main.ShowLoading(0.5, QString());
    main.ShowLoading(1, QString());
    QVERIFY(!main.LoadingPage()->isVisible());
    // A video that starts but never paints does not keep the spinner up.
    main.ShowImage();
    main.ShowLoading(0, QString());
    main.AwaitPicture();
    main.ShowLoading(1, QString());
    main.ShowMedia(Item(70), 1280, 720);
    QVERIFY(main.LoadingPage()->isVisible());
    QTest::qWait(WMain::kFirstPictureWaitMs / 2);
    QVERIFY(main.LoadingPage()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!main.LoadingPage()->isVisible(), WMain::kFirstPictureWaitMs + 2000);
    QVERIFY(!main.ImagePage()->isVisible());
    QVERIFY(main.SurfaceWidget()->isVisible());
}

void TestChrome::floatingSideToggle() {
    Area area;
    WMain& main = area.main;
    QVERIFY(!main.SideToggle()->isVisible());
    ExamData quiz;
    quiz.name = QStringLiteral("Quiz");
    ExamItem exam(quiz, false);
    main.ShowExam(&exam);
    QVERIFY(main.SideToggle()->isVisible());
    QVERIFY(main.ExamPage()->isVisible());
    QCOMPARE(main.ExamPage()->Item(), &exam);
    QCOMPARE(main.ExamPage()->Folder(), QDir(area.dir.path()));
    QVERIFY(!main.Foot()->isVisible());
    main.ShowText(TextItem{QStringLiteral("Reading"), QStringLiteral("<p>Some words.</p>")});
    QVERIFY(main.SideToggle()->isVisible());
    QVERIFY(main.TextPage()->isVisible());
    QVERIFY(!main.ExamPage()->isVisible());
    // In the media state the control bar's side button takes its place.
    main.ShowImage();
    main.ShowMedia(Item(70), 1280, 720);
    QVERIFY(!main.SideToggle()->isVisible());
    QVERIFY(!main.TextPage()->isVisible());
    QVERIFY(main.Foot()->SideButton()->isVisible());
    // Both buttons reach the main window.
    QSignalSpy toggled(main.SideToggle(), &QPushButton::clicked);
    main.ShowText(TextItem{QStringLiteral("Reading"), QString()});
    QTest::mouseClick(main.SideToggle(), Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
}

// A widget's rectangle in the player area's coordinates.
QRect InArea(QWidget* widget, QWidget* area) {
    return QRect(widget->mapTo(area, QPoint()), widget->size());
}

// The title bar never covers the heading of an exam or a text page, and the exam
// timer badge and the side toggle never cover End or the result, wherever the
// page is scrolled, in a wide and a narrow player area.
void TestChrome::pagesClearOfChrome_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1280, 720);
    QTest::newRow("narrow") << QSize(360, 300);
}

void TestChrome::pagesClearOfChrome() {
    QFETCH(QSize, size);
    // The exam page reads its retake wait from the database before it offers Start.
    QTemporaryDir data;
    QVERIFY(OpenDatabase(data.filePath(QStringLiteral("db"))));
    struct Close {
        ~Close() {
            QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
            QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        }
    } close;
    Area area;
    WMain& main = area.main;
    main.resize(size);
    ExamData quiz;
    quiz.id = QByteArray(12, 'e');
    quiz.name = QStringLiteral("Checkpoint");
    quiz.time = 5;
    for (int n = 1; n <= 6; ++n)
        quiz.questions << ExamQuestion{
            QByteArray(11, 'q') + char(n),
            QStringLiteral("Question %1").arg(n),
            QString(),
            {QStringLiteral("right"), QStringLiteral("wrong"), QStringLiteral("no")}};
    ExamItem exam(quiz, false);
    main.ShowExam(&exam);
    MExam* page = main.ExamPage();
    QApplication::processEvents();
    const QRect head = InArea(main.Head(), &main);
    QVERIFY(main.Head()->isVisible());
    const QRect view = InArea(page->viewport(), &main);
    // The heading, at the top of the page, in full sight below the bar.
    const QRect title = InArea(page->TitleLabel(), &main);
    QVERIFY2(
        view.contains(title) && !title.intersects(head),
        qPrintable(
            QStringLiteral("title %1,%2 head bottom %3").arg(title.x()).arg(title.y()).arg(head.bottom())));

    // Clear of the chrome at every scroll position: the part of `widget` in sight.
    const auto clear = [&](QWidget* widget, const char* what) {
        QScrollBar* bar = page->verticalScrollBar();
        bool seen = false;
        for (int v = 0;; v = std::min(v + 10, bar->maximum())) {
            bar->setValue(v);
            QApplication::processEvents();
            const QRect shown = InArea(widget, &main) & view;
            if (!shown.isEmpty()) {
                seen = true;
                for (QWidget* chrome :
                     {static_cast<QWidget*>(page->Timer()), static_cast<QWidget*>(main.SideToggle()),
                      static_cast<QWidget*>(main.Head())})
                    if (chrome->isVisible())
                        QVERIFY2(!shown.intersects(InArea(chrome, &main)),
                                 qPrintable(QStringLiteral("%1 at scroll %2 under %3")
                                                .arg(QLatin1String(what))
                                                .arg(v)
                                                .arg(chrome->metaObject()->className())));
            }
            if (v == bar->maximum()) break;
        }
        QVERIFY2(seen, what);
    };
    page->StartButton()->Click();
    QVERIFY(page->Timer()->isVisible());
    QVERIFY(main.SideToggle()->isVisible());
    for (WQuestion* q : page->Questions())
        q->Option(0)->click();
    clear(page->EndButton(), "End");
    page->EndButton()->Click();
    QVERIFY(!exam.Active());
    QVERIFY(page->ResultLabel()->isVisible());
    clear(page->ResultLabel(), "result");

    // The text page: its heading, the first block, starts below the bar.
    QString article;
    for (int n = 0; n < 40; ++n)
        article += QStringLiteral("<p>Paragraph %1 of the reading.</p>").arg(n);
    main.ShowText(TextItem{QStringLiteral("Reading"), article});
    QApplication::processEvents();
    MText* text = main.TextPage();
    QCOMPARE(text->verticalScrollBar()->value(), 0);
    const QRectF block = text->document()->documentLayout()->blockBoundingRect(text->document()->begin());
    const QRect heading = block.toAlignedRect().translated(InArea(text->viewport(), &main).topLeft());
    QVERIFY2(
        !heading.intersects(head),
        qPrintable(QStringLiteral("heading top %1 head bottom %2").arg(heading.top()).arg(head.bottom())));
}

void TestChrome::sideIcons() {
    Area area;
    WMain& main = area.main;
    const auto shows = [&](const char* path) {
        const QImage want = Drawn(QIcon(QString::fromLatin1(path)), 22);
        return Drawn(main.SideToggle()->icon(), 22) == want &&
               Drawn(main.Foot()->SideButton()->icon(), 22) == want;
    };
    QVERIFY(shows(":/img/side_on.svg"));
    main.SetNarrow(true);
    QVERIFY(shows(":/img/side_on_v.svg"));
    main.SetSideOpen(false);
    QVERIFY(shows(":/img/side.svg"));
    main.SetNarrow(false); // closed: the icon stays
    QVERIFY(shows(":/img/side.svg"));
    main.SetSideOpen(true);
    QVERIFY(shows(":/img/side_on.svg"));
}

// Both side-panel buttons are named by what a press does.
void TestChrome::sideToggleNamed() {
    QCOMPARE(SideToggleName(true), QStringLiteral("Close Sidebar"));
    QCOMPARE(SideToggleName(false), QStringLiteral("Open Sidebar"));
    Area area;
    WMain& main = area.main;
    for (const bool open : {true, false, true}) {
        main.SetSideOpen(open);
        const QString name = open ? QStringLiteral("Close Sidebar") : QStringLiteral("Open Sidebar");
        QCOMPARE(main.SideToggle()->accessibleName(), name);
        QCOMPARE(main.Foot()->SideButton()->accessibleName(), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(main.Foot()->SideButton())->text(QAccessible::Name),
                 name);
    }
}

void TestChrome::audioWithoutSurfaceSize() {
    Area area;
    WMain& main = area.main;
    main.ShowMedia(Item(70), 1280, 720);
    const QRect placed = main.SurfaceWidget()->geometry();
    QCOMPARE(placed, QRect(0, 0, 1280, 720));
    main.ShowImage();
    main.ShowMedia(Item(300, true), 0, 0);
    QVERIFY(main.MediaActive());
    QVERIFY(!main.SurfaceWidget()->isVisible());
    QCOMPARE(main.SurfaceWidget()->geometry(), placed);
    QVERIFY(main.Foot()->isVisible());
    QVERIFY(main.ImagePage()->isVisible()); // the course picture
    QCOMPARE(main.ImagePage()->Picture().size(), QSize(400, 300));
    main.resize(900, 600); // lays out again without a video size
    QCOMPARE(main.SurfaceWidget()->geometry(), placed);
    QCOMPARE(main.Foot()->geometry(), QRect(0, 475, 900, 125));
    // An audio item with a picture of its own shows that one.
    main.ShowImage();
    main.ShowMedia(Item(300, true), 0, 0, QStringLiteral("own.png"));
    QCOMPARE(main.ImagePage()->Picture().size(), QSize(200, 200));
    QVERIFY(main.ImagePage()->isVisible());
    main.grab();
}

void TestChrome::errorOverLogo() {
    Area area;
    WMain& main = area.main;
    main.ShowLogo();
    QVERIFY(main.LogoPage()->isVisible());
    main.ShowError(1, 0, QString()); // the version notice at start-up
    QVERIFY(main.ErrorPage()->isVisible());
    QVERIFY(!main.LogoPage()->isVisible());
    // Nothing lies over the error page in the middle of the area.
    QWidget* top = main.childAt(640, 360);
    QVERIFY(top);
    QVERIFY2(top == main.ErrorPage() || main.ErrorPage()->isAncestorOf(top), top->metaObject()->className());
    main.ShowError(14, 500, QStringLiteral("/home"));
    QVERIFY(main.ErrorPage()->isVisible());
    QVERIFY(main.ErrorPage()->RetryButton()->isVisible());
    main.ShowLogo();
    QVERIFY(main.LogoPage()->isVisible() && !main.ErrorPage()->isVisible());
}

void TestChrome::surfaceFollowsSettings() {
    Area area;
    WMain& main = area.main;
    MVideo* first = main.Surface();
    QVERIFY(dynamic_cast<MVideoC*>(first));
    main.Prepare(QStringLiteral("course.png"), QDir(area.dir.path()));
    QCOMPARE(main.Surface(), first); // same settings: kept
    Config& config = Config::Get();
    const int saved = config.vquality;
    config.vquality = saved == 2 ? 3 : 2;
    QPointer<QWidget> old = main.SurfaceWidget();
    main.Prepare(QStringLiteral("course.png"), QDir(area.dir.path()));
    config.vquality = saved;
    QVERIFY(old && old->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull()); // the old surface is gone
    QVERIFY(main.Surface());
    QVERIFY(!main.SurfaceWidget()->isVisible()); // hidden until a video opens
    QCOMPARE(main.children().first(), main.SurfaceWidget());
    QVERIFY(main.ImagePage()->isVisible());
    main.PaintFrame(RgbFrame(64, 36, qRgb(1, 2, 3))); // the new surface takes it
    QVERIFY(main.Surface()->Frame());
}

void TestChrome::accessibleTree() {
    Area area;
    WMain& main = area.main;
    main.ShowLoading(0, QString()); // as the main window does before it opens an item
    main.ShowMedia(Item(70), 1280, 720);
    main.Foot()->SetPosition(10);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&main);
    QVERIFY(root);
    QList<QAccessibleInterface*> all;
    Walk(root, all);
    const auto find = [&](const QString& name, QAccessible::Role role) -> QAccessibleInterface* {
        for (QAccessibleInterface* a : all)
            if (a->text(QAccessible::Name) == name && a->role() == role) return a;
        return nullptr;
    };
    // Every button of the title and control bars, named as a screen reader says it.
    const QStringList buttons = {"Quorvel",     "Always on Top", "Minimize", "Maximize",
                                 "Normalize",   "Full Screen",   "Exit",     "Play/Pause",
                                 "Mute/Unmute", "Close Sidebar"}; // the panel is open
    for (const QString& name : buttons) {
        QAccessibleInterface* a = find(name, QAccessible::Button);
        QVERIFY2(a, qPrintable(name));
        QAccessibleActionInterface* actions = a->actionInterface();
        QVERIFY2(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 qPrintable(name));
    }
    // The press action does what a click does.
    QSignalSpy played(main.Foot()->PlayButton(), &QPushButton::clicked);
    find(QStringLiteral("Play/Pause"), QAccessible::Button)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(played.count(), 1); // a pressed button shows the press for a moment
    QSignalSpy closed(main.Head()->CloseButton(), &QPushButton::clicked);
    find(QStringLiteral("Exit"), QAccessible::Button)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(closed.count(), 1);
    // The sliders report their values: the time, the volume and the speed.
    struct Slider {
        QString name;
        int value;
        QString text;
    };
    for (const Slider& s :
         {Slider{"Position", 10, "0:10 / 1:10"}, Slider{"Volume", 50, "50%"}, Slider{"Speed", 5, "1.0x"}}) {
        QAccessibleInterface* a = find(s.name, QAccessible::Slider);
        QVERIFY2(a, qPrintable(s.name));
        QVERIFY(a->valueInterface());
        QCOMPARE(a->valueInterface()->currentValue().toInt(), s.value);
        QCOMPARE(a->text(QAccessible::Value), s.text);
    }
    // The time label and the title read as they show.
    QVERIFY(find(QStringLiteral("0:10 / 1:10"), QAccessible::StaticText));
    QVERIFY(find(QChar(0x200F) + QStringLiteral("Lesson one"), QAccessible::StaticText));
}

// A low player area (the narrow window gives its player area 197 pixels) with a
// lesson playing and both bars shown: at least half the height shows the picture,
// the names, the time and the buttons lie side by side within the area without
// touching, the time is whole and a cut title keeps its whole name in its tool
// tip. Each size is reached from the other tier, so the bars change both ways.
void TestChrome::lowAreaBars_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("compact");
    QTest::newRow("window 352 wide") << QSize(350, 197) << true;
    QTest::newRow("window 480 x 360") << QSize(478, 197) << true;
    QTest::newRow("window 560 x 420") << QSize(558, 197) << true;
    QTest::newRow("window 640 x 480") << QSize(638, 197) << true;
    QTest::newRow("low and wide") << QSize(1278, 300) << true;
    QTest::newRow("window 1280 x 720") << QSize(927, 718) << false;
    QTest::newRow("least for the full bars") << QSize(700, 390) << false;
}

void TestChrome::lowAreaBars() {
    QFETCH(QSize, size);
    QFETCH(bool, compact);
    Area area;
    WMain& main = area.main;
    main.resize(compact ? QSize(1280, 720) : QSize(478, 197));
    MediaItem lesson =
        Item(640, false, QStringLiteral("Lesson 3: Reading the test pattern, with a long title"));
    main.ShowLoading(0, QString());
    main.ShowMedia(lesson, 1280, 720);
    main.PaintFrame(RgbFrame(64, 36, qRgb(255, 255, 255))); // the brightest picture
    main.Foot()->SetPosition(12);                           // in the mark "Intro"
    QApplication::processEvents();
    main.resize(size);
    QApplication::processEvents();
    WHead* head = main.Head();
    WFoot* foot = main.Foot();
    QVERIFY(head->isVisible() && foot->isVisible());

    // The picture between the bars: at least half the area's height (the video
    // fills the height at these sizes, or nearly at 1280 x 720).
    const QRect between(0, head->geometry().bottom() + 1, size.width(),
                        foot->geometry().top() - head->geometry().bottom() - 1);
    QCOMPARE(foot->geometry().bottom(), size.height() - 1);
    const QRect picture = main.SurfaceWidget()->geometry() & between;
    QVERIFY2(2 * picture.height() >= size.height(),
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(picture.height()).arg(size.height())));

    // Names, time and buttons: within the area and apart.
    QList<QWidget*> parts = {head->TitleButton(), foot->Time(),       foot->TitleLabel(),
                             foot->MarkLabel(),   foot->PlayButton(), foot->Gain(),
                             foot->Progress(),    foot->Rate(),       foot->SideButton()};
    for (QPushButton* button : head->findChildren<QPushButton*>())
        if (button != head->TitleButton()) parts << button;
    QList<QWidget*> shown;
    for (QWidget* part : parts)
        if (part->isVisible()) shown << part;
    QCOMPARE(foot->MarkLabel()->isVisible(), !compact);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect a = InArea(shown[i], &main);
        QVERIFY2(QRect(QPoint(), size).contains(a), qPrintable(shown[i]->metaObject()->className()));
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect b = InArea(shown[j], &main);
            QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("%1 %2 and %3 %4")
                                                      .arg(shown[i]->metaObject()->className())
                                                      .arg(shown[i]->accessibleName())
                                                      .arg(shown[j]->metaObject()->className())
                                                      .arg(shown[j]->accessibleName())));
        }
    }
    QVERIFY(head->TitleButton()->width() >= head->TitleButton()->sizeHint().width());
    QLabel* time = foot->Time();
    QVERIFY(time->fontMetrics().horizontalAdvance(time->text()) <= time->contentsRect().width());
    QVERIFY(time->fontMetrics().height() <= time->contentsRect().height());

    // The title: whole, or cut to its label with the whole name in its tool tip.
    LName* title = foot->TitleLabel();
    QVERIFY(title->width() > 0);
    QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width());
    QVERIFY(title->fontMetrics().height() <= title->contentsRect().height());
    if (title->text() == QChar(0x200F) + lesson.name) {
        QVERIFY(!title->Cut());
    } else {
        QVERIFY(title->Cut());
        QVERIFY(title->text().contains(QChar(0x2026)));
        QCOMPARE(title->toolTip(), lesson.name);
    }
    QCOMPARE(title->accessibleName(), title->Cut() ? lesson.name : QString());
    if (size.width() < 500) QVERIFY(title->Cut()); // the long title cannot be whole there
    QCOMPARE(foot->Compact(), compact);

    // The compact bars are too short to fade their shade out: on a white picture the
    // white time and names stand out at least 4.5 : 1 from the shade beside them.
    if (compact) {
        const QImage shot = main.grab().toImage();
        const auto contrast = [](QRgb back) {
            const auto channel = [](int c) {
                const double v = c / 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            const double l =
                0.2126 * channel(qRed(back)) + 0.7152 * channel(qGreen(back)) + 0.0722 * channel(qBlue(back));
            return 1.05 / (l + 0.05);
        };
        // Beside the time's text, in its label, and beside the application's name.
        const QRect timeArea = InArea(time, &main);
        const QPoint besideTime(timeArea.right() - 2, timeArea.center().y());
        const QRect name = InArea(head->TitleButton(), &main);
        const QPoint besideName(name.right() + 3, name.center().y());
        for (const QPoint& at : {besideTime, besideName}) {
            const QRgb back = shot.pixel(at);
            QVERIFY2(
                contrast(back) >= 4.5,
                qPrintable(QStringLiteral("%1 at %2, %3").arg(QColor(back).name()).arg(at.x()).arg(at.y())));
        }
    }
}

// A name in a label reads in its own order whether it is whole or cut: each
// character stands after the one before it in the name's direction, the ellipsis of
// a cut name last (at the right of an English name, at the left of a Farsi one), a
// leading figure first. A cut name is whole in the tool tip.
void TestChrome::cutNameReadsFromItsStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("English, whole") << QStringLiteral("Intro") << false;
    QTest::newRow("English, cut") << QStringLiteral("Lesson 3: Reading the test pattern with care") << true;
    QTest::newRow("Farsi, whole") << QStringLiteral("درس سوم") << false;
    QTest::newRow("Farsi, cut") << QStringLiteral("درس سوم: خواندن الگوی آزمون با دقت فراوان") << true;
    QTest::newRow("starts with a figure, whole") << QStringLiteral("3. Reading") << false;
    QTest::newRow("starts with a figure, cut")
        << QStringLiteral("3. Reading the test pattern with care") << true;
}

void TestChrome::cutNameReadsFromItsStart() {
    QFETCH(QString, name);
    QFETCH(bool, cut);
    LName label(300);
    label.setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    label.resize(120, 30);
    label.show();
    label.SetName(name);
    QCOMPARE(label.Cut(), cut);
    QCOMPARE(label.Name(), name);
    const QString text = label.text();
    QVERIFY(text.startsWith(QChar(0x200F))); // the name at the label's right edge
    QCOMPARE(label.toolTip(), cut ? name : QString());
    QCOMPARE(text.contains(QChar(0x2026)), cut);
    QVERIFY(label.fontMetrics().horizontalAdvance(text) <= label.contentsRect().width());
    // The text laid out as the label lays it out: in the direction of its first
    // strong character.
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QVERIFY(line.isValid());
    // Each visible character's middle, in the order of the text.
    QList<qreal> middles;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i).category() != QChar::Other_Format && !text.at(i).isSpace())
            middles << (line.cursorToX(i) + line.cursorToX(i + 1)) / 2;
    QVERIFY(middles.size() > 2);
    const bool rightToLeft = name.isRightToLeft();
    for (int i = 1; i < middles.size(); ++i)
        QVERIFY2(rightToLeft ? middles[i] < middles[i - 1] : middles[i] > middles[i - 1],
                 qPrintable(QStringLiteral("character %1 of \"%2\" out of order").arg(i).arg(text)));
}

QTEST_MAIN(TestChrome)
#include "tst_chrome.moc"
