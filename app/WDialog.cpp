/*
 * Builds a frameless dialog from a column of head, body and button row, and moves it with the
 * mouse events that reach it. The constructor fills the body's place with an empty widget, so that
 * SetBody has something to swap out; SetMessage goes through SetBody with a label and then fixes
 * the height. A button's click queues the deletion, closes the dialog and runs the action, in that
 * order.
 */
#include "app/WDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Replaces `from` by `to` in the layout or in one of its nested layouts.
bool ReplaceInLayout(QLayout* layout, QWidget* from, QWidget* to) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == from) {
            auto* boxLayout = qobject_cast<QBoxLayout*>(layout);
            if (boxLayout) {
                // takeAt hands the layout item to the caller, so it is deleted here; the widget it
                // held lives on. Inserting at the same index keeps the order of the column.
                delete layout->takeAt(i);
                boxLayout->insertWidget(i, to);
                return true;
            }
            // Other layouts have no insertWidget; replaceWidget returns the old item, now ours to
            // delete, or null when nothing was replaced.
            QLayoutItem* old = layout->replaceWidget(from, to, Qt::FindDirectChildrenOnly);
            delete old;
            return old != nullptr;
        }
        if (item->layout() && ReplaceInLayout(item->layout(), from, to)) return true;
    }
    return false;
}
} // namespace

WDialog::WDialog(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::ApplicationModal);
    // The hint is added to the existing flags, so the window keeps its dialog type.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(330, 100);

    box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    head = new QLabel(this);
    head->setObjectName(QStringLiteral("head"));
    head->hide();
    box->addWidget(head);

    body = new QWidget(this);
    box->addWidget(body);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("btns"));
    buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    box->addWidget(frame);

    if (parent) {
        // Centred over the top-level window, not over a nested parent such as a list row.
        const QWidget* top = parent->window();
        const QPoint centre = top->mapToGlobal(QPoint(top->width() / 2, top->height() / 2));
        const QSize own = size();
        move(centre.x() - own.width() / 2, centre.y() - own.height() / 2);
    }
}

void WDialog::SetHead(const QString& text) {
    head->setText(text);
    head->show();
}

void WDialog::SetBody(QWidget* widget) {
    // Without this the current body would be swapped with itself and hidden.
    if (widget == body) return;
    // setParent hides the widget, hence the show() once it is in the layout.
    if (widget->parentWidget() != this) widget->setParent(this);
    if (ReplaceInLayout(box, body, widget)) {
        body->hide(); // stays a child of the dialog, out of the layout
        body = widget;
        widget->show();
    }
}

QPushButton* WDialog::AddButton(const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(text, this);
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // Copy first: the dialog (and with it this lambda) may be released while the action runs.
        const std::function<void()> run = action;
        // Only queues the deletion, so close() still works on a live dialog.
        deleteLater();
        close();
        // A button added without an action just closes the dialog.
        if (run) run();
    });
    return button;
}

void WDialog::SetMessage(const QString& html, bool open) {
    auto* label = new QLabel(QStringLiteral("<div>") + html + QStringLiteral("</div>"), this);
    label->setTextFormat(Qt::RichText);
    // The message takes no mouse input, so a press on it reaches the dialog and drags it.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    SetBody(label);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->setStyleSheet(QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    // Opening comes before the height is read, because showing the dialog lays out the label. The
    // qualified name is needed: the parameter `open` hides the method.
    if (open) QDialog::open();
    // A label laid out at 80 gives a dialog of 120.
    setFixedHeight(label->height() + 40);
}

bool WDialog::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press of another button also ends a drag in progress.
        dragging = m->button() == Qt::LeftButton;
        if (dragging) dragOrigin = m->globalPos();
        break;
    }
    case QEvent::MouseButtonRelease:
        dragging = false;
        break;
    case QEvent::MouseMove:
        if (dragging) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Global positions are used because local ones shift as the window moves. The origin
            // follows the cursor, so each move adds only the last step: from (100, 100) to (110,
            // 105) shifts the dialog by (10, 5).
            move(pos() + (m->globalPos() - dragOrigin));
            dragOrigin = m->globalPos();
        }
        break;
    default:
        break;
    }
    return QDialog::event(e);
}
