/*
 * Builds the window's top bar, with the title at the left and the window buttons at the right.
 * Only the title's click is connected here, to the home site. The bar doesn't track the window
 * itself: its pin icon and the choice of buttons on show change when SetPinned and SetWindowState
 * are called, and its height and shade through SetCompact.
 */
#include "player/WHead.h"

#include "app/Branding.h"
#include "controls/BButton.h"
#include "platform/Platform.h"
#include "player/ChromeRules.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace {

// The bar's shade: fading out below its buttons; the compact bar is too short to
// fade out, so that the name stays readable on a white picture it keeps a floor.
QString HeadStyle(bool compact) {
    // The selector matches the object name set in the constructor, which keeps the gradient off
    // the child widgets; the two must stay the same.
    return QStringLiteral("#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                          "rgba(0, 0, 0, %1), stop: 1 rgba(0, 0, 0, %2));}")
        .arg(compact ? QStringLiteral("0.85") : QStringLiteral("0.8"))
        .arg(compact ? QStringLiteral("0.35") : QStringLiteral("0"));
}

} // namespace

WHead::WHead(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("HEAD"));
    setStyleSheet(HeadStyle(false));
    setFixedHeight(70);
    auto* layout = new QHBoxLayout(this);
    row = layout;
    layout->setSpacing(0);
    // The height of 70 less 15 above and 23 below leaves 32, just the title's icon.
    layout->setContentsMargins(18, 15, 15, 23);

    title = new QPushButton(QString::fromUtf8(AppName), this);
    title->setFlat(true);
    title->setFocusPolicy(Qt::NoFocus);
    title->setIcon(QIcon(QStringLiteral(":/skin/icon")));
    title->setIconSize(QSize(32, 32));
    title->setStyleSheet(
        QStringLiteral("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;"));
    title->setCursor(Qt::PointingHandCursor);
    layout->addWidget(title);
    layout->addStretch();

    // Each button is appended after the stretch, so the order of the calls is the order from left
    // to right.
    const auto button = [&](const char* name, const QString& tip) {
        auto* b = new BButton(QString::fromLatin1(name), tip, 16, 26, 26, 0, this);
        layout->addWidget(b);
        return b;
    };
    pin = button("pin", tr("Always on Top"));
    min = button("min", tr("Minimize"));
    max = button("max", tr("Maximize"));
    norm = button("norm", tr("Normalize"));
    full = button("full", tr("Full Screen"));
    close = button("close", tr("Exit"));
    // Agrees with a window that is neither maximized nor full screen, until SetWindowState is
    // first called.
    norm->hide();

    connect(title, &QPushButton::clicked, this, &WHead::OpenHomeSite);
}

void WHead::SetPinned(bool pinned) {
    pin->setIcon(pinned ? pinOn : pinOff);
}

// A normal window offers maximize and full screen, a maximized one normalize and full screen, a
// full-screen one normalize and maximize. With both set, only normalize is left of the three.
void WHead::SetWindowState(bool maximized, bool fullScreen) {
    norm->setVisible(maximized || fullScreen);
    max->setVisible(!maximized);
    full->setVisible(!fullScreen);
}

void WHead::OpenHomeSite() {
    Platform::Get().ShellOpen(QUrl(HomeSiteUrl(SiteAddress)));
}

void WHead::SetCompact(bool isCompact, int height) {
    // Set before the early return, because the height may change while the mode stays the same.
    setFixedHeight(height);
    if (isCompact == compact) return;
    compact = isCompact;
    // The full bar leaves room under its buttons for its shade to fade out.
    if (compact)
        row->setContentsMargins(10, 3, 8, 3);
    else
        row->setContentsMargins(18, 15, 15, 23);
    title->setIconSize(compact ? QSize(22, 22) : QSize(32, 32));
    setStyleSheet(HeadStyle(compact));
}
