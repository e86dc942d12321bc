#include "player/WFoot.h"

#include "app/Config.h"

#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "player/ChromeRules.h"
#include "player/LName.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QString ElidedLabelText(const QLabel* label, const QString& name, int width) {
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideRight, width);
    // The right-to-left mark puts the name at the label's right edge. A left-to-right
    // name read in that direction loses its order where it is cut (the ellipsis
    // would stand before it) or where it starts with a figure ("3. Reading" would
    // read "Reading .3"): such a name is embedded left to right.
    const bool whole = shown == name;
    if (name.isEmpty() || name.isRightToLeft() || (whole && name.at(0).direction() == QChar::DirL))
        return QChar(0x200F) + shown;
    // The left-to-right mark at its end holds a closing ellipsis or stop inside it.
    return QString(QChar(0x200F)) + QChar(0x202A) + shown + QChar(0x200E) + QChar(0x202C);
}

namespace {

// The bar's shade: rising from the picture to its buttons; the compact bar is too
// short to rise from nothing, so that the time and the title stay readable on a white
// picture it starts from a floor.
QString FootStyle(bool compact) {
    return QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                          "rgba(0, 0, 0, %1), stop: 1 rgba(0, 0, 0, %2));}")
        .arg(compact ? QStringLiteral("0.55") : QStringLiteral("0"))
        .arg(compact ? QStringLiteral("0.85") : QStringLiteral("0.8"));
}

} // namespace

WFoot::WFoot(QWidget* parent) : QFrame(parent) {
    setFixedHeight(125);
    setStyleSheet(FootStyle(false));
    auto* layout = new QVBoxLayout(this);
    rows = layout;
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch();

    // What comes next, at the end of an item.
    upNext = new QWidget(this);
    upNext->setObjectName(QStringLiteral("upnext"));
    // A sentence in the learner's language, read in its direction ("Next: ...",
    // the seconds, Cancel), though the bar's controls stay left to right.
    upNext->setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    auto* row = new QHBoxLayout(upNext);
    row->setContentsMargins(10, 0, 10, 4);
    row->setSpacing(8);
    upNextLabel = new QLabel(upNext);
    upNextLabel->setTextFormat(Qt::PlainText);
    upNextLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold"));
    countLabel = new QLabel(upNext);
    countLabel->setTextFormat(Qt::PlainText);
    countLabel->setStyleSheet(QStringLiteral("font-size: 14px"));
    cancel = new QPushButton(tr("Cancel"), upNext);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFocusPolicy(Qt::TabFocus);
    row->addWidget(upNextLabel);
    row->addWidget(countLabel);
    row->addWidget(cancel);
    row->addStretch();
    upNext->hide();
    layout->addWidget(upNext);
    tick.setInterval(1000);
    connect(&tick, &QTimer::timeout, this, [this] {
        if (--remaining > 0) {
            countLabel->setText(tr("%1 s").arg(remaining));
            return;
        }
        StopCountdown();
        emit CountdownEnded();
    });
    connect(cancel, &QPushButton::clicked, this, &WFoot::StopCountdown);

    info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    time = new LTime(this);
    info->addWidget(time, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    title = new LName(300, this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    markLabel = new LName(300, this);
    markLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold"));
    markLabel->hide();
    names->addWidget(title);
    names->addWidget(markLabel);
    info->addLayout(names);
    layout->addLayout(info);

    progress = new WSlider(0, 0, 0, this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setAccessibleName(tr("Position"));
    progress->SetValueText([this](int second) { return SliderTimeText(second, progress->maximum()); });
    progress->setTracking(false);
    layout->addWidget(progress);

    buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    previous = new BButton(QStringLiteral("prev"), tr("Previous"), 18, 36, 42, 14, this);
    play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 42, 14, this);
    next = new BButton(QStringLiteral("next"), tr("Next"), 18, 36, 42, 14, this);
    previous->setEnabled(false);
    next->setEnabled(false);
    gain = new WGain(this);
    rate = new WRate(14, this);
    side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 42, 14, this);
    buttons->addWidget(previous);
    buttons->addWidget(play);
    buttons->addWidget(next);
    buttons->addWidget(gain);
    buttons->addStretch();
    captions = new BButton(QStringLiteral("cc"), tr("Captions"), 22, 42, 42, 14, this);
    captions->setObjectName(QStringLiteral("captionsButton"));
    captions->setCheckable(true);
    captions->hide();
    buttons->addWidget(captions);
    buttons->addWidget(rate);
    buttons->addSpacing(5);
    buttons->addWidget(side);
    layout->addLayout(buttons);
}

bool WFoot::Dragging() const {
    return progress->isSliderDown();
}

void WFoot::SetMedia(const MediaItem& item) {
    {
        const QSignalBlocker block(progress);
        progress->setMaximum(item.duration);
        progress->setValue(0);
        progress->SetBuffered(0);
        progress->SetMarks(item.marks);
    }
    title->SetName(item.name);
    markLabel->hide();
    currentMark = -1;
    time->SetDuration(item.duration);
}

void WFoot::SetPosition(int second) {
    if (!Dragging()) {
        const QSignalBlocker block(progress);
        progress->setValue(second);
    }
    time->SetPosition(second);
    const QVector<Mark>& marks = progress->Marks();
    const int at = MarkIndexAt(marks, second);
    if (at < 0) {
        markLabel->hide();
        currentMark = -1;
        return;
    }
    if (at == currentMark) return;
    markLabel->SetName(marks[at].name);
    markLabel->setVisible(!compact);
    currentMark = at;
}

void WFoot::SetSteps(bool before, bool after) {
    previous->setEnabled(before);
    next->setEnabled(after);
}

void WFoot::StartCountdown(const QString& name, int seconds) {
    if (seconds <= 0) return StopCountdown();
    remaining = seconds;
    upNextLabel->setText(tr("Next: %1").arg(name));
    upNextLabel->setAccessibleName(upNextLabel->text());
    countLabel->setText(tr("%1 s").arg(remaining));
    upNext->show();
    tick.start();
}

void WFoot::StopCountdown() {
    tick.stop();
    remaining = 0;
    upNext->hide();
}

void WFoot::SetPlayIcon(bool playing) {
    play->setIcon(playing ? pauseIcon : playIcon);
}

void WFoot::SetCompact(bool isCompact, int height) {
    setFixedHeight(height);
    if (isCompact == compact) return;
    compact = isCompact;
    info->setContentsMargins(10, 0, 10, compact ? 0 : 5);
    setStyleSheet(FootStyle(compact));
    // The seek bar is the row under the names, or the stretching middle of the buttons.
    if (compact) {
        rows->removeWidget(progress);
        buttons->insertWidget(buttons->indexOf(gain) + 1, progress, 1);
    } else {
        buttons->removeWidget(progress);
        rows->insertWidget(rows->count() - 1, progress);
    }
    markLabel->setVisible(!compact && currentMark >= 0);
}
