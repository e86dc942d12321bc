/*
 * Shows keyboard focus as a two-tone ring in a child widget laid over the control. The child
 * watches its owner's events and, on a change of focus, size or visibility, fits itself to the
 * owner and shows or hides. The owner is its parent and deletes it.
 */
#include "controls/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

class FocusFrame final : public QWidget {
public:
    explicit FocusFrame(QWidget* owner) : QWidget(owner), owner(owner) {
        setObjectName(QStringLiteral("focusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == owner) switch (e->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            case QEvent::Show:
                Follow();
                break;
            case QEvent::ChildAdded:
                // Children added later (a row's labels) stay under the frame.
                if (isVisible()) raise();
                break;
            default:
                break;
            }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        // Fills four bars of thickness t inside r. QRect::bottom() is the last row within the
        // rectangle, hence the + 1: at height 30 and t 2 the lower bar covers rows 28 and 29.
        const auto ring = [&p](const QRect& r, int t, const QColor& colour) {
            p.setBrush(colour);
            p.drawRect(QRect(r.left(), r.top(), r.width(), t));
            p.drawRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t));
            p.drawRect(QRect(r.left(), r.top(), t, r.height()));
            p.drawRect(QRect(r.right() - t + 1, r.top(), t, r.height()));
        };
        // The inner ring takes the rest, so the two always add up to the full width: 4 gives 2 and
        // 2, 5 would give 2 and 3.
        const int outer = FocusFrameWidth / 2;
        ring(rect(), outer, FocusFrameOuter());
        ring(rect().adjusted(outer, outer, -outer, -outer), FocusFrameWidth - outer, FocusFrameInner());
    }

private:
    void Follow() {
        setGeometry(owner->rect());
        if (owner->hasFocus()) {
            raise();
            show();
        } else {
            hide();
        }
    }

    QWidget* owner;
};

} // namespace

QColor FocusFrameOuter() {
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor FocusFrameInner() {
    return QColor(0x10, 0x10, 0x10);
}

void AddFocusFrame(QWidget* widget) {
    // Direct children only: a frame belonging to a control inside this widget must not count as
    // its own.
    if (widget && !widget->findChild<QWidget*>(QStringLiteral("focusFrame"), Qt::FindDirectChildrenOnly))
        new FocusFrame(widget);
}
