/*
 * Switches between a narrow label and a wider label with slider as the pointer enters and leaves.
 * Step moves only the slider; the label's text changes through ShowSpeed, and nothing here
 * connects the two.
 */
#include "player/WRate.h"

#include "controls/WSlider.h"
#include "player/ChromeRules.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

WRate::WRate(int bottomMargin, QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    slider = new WSlider(0, 35, 5, this);
    slider->setObjectName(QStringLiteral("speed"));
    slider->setAccessibleName(tr("Speed"));
    slider->SetValueText(SpeedText);
    slider->hide();
    label = new QLabel(QStringLiteral("1.0x"), this);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(36, 16);
    label->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; font-size: 12px; "
                                        "padding: 2px 3px; font-weight: bold"));
    layout->addWidget(slider);
    layout->addWidget(label, 0, Qt::AlignRight);
}

void WRate::Step(int n, bool relative) {
    // setValue clamps to the slider's range: at 33, a relative step of 5 gives 35.
    slider->setValue(relative ? slider->value() + n : n);
}

void WRate::ShowSpeed(int value) {
    label->setText(SpeedText(value));
}

void WRate::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    setFixedWidth(170);
    slider->show();
}

void WRate::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    slider->hide();
    setFixedWidth(36);
    // Pending events, such as the repaint at the new width, are handled at once, so other handlers
    // may run before this returns.
    QCoreApplication::processEvents();
}
