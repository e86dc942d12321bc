#pragma once
// The captions over the picture: the current cue in a readable box at the bottom
// of the video, above the control bar while that shows. The box is a label the
// accessibility tree exposes; its name is the cue's text and changes are
// announced as they happen, so a screen reader follows the lesson's captions.
// Only the markup of the cue model is drawn (bold, italic, line breaks): the
// file's text never reaches the label as rich text. GUI thread only.
#include "engine/captions/Captions.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

class WMain;

// The caption box's size setting.
enum class CaptionSize { Small = 0, Medium = 1, Large = 2 };

// Pixel size of the caption font for a picture `pictureHeight` pixels high.
int CaptionFontPixels(CaptionSize size, int pictureHeight);

// Where the box of `box` size goes: centred on the picture (the whole area for an
// audio item, whose picture rectangle is empty), its bottom `margin` pixels above
// the lower of the picture's bottom and, when the control bar shows (footTop >= 0),
// the bar's top; never above the area's top, never wider than the area.
QRect CaptionRect(const QRect& area, const QRect& picture, int footTop, const QSize& box, int margin = 12);

// The time of the player's clock in milliseconds: the second the decoder reported
// last, advanced by the time since that report at the playback speed while playing,
// never into the next second (its report moves the clock on).
qint64 CaptionClockMs(int second, qint64 sinceReportMs, bool playing, double speed);

class WCaption final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WCaption)
public:
    // Placed over `main`'s picture, under its control bar.
    explicit WCaption(WMain* main);

    // The item's cues (empty: the item has none), its duration in seconds (cues
    // past the end are dropped). The clock starts again at 0.
    void SetCues(const QVector<Cue>& cues, int durationSeconds);
    bool HasCues() const { return !cues.isEmpty(); }
    // Captions on or off (the CC button and the key C).
    void SetOn(bool on);
    bool On() const { return on; }
    void SetSize(CaptionSize size);

    // The player's clock: the second the decoder reported, whether playback runs
    // and at which speed.
    void SetPosition(int second);
    void SetPlaying(bool playing, double speed);
    // The cues at ms are shown (or none); the clock calls it.
    void ShowAt(qint64 ms);
    // The text shown now, without markup; empty when nothing shows.
    QString CueText() const { return shownText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void RunClock();
    void Place();
    void Refresh();

    // The player area, kept as a plain widget: while it is being destroyed its
    // children's hide events still come here, and it is no player area any more.
    QPointer<QWidget> main;
    QVector<Cue> cues;
    QVector<int> shown; // indices of the cues on show
    QString shownText;
    bool on = true;
    CaptionSize size = CaptionSize::Medium;
    int second = 0;
    bool playing = false;
    double speed = 1.0;
    QElapsedTimer sinceReport;
    QTimer clock;
};
