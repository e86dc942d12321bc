// The small widgets the interface is made of: the icon button, the banded slider,
// the spinner and the busy button, on the offscreen platform and styled by the
// application style sheet, as the program runs them.
#include "app/Branding.h"
#include "app/Config.h"
#include "controls/BButton.h"
#include "controls/BLoad.h"
#include "controls/WLoad.h"
#include "controls/WSlider.h"
#include "player/WFoot.h"
#include "resources/Resources.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

// Runs in two layers: pure functions such as SliderBands and SpinnerArcAt are compared with tables
// of worked numbers, then real widgets are built, shown, clicked, typed at and read back through
// Qt's accessibility interface. Small helpers turn short words into marks and bands back into
// words, so a table row holds input and expected result as text. initTestCase has to run first,
// because the icons and colours checked later come from the resources and the style sheet it
// installs. The widgets are locals of their test; what outlives a test is application state (the
// style sheet, the current tooltip, Config's ltr), so tests that change it put it back.
Q_DECLARE_METATYPE(QVector<Mark>)

namespace {

// Marks from "name@second" words.
QVector<Mark> Marks(const QString& list) {
    // An empty list gives no marks, since empty parts are skipped. The space separates words, so a
    // mark's name cannot hold one; "a@25" becomes the name "a" and the start 25.
    QVector<Mark> marks;
    for (const QString& word : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int at = word.indexOf(QLatin1Char('@'));
        marks.append({word.left(at), word.mid(at + 1).toInt()});
    }
    return marks;
}

// Bands as "T0-98 B0-98 P0-39": track, buffered, played, inclusive columns.
QString Text(const QVector<SliderBand>& bands) {
    // Keeps the order SliderBands returns, so a comparison of two such texts checks the order of
    // the bands as well as their columns.
    QStringList words;
    for (const SliderBand& band : bands) {
        const char kind = band.kind == SliderBand::Track      ? 'T'
                          : band.kind == SliderBand::Buffered ? 'B'
                                                              : 'P';
        words << QStringLiteral("%1%2-%3").arg(QLatin1Char(kind)).arg(band.first).arg(band.last);
    }
    return words.join(QLatin1Char(' '));
}

// How many pixels of the picture are close to the colour.
int Count(const QImage& image, const QColor& colour) {
    // A loose count rather than an exact match, because smooth edges blend the colour with the
    // background: each channel may differ by up to 39, and nearly transparent pixels are left out.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40 && c.alpha() > 200)
                ++n;
        }
    return n;
}

// Moves the pointer to column x at half height with the given buttons held. A move is caused by no
// button, hence NoButton, while the held ones travel in buttons; without them a slider would not
// see a drag. sendEvent delivers at once, so the caller can read the new position on the next
// line.
void Move(QWidget* widget, int x, Qt::MouseButtons buttons) {
    const QPoint pos(x, widget->height() / 2);
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The spinner drawn over black, as the overlay's veil shows it.
QImage Picture(WLoad* spinner) {
    // A new QImage holds undefined pixels, so it is filled before drawing. DrawChildren without
    // DrawWindowBackground leaves the black showing through where the spinner paints nothing, and
    // render also works on a spinner that is hidden.
    QImage image(spinner->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    spinner->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// of its own: it fills the table for the slot of the same name, which then runs once per row.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void button_data();
    void button();
    void buttonAccessible();

    void bands_data();
    void bands();
    void bandsPainted();
    void markAt_data();
    void markAt();
    void tooltip_data();
    void tooltip();
    void bufferedRules_data();
    void bufferedRules();
    void bufferedLimit_data();
    void bufferedLimit();
    void setBuffered_data();
    void setBuffered();
    void marksAreCopied();
    void clickStyle_data();
    void clickStyle();
    void sliderAccessible();

    void arc_data();
    void arc();
    void percent_data();
    void percent();
    void spinner();
    void spinnerPainting();

    void busyButton();
    void busyButtonKeyboard();
    void busyButtonAccessible();

    // The control bar's way on.
    void nextCountdown();
    void nextCountdownRightToLeft_data();
    void nextCountdownRightToLeft();
    void stepButtons();
};

// Called once by Qt Test before the first test. clickStyle reads the sheet back from qApp, so it
// has to be set by then.
void TestControls::initTestCase() {
    QuorvelInitResources();
    qApp->setStyleSheet(AppStyleSheet(Branding));
}

// ---- BButton

void TestControls::button_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("style");
    // A height of 0 means "as high as wide": 42 and 0 give 42 by 42. A padding of 0 adds no style
    // sheet to the button.
    QTest::newRow("height 0 is square") << 42 << 0 << 0 << QSize(42, 42) << QString();
    QTest::newRow("own height") << 26 << 30 << 0 << QSize(26, 30) << QString();
    QTest::newRow("bottom padding 14")
        << 42 << 0 << 14 << QSize(42, 42) << QStringLiteral("QPushButton {padding-bottom: 14}");
}

void TestControls::button() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    QFETCH(QSize, size);
    QFETCH(QString, style);
    BButton button(QStringLiteral("play"), QStringLiteral("Play/Pause"), 20, width, height, padding);
    QCOMPARE(button.size(), size);
    // Minimum and maximum both equal the size, so a layout can neither stretch nor squeeze the
    // button.
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
    QCOMPARE(button.styleSheet(), style);
    QCOMPARE(BButtonStyle(padding), style);
    QCOMPARE(button.toolTip(), QStringLiteral("Play/Pause"));
    QCOMPARE(button.iconSize(), QSize(20, 20));
    QVERIFY(!button.icon().isNull());
    // An icon can be non-null and still have nothing to draw, for example when its engine finds no
    // image; asking for a pixmap proves that one is really produced.
    QVERIFY(!button.icon().pixmap(20, 20).isNull());
    QVERIFY(button.isFlat());
    // Tab reaches it; a click does not take the keyboard.
    QCOMPARE(button.focusPolicy(), Qt::TabFocus);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
}

// Checks the button as a screen reader meets it: role, name and press action, and that SetTip
// changes the tooltip and the accessible name together.
void TestControls::buttonAccessible() {
    BButton button(QStringLiteral("pin"), QStringLiteral("Always on Top"), 16, 26);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // QAccessible keeps the interface in its own cache and drops it with the widget, so the test
    // does not delete it. It reads the live button, which is why the same pointer shows the new
    // name after SetTip.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Always on Top"));
    QVERIFY(face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicked.count(), 1); // the toolkit animates the press first
    button.SetTip(QStringLiteral("Pinned"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Pinned"));
    QCOMPARE(button.toolTip(), QStringLiteral("Pinned"));
    // A key in the tooltip, not in the name a screen reader reads.
    button.SetTip(QStringLiteral("Play/Pause"), QStringLiteral("Space"));
    QCOMPARE(button.toolTip(), QStringLiteral("Play/Pause (Space)"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Play/Pause"));
}

// ---- WSlider

void TestControls::bands_data() {
    // Expected bands are grouped by the stretches between marks, and within a stretch come track,
    // buffered, played. With k = width / maximum, a value v ends at column v * k, exclusive: 25 of
    // 100 on 400 columns is 100, written P0-99. An empty band is left out.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("buffered");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("bands");
    QTest::newRow("no marks: three bands") << 400 << 100 << 25 << 0.5 << ""
                                           << "T0-399 B0-199 P0-99";
    QTest::newRow("maximum 0 paints with k = W") << 400 << 0 << 0 << 1.0 << ""
                                                 << "T0-399 B0-399";
    // The maximum of 0 in the row above is treated like 1 here, so k is the whole width in both.
    // Value 1 then fills the slider, whereas value 0 leaves no played band.
    QTest::newRow("maximum 1 paints with k = W") << 400 << 1 << 1 << 0.0 << ""
                                                 << "T0-399 P0-399";
    QTest::newRow("nothing buffered or played") << 400 << 100 << 0 << 0.0 << ""
                                                << "T0-399";
    // The mark at 25 falls on column 100 and takes out columns 99 and 100, so the first stretch
    // ends at 98 and the next starts at 101. Buffered 0.75 ends at 300 and played 50 at 200,
    // giving B101-299 and P101-199.
    QTest::newRow("one mark, played past it") << 400 << 100 << 50 << 0.75 << "a@25"
                                              << "T0-98 B0-98 P0-98 T101-399 B101-299 P101-199";
    QTest::newRow("one mark, played before it") << 400 << 100 << 10 << 0.5 << "a@25"
                                                << "T0-98 B0-98 P0-39 T101-399 B101-199";
    // Buffered 0.25 ends at 100, which is inside the gap 99 to 100. The band is cut to 98 in the
    // first stretch and yields nothing in the second, not a band with its end before its start.
    QTest::newRow("buffered ends on the gap") << 400 << 100 << 0 << 0.25 << "a@25"
                                              << "T0-98 B0-98 T101-399";
    // Both marks fall on column 100, so the stretch between them has no columns and must produce
    // no band.
    QTest::newRow("two marks at one time: one gap, one empty stretch")
        << 400 << 100 << 100 << 1.0 << "a@25 b@25"
        << "T0-98 B0-98 P0-98 T101-399 B101-399 P101-399";
    // At k = 4 the marks fall on 100 and 200, the buffered end on 320 and the played end on 240.
    // The last two cut only the third stretch.
    QTest::newRow("two marks") << 400 << 100 << 60 << 0.8 << "a@25 b@50"
                               << "T0-98 B0-98 P0-98 T101-198 B101-198 P101-198 T201-399 B201-319 P201-239";
    // The gap would be columns -1 and 0. Only column 0 exists, so what remains starts at 1.
    QTest::newRow("mark at 0 empties the first column") << 400 << 100 << 100 << 1.0 << "a@0"
                                                        << "T1-399 B1-399 P1-399";
    // Here k is 1.5. The mark at 1 gives 1.5, rounded to 2, so the gap is columns 1 and 2 and only
    // column 0 stays before it. The value 3 gives 4.5, rounded to 5, hence P3-4; buffered ends at
    // 150.
    QTest::newRow("half up: 1.5 -> 2, 4.5 -> 5") << 300 << 200 << 3 << 0.5 << "a@1"
                                                 << "T0-0 B0-0 P0-0 T3-299 B3-149 P3-4";
    // A mark at 200 of 100 would fall on column 800. Its stretch is cut at the width, and nothing
    // is produced after it.
    QTest::newRow("mark beyond the maximum stays inside the width") << 400 << 100 << 0 << 1.0 << "a@200"
                                                                    << "T0-399 B0-399";
    QTest::newRow("no width") << 0 << 100 << 50 << 1.0 << "a@25"
                              << "";
}

void TestControls::bands() {
    QFETCH(int, width);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(double, buffered);
    QFETCH(QString, marks);
    QFETCH(QString, bands);
    QCOMPARE(Text(SliderBands(width, maximum, value, buffered, Marks(marks))), bands);
}

// The painted slider shows the bands' colours in the band rows and a gap at a mark.
void TestControls::bandsPainted() {
    // On 400 columns the value 50 ends the played part at 200, and 75 ends the buffered part at
    // 300. The sampled columns 10 and 150 are therefore played, 250 is buffered only and 350 is
    // bare track.
    WSlider slider(0, 100, 50);
    slider.setFixedSize(400, 12);
    slider.SetBuffered(75);
    slider.SetMarks(Marks(QStringLiteral("a@25")));
    const QImage image = slider.grab().toImage();
    // At a height of 12 this is row 6. The bands take rows 5 and 6, so the checks below expect no
    // band colour in rows 4 and 7.
    const int y = slider.height() / 2;
    QCOMPARE(image.pixelColor(10, y), QColor(Branding.c1));
    QCOMPARE(image.pixelColor(150, y), QColor(Branding.c1));
    QCOMPARE(image.pixelColor(250, y), QColor("#CCC"));
    QCOMPARE(image.pixelColor(350, y), QColor("#555"));
    QCOMPARE(image.pixelColor(250, y - 1), QColor("#CCC"));
    // The gap of the mark, and nothing above or below the two band rows.
    QVERIFY(image.pixelColor(99, y) != QColor(Branding.c1));
    QVERIFY(image.pixelColor(100, y) != QColor(Branding.c1));
    QVERIFY(image.pixelColor(250, y + 1) != QColor("#CCC"));
    QVERIFY(image.pixelColor(250, y - 2) != QColor("#CCC"));
}

// The answer is the index of the last mark at or left of the pointer, or -1 when there is none.
void TestControls::markAt_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("index");
    // On 400 columns over 100 s a mark at t lies at column 398 * t / 100.
    const QString marks = QStringLiteral("a@10 b@50 c@50 d@90");
    QTest::newRow("left of every mark") << 38 << 100 << marks << -1;
    // 398 * 10 / 100 is 39.8, and column 39 already counts as on the mark while column 38 does
    // not.
    QTest::newRow("on the first mark") << 39 << 100 << marks << 0;
    // The pair at 50 lies at column 199, so 200 has passed both and the later index 2 wins; 198 in
    // the next row is still on the first mark's part.
    QTest::newRow("two marks at one time: the later") << 200 << 100 << marks << 2;
    QTest::newRow("just left of the pair") << 198 << 100 << marks << 0;
    QTest::newRow("right end") << 399 << 100 << marks << 3;
    QTest::newRow("no marks") << 200 << 100 << QString() << -1;
    // Mark a starts at 0 and so lies at column 0 whatever the scale, and b is not reached at
    // column 100.
    QTest::newRow("maximum 0 divides by nothing") << 100 << 0 << QStringLiteral("a@0 b@5") << 0;
}

void TestControls::markAt() {
    QFETCH(int, x);
    QFETCH(int, maximum);
    QFETCH(QString, marks);
    QFETCH(int, index);
    QCOMPARE(SliderMarkAt(x, 400, maximum, Marks(marks)), index);
}

void TestControls::tooltip_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("tip");
    QTest::newRow("on a mark") << 100 << "Intro@0 Middle@50" << 250 << true << "Middle";
    // The slider with marks handles the event even where no mark applies, and then shows a single
    // space. Without marks it leaves the event unaccepted, as QWidget does for a widget with no
    // tooltip.
    QTest::newRow("left of every mark") << 100 << "Middle@50" << 100 << true << " ";
    QTest::newRow("maximum 0") << 0 << "Intro@0 Later@5" << 100 << true << "Intro";
    QTest::newRow("no marks: the base class") << 100 << "" << 100 << false << "";
    // A mark's name is course data: markup in it is shown as written, escaped.
    QTest::newRow("markup shown as text")
        << 100 << "<b>Middle</b>@50" << 250 << true
        << Qt::convertFromPlainText(QStringLiteral("<b>Middle</b>"), Qt::WhiteSpaceNoWrap);
}

void TestControls::tooltip() {
    QFETCH(int, maximum);
    QFETCH(QString, marks);
    QFETCH(int, x);
    QFETCH(bool, handled);
    QFETCH(QString, tip);
    // QToolTip has one tip for the whole application, so the tip of an earlier row is dismissed
    // before this one starts.
    QToolTip::hideText();
    WSlider slider(0, maximum, 0);
    slider.setFixedSize(400, 12);
    slider.SetMarks(Marks(marks));
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    const QPoint pos(x, 6);
    QHelpEvent event(QEvent::ToolTip, pos, slider.mapToGlobal(pos));
    QApplication::sendEvent(&slider, &event);
    QCOMPARE(event.isAccepted(), handled);
    QCOMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

// Both rules compare the rounded column with the buffered end. A press is taken only left of the
// end; a drag is held back only when it lies beyond it, so on the end itself the press is refused
// but the drag passes unchanged.
void TestControls::bufferedRules_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<double>("dragX");
    // A 400-column slider buffered to half: the end lies at 200.
    QTest::newRow("199 inside") << 199.0 << true << 199.0;
    QTest::newRow("150 inside") << 150.0 << true << 150.0;
    QTest::newRow("200 on the end") << 200.0 << false << 200.0;
    // 199.5 rounds to 200, which is the end, so the press is refused. It is not beyond the end, so
    // the drag keeps 199.5 rather than the rounded number.
    QTest::newRow("199.5 rounds onto the end") << 199.5 << false << 199.5;
    QTest::newRow("200.4 rounds onto the end") << 200.4 << false << 200.4;
    // 200.5 rounds to 201, one past the end, and the drag is pulled back to exactly 200.
    QTest::newRow("200.5 rounds beyond") << 200.5 << false << 200.0;
    QTest::newRow("350 beyond") << 350.0 << false << 200.0;
}

void TestControls::bufferedRules() {
    QFETCH(double, x);
    QFETCH(bool, takes);
    QFETCH(double, dragX);
    QCOMPARE(SliderTakesPress(x, 400, 0.5), takes);
    QCOMPARE(SliderDragX(x, 400, 0.5), dragX);
}

// A drag of -1 means press and release without a move. The drag rows start at 100, inside the
// buffered part, because a press has to be taken before the slider follows the pointer.
void TestControls::bufferedLimit_data() {
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("position");
    // A 400-column slider over 400 s, buffered to half: column x is second x.
    QTest::newRow("press left of the buffered end") << 199 << -1 << 199;
    QTest::newRow("press on the buffered end") << 200 << -1 << 0;
    // A refused press leaves the slider at its starting value 0; it does not jump to the buffered
    // end as a drag does.
    QTest::newRow("press beyond") << 350 << -1 << 0;
    QTest::newRow("drag inside") << 100 << 150 << 150;
    QTest::newRow("drag beyond holds at the end") << 100 << 350 << 200;
}

void TestControls::bufferedLimit() {
    QFETCH(int, press);
    QFETCH(int, drag);
    QFETCH(int, position);
    WSlider slider(0, 400, 0);
    slider.setFixedWidth(400);
    slider.SetBuffered(200);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // The table equates columns with seconds, which holds only at exactly this width.
    QCOMPARE(slider.width(), 400);
    QSignalSpy changed(&slider, &QSlider::valueChanged);
    const int y = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(press, y));
    if (drag >= 0) Move(&slider, drag, Qt::LeftButton);
    QCOMPARE(slider.sliderPosition(), position);
    // Released where the pointer last was, so the release itself gives the slider no new place to
    // go.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(drag >= 0 ? drag : press, y));
    QCOMPARE(slider.value(), position);
    // Position 0 stands for a refused press, and that must not announce a value change either, as
    // an owner listening to valueChanged would act on it.
    QCOMPARE(changed.isEmpty(), position == 0);
}

void TestControls::setBuffered_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("limit");
    QTest::addColumn<double>("fraction");
    QTest::newRow("30 of 120") << 120 << 30 << 0.25;
    QTest::newRow("all of it") << 120 << 120 << 1.0;
    // With a maximum of 0 there is nothing to divide by, and the fraction is 0 whatever the limit.
    QTest::newRow("maximum 0") << 0 << 30 << 0.0;
    QTest::newRow("nothing yet") << 120 << 0 << 0.0;
}

void TestControls::setBuffered() {
    QFETCH(int, maximum);
    QFETCH(int, limit);
    QFETCH(double, fraction);
    WSlider slider(0, maximum, 0);
    // Until a limit is set the slider counts as fully buffered, so one whose owner does not call
    // SetBuffered can be used over its whole range.
    QCOMPARE(slider.Buffered(), 1.0);
    slider.SetBuffered(limit);
    QCOMPARE(slider.Buffered(), fraction);
    // A new maximum keeps the fraction: the owner sets the limit again.
    slider.setMaximum(maximum + 60);
    QCOMPARE(slider.Buffered(), fraction);
}

// The rows the marks come from are rebuilt when the next course opens: the slider
// must keep its own copy.
void TestControls::marksAreCopied() {
    // On the heap so that reset below really destroys the list while the slider lives on. A slider
    // that held a pointer or reference to it would then read freed memory in the checks and while
    // painting.
    auto list = std::make_unique<QVector<Mark>>(Marks(QStringLiteral("Intro@0 Middle@50")));
    WSlider slider(0, 100, 0);
    slider.setFixedSize(400, 12);
    slider.SetMarks(*list);
    list.reset();
    QCOMPARE(slider.Marks().size(), 2);
    QCOMPARE(slider.Marks()[1].name, QStringLiteral("Middle"));
    QCOMPARE(slider.Marks()[1].start, 50);
    slider.grab(); // paints from the copy
    slider.SetMarks({});
    // Clearing the marks leaves one unbroken stretch with no gap from the old ones.
    QCOMPARE(Text(SliderBands(400, 100, 0, 1.0, slider.Marks())), QStringLiteral("T0-399 B0-399"));
}

// The order matters because a new application style sheet restyles widgets that already exist; the
// slider's own click hint has to survive that too.
void TestControls::clickStyle_data() {
    QTest::addColumn<int>("sheet"); // 0 none, 1 before the slider, 2 after it
    QTest::newRow("no style sheet") << 0;
    QTest::newRow("style sheet first") << 1;
    QTest::newRow("style sheet later") << 2;
}

// A left click sets the value at the clicked point, with or without the
// application's style sheet; every other hint is the application style's. Each
// slider has its own style, which goes with it.
void TestControls::clickStyle() {
    QFETCH(int, sheet);
    // Kept to be put back at the end, since the tests that follow run under this sheet.
    const QString appSheet = qApp->styleSheet();
    qApp->setStyleSheet(sheet == 1 ? appSheet : QString());
    auto slider = std::make_unique<WSlider>(0, 400, 0);
    auto other = std::make_unique<WSlider>(0, 400, 0);
    // The third case: both sliders already exist, with their styles, when the sheet arrives.
    if (sheet == 2) qApp->setStyleSheet(appSheet);
    slider->setFixedWidth(400);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    QCOMPARE(slider->style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, nullptr, slider.get()),
             int(Qt::LeftButton));
    // Page-set buttons serve as the sample of a hint the slider does not change: it must answer
    // exactly as the application's style does.
    QCOMPARE(slider->style()->styleHint(QStyle::SH_Slider_PageSetButtons, nullptr, slider.get()),
             qApp->style()->styleHint(QStyle::SH_Slider_PageSetButtons, nullptr, slider.get()));
    QVERIFY(slider->style() != other->style());
    QTest::mouseClick(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, slider->height() / 2));
    QVERIFY(qAbs(slider->value() - 300) <= 12); // without the style sheet the handle has a width
    // Destroyed one after the other, and before the sheet is set again, so that one slider taking
    // its style with it is seen not to disturb the other or the application.
    other.reset();
    slider.reset();
    qApp->setStyleSheet(appSheet);
}

void TestControls::sliderAccessible() {
    WSlider slider(0, 100, 30);
    slider.setAccessibleName(QStringLiteral("Volume"));
    slider.SetBuffered(50);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&slider);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Slider);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Volume"));
    // Before SetValueText is called, the spoken value is the plain number.
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("30"));
    QAccessibleValueInterface* value = face->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 30);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    // Set through the screen reader: as with the pointer, never beyond the buffered end.
    value->setCurrentValue(40);
    QCOMPARE(slider.value(), 40);
    // 90 lies beyond the limit of 50 and is held there, like a drag and unlike a refused press.
    value->setCurrentValue(90);
    QCOMPARE(slider.value(), 50);
    // The owner may say the value in its own words (the progress bar: a time).
    slider.SetValueText([](int v) { return QStringLiteral("%1 seconds").arg(v); });
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("50 seconds"));
}

// ---- WLoad

void TestControls::arc_data() {
    // Angles are in QPainter's sixteenths of a degree, negative for clockwise: 720 is 45 degrees
    // and 5760 a full turn. The start is the sum of a steady turn, half the elapsed milliseconds,
    // and a part that depends on the phase; the expected values are written as these two terms.
    QTest::addColumn<double>("phase");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("span");
    QTest::newRow("start: 45 degrees") << 0.0 << qint64(0) << 0 << -720;
    // Up to phase 1 the phase part grows by 3600 and the span by 4320 per unit: 0.5 gives 1800 and
    // 720 + 2160 = 2880.
    QTest::newRow("growing") << 0.5 << qint64(500) << -250 - 1800 << -2880;
    QTest::newRow("widest at one second") << 1.0 << qint64(1000) << -500 - 3600 << -5040;
    // From phase 1 to 2 the span shrinks back while the start moves faster, by 7920 per unit: 3600
    // + 3960 = 7560. The span is 2880 again, as at phase 0.5.
    QTest::newRow("shrinking, second loop") << 1.5 << qint64(3000) << -1500 - 7560 << -2880;
    // 11520 is two full turns, so the arc at phase 2 coincides with the one at phase 0 and the
    // loop restarts without a jump.
    QTest::newRow("loop end: 45 degrees again") << 2.0 << qint64(2000) << -1000 - 11520 << -720;
    // Each term is cut separately: 1.5 to 1, 3.6 to 3, and 720 + 4.32 to 724.
    QTest::newRow("fractions truncate") << 0.001 << qint64(3) << -1 - 3 << -724;
    // Half of 11530 is 5765, one full turn and 5 more, so the time part is 5. Wrapping keeps the
    // angle small however long the spinner runs.
    QTest::newRow("a long run wraps by whole turns") << 0.0 << qint64(2 * 5760 + 10) << -5 << -720;
}

void TestControls::arc() {
    QFETCH(double, phase);
    QFETCH(qint64, elapsed);
    QFETCH(int, start);
    QFETCH(int, span);
    const SpinnerArc arc = SpinnerArcAt(phase, elapsed);
    QCOMPARE(arc.start, start);
    QCOMPARE(arc.span, span);
}

// Rounds to the nearest whole percent, halves up: 99.4 gives 99 and 99.5 gives 100. The text can
// thus read 100% just before the progress reaches 1.
void TestControls::percent_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.994") << 0.994 << "99%";
    QTest::newRow("0.995") << 0.995 << "100%";
    QTest::newRow("0.42") << 0.42 << "42%";
    QTest::newRow("0.005") << 0.005 << "1%";
    QTest::newRow("0.004") << 0.004 << "0%";
}

void TestControls::percent() {
    QFETCH(double, progress);
    QFETCH(QString, text);
    QCOMPARE(SpinnerPercent(progress), text);
}

void TestControls::spinner() {
    QWidget parent;
    WLoad spinner(&parent, 80, 9, 14, QColor(Branding.c1));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(spinner.size(), QSize(91, 91));
    // Showing a parent shows its children except those hidden explicitly, so this proves the
    // spinner hides itself until it is given progress.
    QVERIFY(!spinner.isVisible());
    QVERIFY(!spinner.Spinning());

    // Progress 0 already means busy: the spinner shows itself and turns, but has no percentage to
    // tell yet.
    spinner.SetProgress(0);
    QVERIFY(spinner.isVisible());
    QVERIFY(spinner.Spinning());
    QCOMPARE(spinner.Text(), QString());
    spinner.SetProgress(0.994);
    QCOMPARE(spinner.Text(), QStringLiteral("99%"));
    QVERIFY(spinner.Spinning());

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&spinner);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::ProgressBar);
    QCOMPARE(face->valueInterface()->currentValue().toInt(), 99);
    QVERIFY(face->state().busy);

    // Reaching 1 ends the spinner by itself, with no call to Stop. A later value below 1 starts it
    // again, as the next step shows.
    spinner.SetProgress(1);
    QVERIFY(!spinner.isVisible());
    QVERIFY(!spinner.Spinning());
    spinner.SetProgress(0.5);
    QVERIFY(spinner.Spinning());
    spinner.Stop();
    QVERIFY(!spinner.isVisible());
    QVERIFY(!spinner.Spinning());
}

// Progress 0 draws the arc alone; above 0 the white percentage appears in the middle.
void TestControls::spinnerPainting() {
    QWidget parent;
    WLoad spinner(&parent, 80, 9, 14, QColor(Branding.c1));
    spinner.SetProgress(0);
    // SetProgress started the animation, and a running one would make the picture depend on
    // timing. Stop also hides the spinner, which does not matter to Picture.
    spinner.Stop(); // a still picture: phase 0, no time
    QImage image = Picture(&spinner);
    QVERIFY(Count(image, QColor(Branding.c1)) > 50);
    QCOMPARE(Count(image, Qt::white), 0);
    // The progress survives Stop, so the percentage is still painted in the picture taken
    // afterwards.
    spinner.SetProgress(0.42);
    spinner.Stop();
    image = Picture(&spinner);
    QVERIFY(Count(image, Qt::white) > 10);
    // The text sits in the middle, inside the arc's square.
    QCOMPARE(Count(image.copy(0, 0, 91, 25), Qt::white), 0);
}

// ---- BLoad

void TestControls::busyButton() {
    BLoad button(QStringLiteral("Start Exam"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.Label()->text(), QStringLiteral("Start Exam"));
    QCOMPARE(button.layout()->contentsMargins(), QMargins(4, 4, 4, 7));
    QCOMPARE(button.layout()->spacing(), 6);
    QCOMPARE(button.Spinner()->size(), QSize(16, 16));
    QVERIFY(!button.Spinner()->isVisible());
    QSignalSpy clicked(&button, &BLoad::Clicked);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    button.SetBusy(true);
    QVERIFY(button.Busy());
    QVERIFY(button.Spinner()->isVisible());
    QVERIFY(button.Spinner()->Spinning());
    // Busy must swallow clicks on the box as well as on the label inside it; the count stays at
    // the 1 from before.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(button.Label(), Qt::LeftButton); // a release on the label reaches the box
    QCOMPARE(clicked.count(), 1);

    button.SetBusy(false);
    QVERIFY(!button.Spinner()->isVisible());
    // Once no longer busy, the same click on the label counts again, so the blocking leaves
    // nothing behind.
    QTest::mouseClick(button.Label(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
}

// From the keyboard: Tab reaches the button, Space, Enter and Return click it (not
// while busy, and not by a key held down), other keys do nothing.
void TestControls::busyButtonKeyboard() {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // Gives the focus somewhere to start, so that Tab has to move it on to the busy button.
    auto* before = new QPushButton(QStringLiteral("Back"), &page);
    auto* button = new BLoad(QStringLiteral("Start Exam"), &page);
    layout->addWidget(before);
    layout->addWidget(button);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    before->setFocus();
    QSignalSpy clicked(button, &BLoad::Clicked);
    QTest::keyClick(&page, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 3);
    QTest::keyClick(button, Qt::Key_A);
    // A press with no release: the click comes on the press. Together with the ignored A and the
    // repeat below, it has to add exactly one, 3 to 4.
    QTest::keyEvent(QTest::KeyAction::Press, button, Qt::Key_Space, Qt::NoModifier);
    // The last argument marks the event as auto-repeat, as sent while a key is held down. Without
    // that distinction one long press would click many times.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(button, &repeat);
    QCOMPARE(clicked.count(), 4);
    button->SetBusy(true);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 4);
}

void TestControls::busyButtonAccessible() {
    BLoad button(QStringLiteral("End Exam"));
    QSignalSpy clicked(&button, &BLoad::Clicked);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("End Exam"));
    QVERIFY(face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Compared at once, unlike the icon button's press, because here the action emits Clicked
    // directly with no animation to wait for.
    QCOMPARE(clicked.count(), 1);
    button.SetBusy(true);
    QVERIFY(face->state().busy);
    // The press action goes past mouse and keyboard, so being busy has to block this way in too.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
}

// ---- WFoot: what comes next

// The countdown shows the next item's name and the seconds left, and ends in one
// signal; Cancel ends it without one.
void TestControls::nextCountdown() {
    WFoot foot;
    foot.resize(600, 125);
    foot.show();
    // Set up before the first countdown and kept through the test, so its count of 1 also proves
    // that the cancelled countdown adds nothing.
    QSignalSpy ended(&foot, &WFoot::CountdownEnded);
    QVERIFY(!foot.UpNext()->isVisible());
    foot.StartCountdown(QStringLiteral("Reading"), 2);
    QVERIFY(foot.UpNext()->isVisible());
    QVERIFY(foot.CountingDown());
    QCOMPARE(foot.UpNextLabel()->text(), QStringLiteral("Next: Reading"));
    QCOMPARE(foot.CountLabel()->text(), QStringLiteral("2 s"));
    // Polls while the event loop runs, so the countdown's timer can fire. At "1 s" the signal must
    // still be outstanding; it comes only once the last second has passed.
    QTRY_COMPARE(foot.CountLabel()->text(), QStringLiteral("1 s"));
    QVERIFY(ended.isEmpty());
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!foot.UpNext()->isVisible());
    QVERIFY(!foot.CountingDown());

    foot.StartCountdown(QStringLiteral("Quiz"), 1);
    QVERIFY(foot.UpNext()->isVisible());
    QCOMPARE(foot.CancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(foot.CancelButton(), Qt::LeftButton);
    QVERIFY(!foot.UpNext()->isVisible());
    // Longer than the one second the cancelled countdown had left, so a timer still running would
    // have fired by now and raised the count.
    QTest::qWait(1500);
    QCOMPARE(ended.size(), 1);
    // No countdown for 0 seconds.
    foot.StartCountdown(QStringLiteral("Quiz"), 0);
    QVERIFY(!foot.UpNext()->isVisible());
}

// In a right-to-left language the countdown reads from the right: the next item's
// name at the right, then the seconds, then Cancel; in a left-to-right one the
// other way round.
void TestControls::nextCountdownRightToLeft_data() {
    QTest::addColumn<bool>("ltr");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}
void TestControls::nextCountdownRightToLeft() {
    QFETCH(bool, ltr);
    // The bar takes its direction from Config while it is being built, so the setting has to be in
    // place before the constructor. It is put back right after, so that a failing check below
    // cannot leave later tests in the wrong direction.
    Config::Get().ltr = ltr;
    WFoot foot;
    Config::Get().ltr = true;
    foot.resize(600, 125);
    foot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&foot));
    // The same right-to-left name is used in both rows, so the order of the parts has to follow
    // the setting and not the script of the text.
    foot.StartCountdown(QString::fromUtf8("\u062f\u0631\u0633 \u06f4"), 5);
    QApplication::processEvents(); // the bar lays its rows out again
    const QRect name = foot.UpNextLabel()->geometry();
    const QRect count = foot.CountLabel()->geometry();
    const QRect cancel = foot.CancelButton()->geometry();
    if (ltr) {
        QVERIFY(name.right() < count.left());
        QVERIFY(count.right() < cancel.left());
        // The order alone would also hold if the three were pushed together at the wrong side, so
        // the name must start in its own half as well.
        QVERIFY(name.left() < foot.UpNext()->width() / 2);
    } else {
        QVERIFY2(cancel.right() < count.left(), qPrintable(QStringLiteral("cancel %1, seconds %2")
                                                                  .arg(cancel.right())
                                                                  .arg(count.left())));
        QVERIFY(count.right() < name.left());
        QVERIFY(name.right() > foot.UpNext()->width() / 2);
    }
    // The bar's own controls keep their order.
    QVERIFY(foot.PreviousButton()->mapTo(&foot, QPoint()).x() < foot.NextButton()->mapTo(&foot, QPoint()).x());
}

// Previous and Next sit either side of play, named for a screen reader, usable
// only when there is such an item.
void TestControls::stepButtons() {
    WFoot foot;
    BButton* previous = foot.PreviousButton();
    BButton* next = foot.NextButton();
    QCOMPARE(previous->accessibleName(), QStringLiteral("Previous"));
    QCOMPARE(next->accessibleName(), QStringLiteral("Next"));
    // A new bar offers no step in either direction until SetSteps is called.
    QVERIFY(!previous->isEnabled());
    QVERIFY(!next->isEnabled());
    // The first argument is for Previous, the second for Next. Both mixed cases are tried, so
    // swapped arguments would show.
    foot.SetSteps(false, true);
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    foot.SetSteps(true, false);
    QVERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    foot.resize(600, 125);
    foot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&foot));
    // Positions mean something only after the layout has run, hence the wait for the window above.
    QVERIFY(previous->geometry().right() <= foot.PlayButton()->geometry().left());
    QVERIFY(foot.PlayButton()->geometry().right() <= next->geometry().left());
}

// Supplies main with a QApplication, which widgets need, and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
