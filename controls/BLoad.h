#pragma once
#include <QFrame>

class QLabel;
class WLoad;

// A clickable box with a label and a small spinner; it ignores clicks while busy.
// It takes keyboard focus: Space, Enter or Return click it, and a dotted frame shows
// the focus.
class BLoad final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BLoad)
public:
    explicit BLoad(const QString& text, QWidget* parent = nullptr);
    // Busy shows the spinner and swallows clicks.
    void SetBusy(bool on);
    bool Busy() const { return busy; }
    QLabel* Label() const { return label; }
    WLoad* Spinner() const { return spinner; }
    // What a click does: Clicked, unless busy. Also the press action of a screen reader.
    void Click();

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool busy = false;
    WLoad* spinner;
    QLabel* label;
};
