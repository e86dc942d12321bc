/*
 * Builds a flat, fixed-size icon button that takes no focus from clicks or Tab.
 */
#include "player/BButton.h"

#include <QIcon>

QString BButtonStyle(int bottomPadding) {
    if (bottomPadding == 0) return QString();
    return QStringLiteral("QPushButton {padding-bottom: %1}").arg(bottomPadding);
}

BButton::BButton(const QString& name, const QString& tooltip, int iconSize, int width, int height,
                 int bottomPadding, QWidget* parent)
    : QPushButton(parent) {
    SetTip(tooltip);
    // A height of 0 asks for a square: width 32 with height 0 gives 32 x 32.
    setFixedSize(width, height == 0 ? width : height);
    setIcon(QIcon(QStringLiteral(":/img/%1.svg").arg(name)));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    if (bottomPadding != 0) setStyleSheet(BButtonStyle(bottomPadding));
}

void BButton::SetTip(const QString& tooltip) {
    setToolTip(tooltip);
    // An icon alone gives a screen reader nothing to speak.
    setAccessibleName(tooltip);
}
