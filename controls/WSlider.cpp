/*
 * Turns a slider's range, value, buffered fraction and marks into pixel columns, and uses them for
 * painting, presses, drags and tooltips. The free functions hold the arithmetic and touch no
 * widget; WSlider passes them its width and state, refuses or shortens pointer input beyond the
 * buffered end, and leaves the rest to QSlider. WSliderAccessible applies the buffered limit to
 * values set by a screen reader.
 */
#include "controls/WSlider.h"

#include "app/Branding.h"
#include "controls/Accessible.h"
#include "controls/SClickable.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

// Halves go upward on both sides of zero: 2.5 gives 3, -2.5 gives -2. Results outside int
// saturate, and the comparisons are negated so that NaN returns the minimum instead of reaching an
// undefined cast.
int RoundHalfUp(double x) {
    const double r = std::floor(x + 0.5);
    if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

bool operator==(const SliderBand& a, const SliderBand& b) {
    return a.first == b.first && a.last == b.last && a.kind == b.kind;
}

// Width 100, maximum 50, value 20, fraction 0.6 and a mark at 10 give 2 columns per unit. The
// track then fills 0 to 18 and 21 to 99, buffered 0 to 18 and 21 to 59, played 0 to 18 and 21 to
// 39. Marks must ascend, because m carries the end of the last gap forward.
QVector<SliderBand> SliderBands(int width, int maximum, int value, double bufferedFraction,
                                const QVector<Mark>& marks) {
    QVector<SliderBand> bands;
    if (width <= 0) return bands;
    const double k = double(width) / (maximum >= 2 ? maximum : 1);
    const qint64 bufferedX = RoundHalfUp(width * bufferedFraction);
    const qint64 playedX = RoundHalfUp(value * k);
    // Columns are kept in 64 bits: a mark far beyond the maximum lands far right.
    auto fill = [&](qint64 first, qint64 last, SliderBand::Kind kind) {
        // Clipping can leave nothing, as for a mark at 0, whose first stretch has count -1; such
        // runs are dropped.
        first = std::max<qint64>(first, 0);
        last = std::min<qint64>(last, width - 1);
        if (last >= first) bands.append({int(first), int(last), kind});
    };
    // The stretch of `count` columns from m: track, then buffered and played over it.
    auto stretch = [&](qint64 m, qint64 count) {
        fill(m, m + count - 1, SliderBand::Track);
        const qint64 buffered = std::min(count, bufferedX - m);
        if (buffered > 0) fill(m, m + buffered - 1, SliderBand::Buffered);
        const qint64 played = std::min(count, playedX - m);
        if (played > 0) fill(m, m + played - 1, SliderBand::Played);
    };
    qint64 m = 0;
    for (const Mark& mark : marks) {
        const qint64 a = RoundHalfUp(mark.start * k);
        stretch(m, a - m - 1); // columns a - 1 and a stay empty: the mark's gap
        m = a + 1;
    }
    stretch(m, width - m);
    return bands;
}

int SliderMarkAt(int x, int width, int maximum, const QVector<Mark>& marks) {
    // A slider without a range yet (maximum 0) places the marks as over one second.
    const qint64 divisor = maximum > 0 ? maximum : 1;
    int found = -1;
    for (int i = 0; i < marks.size(); ++i) {
        // Widened before multiplying so the product cannot overflow int. With width 102 and
        // maximum 50, a mark at 10 sits at column 20 and one at 50 at column 100, still inside the
        // widget.
        const qint64 column = qint64(width - 2) * marks[i].start / divisor;
        // Stopping here relies on the marks being sorted by start.
        if (column > x) break;
        found = i;
    }
    return found;
}

// With width 200 and fraction 0.5, a press at 99.4 rounds to 99 and is taken; one at 99.5 rounds
// to 100 and is not.
bool SliderTakesPress(double x, int width, double bufferedFraction) {
    return width * bufferedFraction > RoundHalfUp(x);
}

// With width 200 and fraction 0.5, 120 becomes 100, while 100.4 rounds to 100 and comes back
// unchanged, which tells mouseMoveEvent that nothing was held back.
double SliderDragX(double x, int width, double bufferedFraction) {
    const double limit = width * bufferedFraction;
    return RoundHalfUp(x) > limit ? limit : x;
}

namespace {

// What a screen reader sees of a slider: its role, its name and its value, which
// it may also set (never beyond the buffered end, as with the pointer).
class WSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WSliderAccessible(WSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the pointer turns into void*, since the second base need not
        // share the object's address.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Slider()->ValueText();
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        WSlider* slider = Slider();
        // Rounded down to stay within the buffered part: maximum 100 and fraction 0.555 allow 55.
        // The inner max below keeps this cap from falling under the slider's minimum.
        const int limit = int(std::floor(slider->maximum() * slider->Buffered()));
        slider->setValue(std::min(value.toInt(), std::max(limit, slider->minimum())));
    }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    WSlider* Slider() const { return static_cast<WSlider*>(widget()); }
};

} // namespace

WSlider::WSlider(int minimum, int maximum, int value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), playedColour(Branding.c1), clickStyle(new SClickable) {
    InstallAccessible<WSlider, WSliderAccessible>();
    // The range comes first because setValue clamps to the range in force, which would otherwise
    // still be QSlider's default of 0 to 99.
    setRange(minimum, maximum);
    setValue(value);
    setFocusPolicy(Qt::NoFocus);
    // The bands, the buffered limit and the marks all count columns from the left,
    // so the handle must too, whatever the language's direction.
    setLayoutDirection(Qt::LeftToRight);
    // setStyle takes no ownership, so this parent is what deletes the style.
    clickStyle->setParent(this);
    setStyle(clickStyle);
}

WSlider::~WSlider() = default;

// Only the fraction is kept, so a later change of the maximum does not alter it until the next
// call. Without any call it stays at 1.0 and the full width can be clicked.
void WSlider::SetBuffered(int limit) {
    bufferedFraction = maximum() == 0 ? 0.0 : double(limit) / maximum();
    update();
}

void WSlider::SetMarks(const QVector<Mark>& list) {
    marks = list;
    update();
}

void WSlider::SetValueText(std::function<QString(int)> text) {
    valueText = std::move(text);
}

QString WSlider::ValueText() const {
    return valueText ? valueText(value()) : QString::number(value());
}

void WSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centres the two-pixel band: a height of 20 fills rows 9 and 10.
    const int y = height() / 2 - 1;
    for (const SliderBand& band : SliderBands(width(), maximum(), value(), bufferedFraction, marks)) {
        const QColor& colour = band.kind == SliderBand::Track      ? trackColour
                               : band.kind == SliderBand::Buffered ? bufferedColour
                                                                   : playedColour;
        painter.fillRect(band.first, y, band.last - band.first + 1, 2, colour);
    }
    // The style draws the handle alone over the bands, never its groove.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderHandle;
    if (isSliderDown()) {
        option.activeSubControls = QStyle::SC_SliderHandle;
        option.state |= QStyle::State_Sunken;
    } else {
        option.activeSubControls = hoverControl;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

// A refused press never reaches QSlider, so no drag starts from it; accepting it keeps it from
// passing on to the parent widget.
void WSlider::mousePressEvent(QMouseEvent* event) {
    if (!SliderTakesPress(event->localPos().x(), width(), bufferedFraction)) {
        event->accept(); // beyond the buffered part nothing can be played yet
        return;
    }
    QSlider::mousePressEvent(event);
}

void WSlider::mouseMoveEvent(QMouseEvent* event) {
    const double x = SliderDragX(event->localPos().x(), width(), bufferedFraction);
    if (x == event->localPos().x()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    QMouseEvent held(event->type(), QPointF(x, 0), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers(), event->source());
    QSlider::mouseMoveEvent(&held);
    // Qt looks at the original event to decide on propagation, so the outcome is copied back.
    event->setAccepted(held.isAccepted());
}

bool WSlider::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        if (marks.isEmpty()) break;
        const auto* help = static_cast<QHelpEvent*>(event);
        // Left of every mark no name follows, and this blank tip is what remains.
        QToolTip::showText(help->globalPos(), QStringLiteral(" "), this);
        const int index = SliderMarkAt(help->pos().x(), width(), maximum(), marks);
        if (index >= 0) {
            // A mark's name is course data: shown as it is, never as markup.
            const QString& name = marks[index].name;
            QToolTip::showText(
                help->globalPos(),
                Qt::mightBeRichText(name) ? Qt::convertFromPlainText(name, Qt::WhiteSpaceNoWrap) : name,
                this);
        }
        return true;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        QStyle::SubControl control = QStyle::SC_None;
        if (event->type() != QEvent::HoverLeave) {
            const QPoint pos = static_cast<QHoverEvent*>(event)->pos();
            QStyleOptionSlider option;
            initStyleOption(&option);
            // The handle is tested before the groove because it lies over it and a point can be in
            // both.
            if (style()
                    ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
                    .contains(pos))
                control = QStyle::SC_SliderHandle;
            else if (style()
                         ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this)
                         .contains(pos))
                control = QStyle::SC_SliderGroove;
        }
        // HoverMove comes with each pointer movement; repainting only when the part changes avoids
        // needless work.
        if (control != hoverControl) {
            hoverControl = control;
            update();
        }
        break;
    }
    default:
        break;
    }
    return QSlider::event(event);
}
