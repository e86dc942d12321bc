/*
 * Keeps the volume in the slider and lets the rest follow it: each value change redraws the mute
 * icon from the SVG read at construction. The control is 42 pixels wide when folded, 170 with the
 * slider and 214 with the level as well. Pointer and level timer both open and fold it, so each
 * checks the other before closing.
 */
#include "player/WGain.h"

#include "controls/BButton.h"
#include "controls/SVGIconEngine.h"
#include "controls/WSlider.h"
#include "player/ChromeRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int OpenWidth = 170;
constexpr int LevelWidth = 44;
} // namespace

WGain::WGain(QWidget* parent) : QWidget(parent) {
    setFixedSize(42, 42);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mute = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 42, 14, this);
    slider = new WSlider(0, 100, 50, this);
    slider->setObjectName(QStringLiteral("volume"));
    slider->setAccessibleName(tr("Volume"));
    slider->SetValueText([](int volume) { return QStringLiteral("%1%").arg(volume); });
    slider->setFixedHeight(28);
    slider->hide();
    layout->addWidget(mute);
    layout->addWidget(slider, 0, Qt::AlignTop);
    level = new QLabel(this);
    level->setObjectName(QStringLiteral("level"));
    level->setFixedWidth(LevelWidth);
    level->setAlignment(Qt::AlignCenter);
    level->hide();
    layout->addWidget(level, 0, Qt::AlignTop);
    levelTimer = new QTimer(this);
    levelTimer->setSingleShot(true);
    levelTimer->setInterval(LevelShownMs);
    connect(levelTimer, &QTimer::timeout, this, &WGain::Fold);
    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    connect(slider, &QSlider::valueChanged, this, &WGain::ShowVolume);
    connect(mute, &QPushButton::clicked, this, &WGain::Mute);
}

void WGain::Step(int n, bool relative) {
    slider->setValue(relative ? slider->value() + n : n);
}

void WGain::ShowLevel() {
    level->setText(QStringLiteral("%1%").arg(slider->value()));
    // While the level is already open, a further call only changes the figures and restarts the
    // timer, so it stays for the full time after the last call.
    if (level->isHidden()) {
        setFixedWidth(OpenWidth + LevelWidth);
        slider->show();
        level->show();
    }
    levelTimer->start();
}

void WGain::Fold() {
    level->hide();
    // Under the pointer only the level goes; leaveEvent folds the slider later.
    if (underMouse()) {
        setFixedWidth(OpenWidth);
        return;
    }
    slider->hide();
    setFixedWidth(42);
}

void WGain::ShowVolume(int volume) {
    // The QIcon takes ownership of the engine, so nothing is deleted here.
    mute->setIcon(QIcon(new SVGIconEngine(VolumeDocument(svg, volume))));
}

// The earlier level is not kept: 30 goes to 0, and the next click gives 50.
void WGain::Mute() {
    slider->setValue(slider->value() <= 0 ? 50 : 0);
}

void WGain::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // While the level shows, the control is already wider than this and must not shrink under the
    // pointer.
    if (level->isHidden()) setFixedWidth(OpenWidth);
    slider->show();
}

void WGain::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (level->isVisible()) return; // folds when the level has been shown
    slider->hide();
    setFixedWidth(42);
    // Handles pending events, the new layout among them, before returning; other handlers may
    // therefore run inside this call.
    QCoreApplication::processEvents();
}
