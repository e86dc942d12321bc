#pragma once
// The control bar under the picture: the time, the item's title and the mark the
// position lies in; the progress slider; the previous, play and next buttons, the
// volume and speed controls and the side-panel button. At the end of an item it
// can show what comes next ("Next: <name>") with a countdown and Cancel. The main
// window connects to the buttons and sliders and moves the position as playback
// advances.
#include "engine/playback/MediaItem.h"
#include "player/LName.h"

#include <QFrame>
#include <QIcon>
#include <QTimer>

class BButton;
class LTime;
class QBoxLayout;
class QLabel;
class QPushButton;
class WGain;
class WRate;
class WSlider;

class WFoot final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WFoot)
public:
    explicit WFoot(QWidget* parent = nullptr);

    // A new item: the slider's range, the title, the time format; the slider keeps
    // its own copy of the marks (the rows they come from may be rebuilt while the
    // item plays).
    void SetMedia(const MediaItem& item);
    // The playback position in seconds: slider (unless the user drags it), time
    // label and mark label.
    void SetPosition(int second);
    void SetPlayIcon(bool playing);
    // The compact bar of a low player area: the seek bar goes between the buttons,
    // the mark's name goes (the seek bar's tool tips still name the marks), and the
    // time and the title stay above the buttons. `height` is the bar's height.
    void SetCompact(bool compact, int height);
    bool Compact() const { return compact; }
    // Whether there is an item before and after the current one.
    void SetSteps(bool previous, bool next);

    // Shows "Next: <name>" with `seconds` counting down a second at a time; at 0
    // it hides and emits CountdownEnded. Cancel hides it. StopCountdown hides it
    // without a signal.
    void StartCountdown(const QString& name, int seconds);
    void StopCountdown();
    bool CountingDown() const { return remaining > 0; }
    int Remaining() const { return remaining; }

    BButton* PlayButton() const { return play; }
    BButton* SideButton() const { return side; }
    BButton* NextButton() const { return next; }
    BButton* PreviousButton() const { return previous; }
    QWidget* UpNext() const { return upNext; }
    QLabel* UpNextLabel() const { return upNextLabel; }
    QLabel* CountLabel() const { return countLabel; }
    QPushButton* CancelButton() const { return cancel; }
    // Captions on and off; shown only while the item has captions.
    BButton* CaptionsButton() const { return captions; }
    WSlider* Progress() const { return progress; }
    WGain* Gain() const { return gain; }
    WRate* Rate() const { return rate; }
    LTime* Time() const { return time; }
    LName* TitleLabel() const { return title; }
    LName* MarkLabel() const { return markLabel; }
    // Whether the user holds the progress slider's handle.
    bool Dragging() const;

signals:
    void CountdownEnded();

private:
    LTime* time;
    LName* title;
    LName* markLabel;
    WSlider* progress;
    BButton* play;
    WGain* gain;
    WRate* rate;
    BButton* side;
    QBoxLayout* rows;    // the bar's rows, top to bottom
    QBoxLayout* info;    // the time and the names
    QBoxLayout* buttons; // the row of buttons
    BButton* previous;
    BButton* next;
    QWidget* upNext;
    QLabel* upNextLabel;
    QLabel* countLabel;
    QPushButton* cancel;
    QTimer tick;
    int remaining = 0; // seconds of the countdown; 0 when none runs
    BButton* captions;

    bool compact = false;
    int currentMark = -1; // index into the slider's marks of the mark the label shows
    QIcon playIcon{QStringLiteral(":/img/play.svg")};
    QIcon pauseIcon{QStringLiteral(":/img/pause.svg")};
};

// A label's text for a name: a right-to-left mark, then the name elided at the
// right to `width` pixels in the label's font. A left-to-right name that is cut or
// starts with no letter goes in a left-to-right embedding, so that it reads in its
// own order (the ellipsis at its end, a leading figure before it).
QString ElidedLabelText(const QLabel* label, const QString& name, int width = 300);
