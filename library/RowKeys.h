#pragma once
// The keys of a side-panel row that has the keyboard (a course, a lesson, a segment
// header): Return, Enter and Space do what a click does; Up and Down move to the
// row above or below on the same page, stopping at the first and the last. Other
// keys go on to the window (seeking, volume, speed). GUI thread only.
#include <Qt>

#include <functional>

class QKeyEvent;
class QWidget;

enum class RowKey { None, Press, Previous, Next };

// The rule: what a key with its modifiers does on a focused row.
RowKey RowKeyFor(int key, Qt::KeyboardModifiers modifiers);

// Whether the widget is a row the keyboard can rest on.
bool IsKeyRow(const QWidget* widget);

// Gives the keyboard to the visible row before (forward false) or after `row` on
// its page and scrolls it into view; true when there was one.
bool MoveRowFocus(QWidget* row, bool forward);

// Gives the keyboard to the first visible row inside `page` (a side-panel page) and
// scrolls it into view; false when the page shows no row.
bool FocusFirstRow(QWidget* page);

// A key press on a focused row: Press runs `press` (not on a held key's repeats),
// Up and Down move the keyboard (MoveRowFocus). True when the key was the row's.
bool TakeRowKey(QWidget* row, const QKeyEvent* key, const std::function<void()>& press);
