#pragma once
// The base of every side-panel page: a coloured header (back button, title and the
// page's own buttons) over a kinetically scrolled content area. Built hidden; the
// pages set the title, append buttons to the header row and replace the content
// widget wholesale when they rebuild their rows. GUI thread only.
#include <QWidget>

class BButton;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class WPane : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WPane)
public:
    explicit WPane(QWidget* parent = nullptr);

    BButton* BackButton() const { return back; }
    QLabel* Title() const { return title; }
    QWidget* HeaderRow() const { return headerRow; }
    QScrollArea* ScrollArea() const { return scroll; }
    QWidget* Content() const { return content; }

protected:
    // Schedules the current content widget for deletion and puts `fresh` (a new
    // empty widget when none is given) in the scroll area; contentLayout is cleared
    // for the page to set.
    QWidget* ReplaceContent(QWidget* fresh = nullptr);

    QVBoxLayout* mainLayout;
    QFrame* header;
    QVBoxLayout* headerLayout;
    QWidget* headerRow;
    QHBoxLayout* headerRowLayout;
    BButton* back;
    QLabel* title;
    QScrollArea* scroll;
    QWidget* content;
    QBoxLayout* contentLayout = nullptr;
};
