#pragma once
// The program's one dialog: frameless and application-modal, with an optional
// head line, a body (a message or any widget) and a row of buttons along its
// bottom edge. Pressing a button closes the dialog first, then runs its action.
// The dialog can be dragged by any part of its surface. Main thread only.
//
// Calling order: construct; SetHead / SetBody where needed; one AddButton per
// button in display order; SetMessage last. A dialog opened without blocking
// owns itself and is released by its button. A dialog run blocking (exec) is
// released by its caller; hold it in a QPointer, since the button may release it.
#include <QDialog>
#include <QPoint>
#include <functional>

class QBoxLayout;
class QPushButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class WDialog : public QDialog {
    Q_OBJECT
public:
    explicit WDialog(QWidget* parent = nullptr);

    void SetHead(const QString& text);
    void SetBody(QWidget* widget);
    QPushButton* AddButton(const QString& text, std::function<void()> action = {});
    // Body becomes a message label; with open the dialog is opened window-modal
    // and the call returns at once. The height is fixed to the label's + 40.
    void SetMessage(const QString& html, bool open);

protected:
    bool event(QEvent* e) override;

private:
    QWidget* body;
    QLabel* head;
    QVBoxLayout* box;
    QHBoxLayout* buttons;
    bool dragging = false;
    QPoint dragOrigin;
};
