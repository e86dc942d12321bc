#pragma once
// A circular spinner that can show a percentage in its middle. Hidden and still
// until SetProgress with a value below 1.
#include <QColor>
#include <QRect>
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
