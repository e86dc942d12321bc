#pragma once
// The control bar under the picture: the time, the item's title and the mark the
// position lies in; the progress slider; the play button, the volume and speed
// controls and the side-panel button. The main window connects to the buttons
// and sliders and moves the position as playback advances.
#include "engine/playback/MediaItem.h"

#include <QFrame>
#include <QIcon>

class BButton;
class LTime;
class QLabel;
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

    BButton* PlayButton() const { return play; }
    BButton* SideButton() const { return side; }
    // Captions on and off; shown only while the item has captions.
    BButton* CaptionsButton() const { return captions; }
    WSlider* Progress() const { return progress; }
    WGain* Gain() const { return gain; }
    WRate* Rate() const { return rate; }
    LTime* Time() const { return time; }
    QLabel* TitleLabel() const { return title; }
    QLabel* MarkLabel() const { return markLabel; }
    // Whether the user holds the progress slider's handle.
    bool Dragging() const;

private:
    LTime* time;
    QLabel* title;
    QLabel* markLabel;
    WSlider* progress;
    BButton* play;
    WGain* gain;
    WRate* rate;
    BButton* side;
    BButton* captions;

    int currentMark = -1; // index into the slider's marks of the mark the label shows
    QIcon playIcon{QStringLiteral(":/img/play.svg")};
    QIcon pauseIcon{QStringLiteral(":/img/pause.svg")};
};

// A label's text for a name: a right-to-left mark, then the name elided at the
// right to `width` pixels in the label's font.
QString ElidedLabelText(const QLabel* label, const QString& name, int width = 300);
