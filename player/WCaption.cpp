/*
 * Turns position reports in whole seconds into captions that can change between them. SetPosition
 * and SetPlaying restart an elapsed timer; every 100 ms the clock adds the time run since then to
 * the reported second and hands the result to ShowAt. Only a changed set of cues goes on to
 * Refresh, which writes the label's text and lets Place measure and position it. The event filter
 * calls Place again when the player area or the control bar moves, resizes, shows or hides.
 */
#include "player/WCaption.h"

#include "player/WFoot.h"
#include "player/WMain.h"

#include <QAccessible>
#include <QEvent>
#include <QTextDocument>

#include <cmath>

#include <algorithm>

// A picture 720 pixels high gives 21, 27 and 36 for Small, Medium and Large. The lower bounds take
// over on low pictures: at 360, Medium would be 13 and becomes 16.
int CaptionFontPixels(CaptionSize size, int pictureHeight) {
    switch (size) {
    case CaptionSize::Small:
        return std::max(13, pictureHeight / 34);
    case CaptionSize::Large:
        return std::max(20, pictureHeight / 20);
    case CaptionSize::Medium:
        break;
    }
    return std::max(16, pictureHeight / 26);
}

// With area and picture both 800 x 600 at the origin, the bar's top at 475, a 400 x 60 box and
// margin 12, the bottom is min(588, 463) = 463, so the box lands at (200, 403).
QRect CaptionRect(const QRect& area, const QRect& picture, int footTop, const QSize& box, int margin) {
    const QRect over = picture.isEmpty() ? area : picture.intersected(area);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it.
    int bottom = over.bottom() + 1 - margin;
    if (footTop >= 0) bottom = std::min(bottom, footTop - margin);
    const int width = std::min(box.width(), area.width());
    const int height = std::min(box.height(), area.height());
    const int top = std::max(area.top(), bottom - height);
    int left = over.left() + (over.width() - width) / 2;
    // A picture off to one side could push the centred box out of the area; it is moved back
    // inside.
    left = std::max(area.left(), std::min(left, area.right() + 1 - width));
    return QRect(left, top, width, height);
}

// At second 7, 400 ms after the report and at speed 1.5, the result is 7600. After 800 ms at speed
// 2 it would be 8600, but it is held at 7999 until the next report.
qint64 CaptionClockMs(int second, qint64 sinceReportMs, bool playing, double speed) {
    const qint64 base = qint64(std::max(0, second)) * 1000;
    if (!playing || sinceReportMs <= 0 || speed <= 0) return base;
    return base + std::min<qint64>(999, qint64(sinceReportMs * speed));
}

WCaption::WCaption(WMain* area) : QLabel(area), main(area) {
    setObjectName(QStringLiteral("captions"));
    setTextFormat(Qt::RichText); // only ever CueHtml: every character of the file escaped
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(tr("Captions"));
    setStyleSheet(QStringLiteral("WCaption {background: rgba(0, 0, 0, 0.75); color: white; "
                                 "border-radius: 4px; padding: 4px 10px;}"));
    hide();
    area->installEventFilter(this);
    // The filter is installed on the bar only here, so the bar must exist before the captions for
    // its moves to be followed.
    if (WFoot* foot = area->Foot()) {
        foot->installEventFilter(this);
        stackUnder(foot);
    }
    clock.setInterval(100);
    connect(&clock, &QTimer::timeout, this, &WCaption::Tick);
    // elapsed() is undefined on a timer that was never started, and SetOn can read it before the
    // first report.
    sinceReport.start();
}

void WCaption::SetCues(const QVector<Cue>& itemCues, int durationSeconds) {
    cues = ClipCues(itemCues, qint64(durationSeconds) * 1000);
    second = 0;
    sinceReport.restart();
    RunClock();
    ShowAt(0);
}

void WCaption::SetOn(bool enabled) {
    on = enabled;
    RunClock();
    if (on) ShowAt(CaptionClockMs(second, sinceReport.elapsed(), playing, speed));
    // ShowAt returns early when the cues are the same, yet the text still has to appear or go with
    // the switch.
    Refresh();
}

// The clock ticks only while there is something to show: playing, captions on,
// cues for the item.
void WCaption::RunClock() {
    if (playing && on && !cues.isEmpty())
        clock.start();
    else
        clock.stop();
}

void WCaption::SetSize(CaptionSize value) {
    size = value;
    Refresh();
}

void WCaption::SetPosition(int reported) {
    second = reported;
    sinceReport.restart();
    ShowAt(CaptionClockMs(second, 0, playing, speed));
}

void WCaption::SetPlaying(bool running, double rate) {
    // The clock carries on from where it stands now.
    if (playing && !running) second = int(CaptionClockMs(second, sinceReport.elapsed(), true, speed) / 1000);
    playing = running;
    speed = rate;
    // Restarted so that time spent paused, or run at the old speed, is not counted at the new one.
    sinceReport.restart();
    RunClock();
}

void WCaption::Tick() {
    ShowAt(CaptionClockMs(second, sinceReport.elapsed(), playing, speed));
}

void WCaption::ShowAt(qint64 ms) {
    const QVector<int> now = CuesAt(cues, ms);
    // Most ticks fall within the same cues; stopping here spares the label a new text and layout
    // ten times a second.
    if (now == shown) return;
    shown = now;
    Refresh();
}

void WCaption::Refresh() {
    QVector<Cue> onShow;
    // The indices belong to the list they were looked up in; one past the end of the present list
    // is skipped.
    for (int i : qAsConst(shown))
        if (i < cues.size()) onShow << cues.at(i);
    QStringList plain;
    for (const Cue& cue : qAsConst(onShow)) plain << cue.Plain();
    const QString text = on ? plain.join(QLatin1Char('\n')) : QString();
    // The first cue decides the direction of the whole box, even when several cues show together.
    const bool rtl = !onShow.isEmpty() && CueRightToLeft(onShow.first());
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setText(on ? CueHtml(onShow) : QString());
    // SetSize also comes through here with the text unchanged, and that must not be announced
    // again.
    const bool changed = text != shownText;
    shownText = text;
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    // Place measures text(), so it has to run after setText.
    if (!text.isEmpty()) Place();
    if (changed && !text.isEmpty()) {
        // Announced as it changes, as a live region is.
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void WCaption::Place() {
    // Null once the player area is gone, and while it is being taken down.
    auto* player = qobject_cast<WMain*>(main.data());
    if (!player) return;
    const QRect area = player->rect();
    QWidget* surface = player->SurfaceWidget();
    // An empty rectangle stands for no visible picture; the sizes below and CaptionRect then use
    // the whole area.
    const QRect picture = surface && surface->isVisible() ? surface->geometry() : QRect();
    WFoot* foot = player->Foot();
    const int footTop = foot && foot->isVisible() ? foot->y() : -1;
    const int pictureHeight = picture.isEmpty() ? area.height() : picture.height();
    // The size goes through the widget's own style sheet: the program's style sheet
    // sets the labels' font and would win over setFont.
    const int pixels = CaptionFontPixels(size, pictureHeight);
    // Place runs on every resize, so the style sheet is set again only when the pixel size really
    // differs.
    if (font().pixelSize() != pixels) {
        setStyleSheet(QStringLiteral("WCaption {background: rgba(0, 0, 0, 0.75); color: white; "
                                     "border-radius: 4px; padding: 4px 10px; font-size: %1px;}")
                          .arg(pixels));
        ensurePolished();
    }
    QFont f = font();
    f.setPixelSize(pixels);
    // Nine tenths of the picture: 720 for a width of 800, and never under 50.
    const int maxWidth = std::max(50, (picture.isEmpty() ? area.width() : picture.width()) * 9 / 10);
    setMaximumWidth(maxWidth);
    // The text's own width (its longest line), so that a short cue keeps a small box
    // and a long one wraps only at the box's widest.
    QTextDocument doc;
    doc.setDefaultFont(f);
    doc.setDocumentMargin(0);
    doc.setHtml(text());
    const QMargins m = contentsMargins();
    // The 24 leaves room for the style sheet's padding of 10 on either side, as the 10 added to
    // the height does for its 4 above and below.
    const int natural = int(std::ceil(doc.idealWidth())) + m.left() + m.right() + 24;
    const int width = std::min(natural, maxWidth);
    // Wrapped at the width left inside the box, so that the height counts the lines really drawn.
    doc.setTextWidth(width - m.left() - m.right() - 24);
    const int height = int(std::ceil(doc.size().height())) + m.top() + m.bottom() + 10;
    setGeometry(CaptionRect(area, picture, footTop, QSize(width, height)));
    if (foot) stackUnder(foot);
}

bool WCaption::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        // A hidden label needs no placing, since Refresh does it when text shows again. The event
        // itself is always passed on.
        if (isVisible() && watched != this) Place();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}
