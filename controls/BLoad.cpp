/*
 * A frame that acts as a button with a spinner. Mouse release, keys and a screen reader's press
 * all end in Click, which emits Clicked unless the busy flag is set. SetBusy changes that flag,
 * the spinner and what screen readers are told; the button stays deaf to clicks until it is called
 * with false.
 */
#include "controls/BLoad.h"

#include "controls/Accessible.h"
#include "controls/WLoad.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A screen reader sees a button named by its label, busy while the spinner turns,
// whose press action is a click.
class BLoadAccessible final : public QAccessibleWidget {
public:
    explicit BLoadAccessible(BLoad* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        // An accessible name set on the widget wins. Otherwise the label is read at each request,
        // so a changed text needs no extra step.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->Label()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = Button()->Busy();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Button()->Click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    BLoad* Button() const { return static_cast<BLoad*>(widget()); }
};

} // namespace

BLoad::BLoad(const QString& text, QWidget* parent)
    : QFrame(parent), spinner(new WLoad(this, 12, 2, 0, QColor("#FFF"))), label(new QLabel(text, this)) {
    InstallAccessible<BLoad, BLoadAccessible>();
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 7);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(spinner);
    layout->addWidget(label);
    layout->addStretch();
}

void BLoad::SetBusy(bool on) {
    busy = on;
    // Progress 0 makes the spinner turn without a percentage.
    if (on)
        spinner->SetProgress(0);
    else
        spinner->Stop();
    if (QAccessible::isActive()) {
        // This marks which state changed, not its new value; a reader gets that from state(), so
        // `busy` must be set before the event goes out.
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void BLoad::Click() {
    if (!busy) emit Clicked();
}

void BLoad::mouseReleaseEvent(QMouseEvent* event) {
    Click();
    event->accept();
}

void BLoad::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // A held key clicks once; its repeats are still accepted so they do not reach the parent.
        if (!event->isAutoRepeat()) Click();
        event->accept();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void BLoad::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(label->palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // drawRect with a 1 px pen reaches one pixel beyond the rectangle's own edge. At width 100 the
    // lines fall on columns 2 and 97, two pixels in from either side.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}
