#include "player/WFoot.h"

#include "player/BButton.h"
#include "player/ChromeRules.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

QString ElidedLabelText(const QLabel* label, const QString& name, int width) {
    return QChar(0x200F) + label->fontMetrics().elidedText(name, Qt::ElideRight, width);
}

WFoot::WFoot(QWidget* parent) : QFrame(parent) {
    setFixedHeight(125);
    setStyleSheet(QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                                 "rgba(0, 0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch();

    auto* info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    time = new LTime(this);
    info->addWidget(time, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    title = new QLabel(this);
    title->setTextFormat(Qt::PlainText); // item names are never markup
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    markLabel = new QLabel(this);
    markLabel->setTextFormat(Qt::PlainText);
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

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 42, 14, this);
    gain = new WGain(this);
    rate = new WRate(14, this);
    side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 42, 14, this);
    buttons->addWidget(play);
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
    title->ensurePolished(); // the style sheet's font is the one to elide in
    title->setText(ElidedLabelText(title, item.name));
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
    markLabel->ensurePolished();
    markLabel->setText(ElidedLabelText(markLabel, marks[at].name));
    markLabel->show();
    currentMark = at;
}

void WFoot::SetPlayIcon(bool playing) {
    play->setIcon(playing ? pauseIcon : playIcon);
}
