#pragma once
// The flat icon button used for every icon in the program. Its accessible name is
// its tooltip, so a screen reader announces what it does. Tab reaches it, a frame
// shows it has the keyboard, and Space, Return or Enter press it.
#include <QPushButton>

class BButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BButton)
public:
    // name: the icon ":/img/<name>.svg"; tooltip: already translated; height 0 makes
    // the button square; bottomPadding 0 leaves the style sheet empty.
    BButton(const QString& name, const QString& tooltip, int iconSize, int width, int height = 0,
            int bottomPadding = 0, QWidget* parent = nullptr);

    // Sets the tooltip and the accessible name together (a language change); a
    // key that does the same from anywhere in the window is named in the tooltip.
    void SetTip(const QString& tooltip, const QString& key = QString());

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A tooltip that names its key: "Play/Pause (Space)"; the tooltip alone without one.
QString TipWithKey(const QString& tooltip, const QString& key);

// The style sheet of a button with the given bottom padding ("" for none).
QString BButtonStyle(int bottomPadding);
