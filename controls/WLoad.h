#pragma once
// A circular spinner that can show a percentage in its middle. Hidden and still
// until SetProgress with a value below 1.
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QVariantAnimation;

class WLoad final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WLoad)
public:
    // An invalid background colour means none.
    WLoad(QWidget* parent, int radius, int penWidth, int fontPixels, const QColor& arcColour,
          const QColor& background = QColor());

    void SetProgress(double progress);
    void Stop();
    bool Spinning() const;
    double Progress() const { return progress; }
    // The percentage shown in the middle, empty while there is none.
    QString Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius;
    int penWidth;
    int fontPixels;
    double progress = 0;
    double phase = 0;
    QColor arcColour;
    QColor background;
    QVariantAnimation* animation;
    QRect updateRect;
};

// The arc of the spinner in sixteenths of a degree, positive counter-clockwise.
struct SpinnerArc {
    int start = 0;
    int span = 0;
};
// phase: the animation's value, 0 to 2 over one two-second loop; elapsedMs: the
// animation's time since it was started, across loops. The arc grows from 45 to
// 315 degrees in the first second of a loop and shrinks back in the second, turning
// clockwise while its start runs ahead.
SpinnerArc SpinnerArcAt(double phase, qint64 elapsedMs);

// The percentage text of a fetched fraction, rounded half up: 0.994 gives "99%".
QString SpinnerPercent(double progress);
