/*
 * Turns key presses on a focused row into a click action or a focus move. TakeRowKey classifies
 * the key through RowKeyFor, then runs the caller's callback or hands over to MoveRowFocus. No
 * state is kept: the candidate rows are collected from the widget tree on every call.
 */
#include "library/RowKeys.h"

#include "library/WRow.h"
#include "library/WSegment.h"

#include <QKeyEvent>
#include <QScrollArea>

RowKey RowKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is masked out, so keypad Enter and arrows count; Shift+Down gives None.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return RowKey::None;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return RowKey::Press;
    case Qt::Key_Up:
        return RowKey::Previous;
    case Qt::Key_Down:
        return RowKey::Next;
    default:
        return RowKey::None;
    }
}

bool IsKeyRow(const QWidget* widget) {
    return qobject_cast<const WRow*>(widget) || qobject_cast<const WSegHead*>(widget);
}

namespace {

QScrollArea* PageScroll(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) return scroll;
    return nullptr;
}

} // namespace

bool MoveRowFocus(QWidget* row, bool forward) {
    QScrollArea* scroll = PageScroll(row);
    if (!scroll || !scroll->widget()) return false;
    // The page's rows in the order they are shown: children are made in that order.
    QList<QWidget*> rows;
    // The search is recursive, so rows nested inside segments count too; isVisible also drops rows
    // whose ancestor is hidden.
    for (QWidget* w : scroll->widget()->findChildren<QWidget*>())
        if (IsKeyRow(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) rows << w;
    const int at = rows.indexOf(row);
    // Without this check, -1 + 1 would send a forward move to the first row.
    if (at < 0) return false;
    const int next = at + (forward ? 1 : -1);
    // No wrapping: from index 2 of three rows, forward gives 3 and focus stays.
    if (next < 0 || next >= rows.size()) return false;
    rows.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scroll->ensureWidgetVisible(rows.at(next), 0, 0);
    return true;
}

bool FocusFirstRow(QWidget* page) {
    if (!page) return false;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!IsKeyRow(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        w->setFocus(Qt::TabFocusReason);
        if (QScrollArea* scroll = PageScroll(w)) scroll->ensureWidgetVisible(w, 0, 0);
        return true;
    }
    return false;
}

bool TakeRowKey(QWidget* row, const QKeyEvent* key, const std::function<void()>& press) {
    const RowKey action = RowKeyFor(key->key(), key->modifiers());
    if (action == RowKey::None) return false;
    if (action == RowKey::Press) {
        if (!key->isAutoRepeat()) press();
    } else {
        // The result is ignored, so an arrow at either end is still consumed.
        MoveRowFocus(row, action == RowKey::Next);
    }
    return true;
}
