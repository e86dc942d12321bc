#pragma once
// A clickable row of a side-panel page, in the courses list and in the course
// contents alike. A left click presses the row; a row with a context menu opens it
// on a right click or a tap-and-hold. A screen reader sees the row as a list item
// named by its visible text and described by its description, with a press action
// that does what the click does and, on a row with a menu, an action that opens the
// menu; a row that can be the current one is heard as selected while it is. A
// disabled row does nothing. Tab reaches the row and a frame shows it has the
// keyboard; Return, Enter and Space press it, Up and Down go to the next row
// (RowKeys). GUI thread only.
#include "library/WSearch.h"

class QPoint;

class WRow : public WSearch {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WRow)
public:
    // menu: the row has a context menu (RunMenu).
    WRow(const QString& name, const QString& description, bool menu, QWidget* parent = nullptr);

    // What a click does (Pressed); nothing while the row is disabled.
    void Press();
    // Runs the context menu at a global position, modally; nothing while the row is
    // disabled or when it has no menu.
    void Menu(const QPoint& globalPos);
    bool HasMenu() const { return menu; }
    // Whether the press or the menu of a row inside `within` (or of `within`
    // itself) is running now, also from a nested event loop it started: such a
    // row must not be deleted before control returns to it.
    static bool Handling(const QWidget* within);

    // What a screen reader reads: the name as shown, without its direction mark, and
    // the description as plain text.
    virtual QString VisibleName() const = 0;
    virtual QString VisibleDescription() const = 0;
    // What a screen reader reads as the description: the visible one, unless the
    // row adds its state to it.
    virtual QString AccessibleDescription() const { return VisibleDescription(); }
    // Rows that can be the current one say so, and whether they are.
    virtual bool Selectable() const { return false; }
    virtual bool Current() const { return false; }

protected:
    virtual void Pressed() = 0;
    virtual void RunMenu(const QPoint& globalPos);
    bool event(QEvent* e) override;

private:
    bool menu;
};
