/*
 * A spinner with an optional percentage, also presented to screen readers as a progress bar.
 * SetProgress shows it and starts an endless animation, whose steps store a phase from 0 to 2 and
 * ask for a repaint; paintEvent turns phase and running time into an arc. A progress of 1 or more,
 * or Stop, ends and hides it.
 */
#include "controls/WLoad.h"

#include "controls/Accessible.h"
#include "controls/WSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

// Angles are in sixteenths of a degree, negative for clockwise. Leaving `run` aside, the start
// goes from 0 through 225 to 720 degrees while the length grows from 45 to 315 and shrinks back to
// 45. 720 is two full turns, so phase 2 looks like phase 0 and the loop has no jump.
SpinnerArc SpinnerArcAt(double phase, qint64 elapsedMs) {
    const double b = phase;
    // The start keeps running at half a sixteenth of a degree per millisecond; it is
    // taken modulo a full turn so that a spinner left running for weeks stays exact.
    const int run = int((elapsedMs / 2) % (360 * 16));
    SpinnerArc arc;
    arc.start = -run - int(16 * (b <= 1 ? 225 * b : 225 + 495 * (b - 1)));
    arc.span = int(-16 * (b <= 1 ? 45 + 270 * b : 315 - 270 * (b - 1)));
    return arc;
}

QString SpinnerPercent(double progress) {
    return QStringLiteral("%1%").arg(RoundHalfUp(progress * 100));
}

namespace {

// A spinner is a progress bar to a screen reader: its value is the percentage.
class WLoadAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WLoadAccessible(WLoad* spinner) : QAccessibleWidget(spinner, QAccessible::ProgressBar) {}

    // The cast picks the value base of this object; a plain `this` passed as void* would point at
    // the wrong base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Spinner()->Text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = Spinner()->Spinning();
        return state;
    }
    QVariant currentValue() const override { return RoundHalfUp(Spinner()->Progress() * 100); }
    // Readers may not change the progress.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    WLoad* Spinner() const { return static_cast<WLoad*>(widget()); }
};

} // namespace

WLoad::WLoad(QWidget* parent, int radius, int penWidth, int fontPixels, const QColor& arcColour,
             const QColor& background)
    : QWidget(parent), radius(radius), penWidth(penWidth), fontPixels(fontPixels), arcColour(arcColour),
      background(background), animation(new QVariantAnimation(this)) {
    InstallAccessible<WLoad, WLoadAccessible>();
    // `radius` is used as the arc's full width. With 12 and a pen of 2 the widget is 16 px wide
    // and the stroke covers 14, leaving a pixel on each side.
    setFixedSize(radius + penWidth + 2, radius + penWidth + 2);
    animation->setStartValue(0.0);
    animation->setEndValue(2.0);
    animation->setDuration(2000);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase = value.toDouble();
        update(updateRect);
    });
    hide();
}

void WLoad::SetProgress(double value) {
    progress = value;
    if (value >= 1) {
        Stop();
        return;
    }
    // Started only from rest, so frequent progress reports do not throw the arc back to its
    // beginning.
    if (animation->state() == QAbstractAnimation::Stopped) animation->start();
    const int side = radius + penWidth + 1;
    updateRect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
    show();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, RoundHalfUp(progress * 100));
        QAccessible::updateAccessibility(&event);
    }
}

// Leaves `progress` as it was, so Text still returns the last percentage.
void WLoad::Stop() {
    animation->stop();
    hide();
}

bool WLoad::Spinning() const {
    return animation->state() == QAbstractAnimation::Running;
}

QString WLoad::Text() const {
    return progress > 0 ? SpinnerPercent(progress) : QString();
}

void WLoad::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a valid background colour the parent shows through.
    if (background.isValid()) painter.fillRect(event->rect(), background);
    painter.setPen(QPen(arcColour, penWidth, Qt::SolidLine));
    const SpinnerArc arc = SpinnerArcAt(phase, animation->currentTime());
    painter.drawArc(QRect((width() - radius) / 2, (height() - radius) / 2, radius, radius), arc.start,
                    arc.span);
    if (progress > 0) {
        painter.setPen(QPen(QColor("#FFF"), penWidth, Qt::SolidLine));
        QFont font = painter.font();
        if (fontPixels > 0) font.setPixelSize(fontPixels);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width() - 1, height() - 1), Qt::AlignCenter, SpinnerPercent(progress));
    }
}
