/*
 * Sets up a flat icon button of fixed size and makes Return and Enter press it. The constructor
 * and later language changes both go through SetTip, which keeps tooltip and accessible name in
 * step.
 */
#include "controls/BButton.h"

#include "controls/FocusFrame.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>

QString BButtonStyle(int bottomPadding) {
    if (bottomPadding == 0) return QString();
    return QStringLiteral("QPushButton {padding-bottom: %1}").arg(bottomPadding);
}

BButton::BButton(const QString& name, const QString& tooltip, int iconSize, int width, int height,
                 int bottomPadding, QWidget* parent)
    : QPushButton(parent) {
    SetTip(tooltip);
    setFixedSize(width, height == 0 ? width : height);
    setIcon(QIcon(QStringLiteral(":/img/%1.svg").arg(name)));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setFocusPolicy(Qt::TabFocus);
    AddFocusFrame(this);
    setCursor(Qt::PointingHandCursor);
    if (bottomPadding != 0) setStyleSheet(BButtonStyle(bottomPadding));
}

QString TipWithKey(const QString& tooltip, const QString& key) {
    if (key.isEmpty()) return tooltip;
    // Both places are filled in one pass, so a "%2" inside the tooltip's own text is left alone.
    return QCoreApplication::translate("BButton", "%1 (%2)").arg(tooltip, key);
}

void BButton::SetTip(const QString& tooltip, const QString& key) {
    setToolTip(TipWithKey(tooltip, key));
    // Without the key, so a reader announces the action only.
    setAccessibleName(tooltip);
}

// The keypad's Enter carries KeypadModifier, hence the mask; with Ctrl, Shift or Alt the key goes
// to the base class.
void BButton::keyPressEvent(QKeyEvent* e) {
    // A button with the keyboard: Return and Enter press it as Space does (a plain
    // push button leaves them to a dialog's default button).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled()) click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}
