#pragma once
// The title bar over the player: the application's name, which opens the brand's
// home site, and the window buttons (always on top, minimize, maximize, normal,
// full screen, exit). The main window connects to the buttons' clicked signals.
#include <QFrame>
#include <QIcon>

class BButton;
class QBoxLayout;
class QPushButton;

class WHead final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WHead)
public:
    explicit WHead(QWidget* parent = nullptr);

    // The pin button shows whether the window stays on top.
    void SetPinned(bool pinned);
    // "norm" shows while maximized or full screen, "max" while not maximized,
    // "full" while not full screen.
    void SetWindowState(bool maximized, bool fullScreen);
    // The compact bar of a low player area: `height` pixels, the same buttons with
    // less space around them and a smaller icon beside the name.
    void SetCompact(bool compact, int height);

    QPushButton* TitleButton() const { return title; }
    BButton* PinButton() const { return pin; }
    BButton* MinButton() const { return min; }
    BButton* MaxButton() const { return max; }
    BButton* NormButton() const { return norm; }
    BButton* FullButton() const { return full; }
    BButton* CloseButton() const { return close; }

private:
    void OpenHomeSite();

    QPushButton* title;
    BButton* pin;
    BButton* min;
    BButton* max;
    BButton* norm;
    BButton* full;
    BButton* close;
    QBoxLayout* row;
    bool compact = false;
    QIcon pinOff{QStringLiteral(":/img/pin.svg")};
    QIcon pinOn{QStringLiteral(":/img/pin_on.svg")};
};
