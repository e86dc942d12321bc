/*
 * Turns mouse releases, tap-and-hold, keys and a screen reader's actions into two calls, Press and
 * Menu, whose effect subclasses supply in Pressed and RunMenu. Both refuse a disabled row and list
 * the row in Running while the handler runs. Handling reads that list to tell whether a widget is,
 * or contains, a row still at work.
 */
#include "library/WRow.h"

#include "controls/FocusFrame.h"
#include "library/RowKeys.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>

namespace {

// The rows whose press or menu runs now, innermost last.
QList<QPointer<WRow>>& Running() {
    // A row may be destroyed inside its own handler. Its QPointer then turns null but the entry
    // stays, so each removeLast still matches its append.
    static QList<QPointer<WRow>> rows;
    return rows;
}

// Lists a row for the time of its press or menu.
class RunningRow {
public:
    explicit RunningRow(WRow* row) { Running().append(row); }
    ~RunningRow() { Running().removeLast(); }
    RunningRow(const RunningRow&) = delete;
    RunningRow& operator=(const RunningRow&) = delete;
};

class WRowAccessible final : public QAccessibleWidget {
public:
    explicit WRowAccessible(WRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return Row()->VisibleName();
        if (kind == QAccessible::Description) return Row()->AccessibleDescription();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Rows that can't be selected leave both flags unset, so a screen reader doesn't announce
        // them as "not selected".
        if (Row()->Selectable()) {
            s.selectable = true;
            s.selected = Row()->Current();
        }
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        if (Row()->HasMenu()) names << showMenuAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Row()->Press();
        else if (action == showMenuAction())
            Row()->Menu(Row()->mapToGlobal(Row()->rect().center()));
        else
            QAccessibleWidget::doAction(action);
    }

private:
    WRow* Row() const { return static_cast<WRow*>(widget()); }
};

// Qt asks the factories for each class name up the object's inheritance chain, so matching "WRow"
// also serves subclasses such as WCourse. A null result passes the question on.
QAccessibleInterface* RowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("WRow") && object && object->isWidgetType())
        return new WRowAccessible(static_cast<WRow*>(object));
    return nullptr;
}

} // namespace

WRow::WRow(const QString& name, const QString& description, bool menu, QWidget* parent)
    : WSearch(name, description, parent), menu(menu) {
    // The static initializer installs the factory once, with the first row built.
    static const bool accessible = (QAccessible::installFactory(RowAccessible), true);
    Q_UNUSED(accessible)
    if (menu) grabGesture(Qt::TapAndHoldGesture);
    // Tab reaches the row; a click does not take the keyboard from where it was
    // (Space after clicking a lesson still pauses it).
    setFocusPolicy(Qt::TabFocus);
    AddFocusFrame(this);
}

void WRow::Press() {
    if (!isEnabled()) return;
    const RunningRow running(this);
    // The row may be gone when this returns; the guard's destructor touches only the shared list,
    // not the row.
    Pressed();
}

void WRow::Menu(const QPoint& globalPos) {
    if (!menu || !isEnabled()) return;
    const RunningRow running(this);
    RunMenu(globalPos);
}

// While a course's menu is open, this is true for that row and for the pane around it, but false
// for a neighbouring row. Destroyed rows are skipped.
bool WRow::Handling(const QWidget* within) {
    if (!within) return false;
    for (const QPointer<WRow>& row : Running())
        if (row && (row == within || within->isAncestorOf(row))) return true;
    return false;
}

void WRow::RunMenu(const QPoint& globalPos) {
    Q_UNUSED(globalPos)
}

bool WRow::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        if (!isEnabled()) return false;
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton) {
            Press();
            return true;
        }
        if (menu && mouse->button() == Qt::RightButton) {
            Menu(mapToGlobal(mouse->localPos().toPoint()));
            return true;
        }
        return false; // left to the page under the row
    }
    case QEvent::Gesture: {
        if (!isEnabled()) return false;
        auto* gestures = static_cast<QGestureEvent*>(e);
        // The gesture is accepted before Menu, which may run a nested event loop and outlast the
        // row. Only the started state opens the menu; the later states of the same hold would open
        // it again.
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture))) {
            gestures->accept(hold);
            if (hold->state() == Qt::GestureStarted) Menu(hold->position().toPoint());
        }
        return true;
    }
    case QEvent::KeyPress:
        // A key that TakeRowKey turns down continues to the base class.
        return TakeRowKey(this, static_cast<QKeyEvent*>(e), [this] { Press(); }) || WSearch::event(e);
    default:
        return WSearch::event(e);
    }
}
