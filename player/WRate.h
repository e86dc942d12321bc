#pragma once
// The speed control: a label with the speed and a slider from 0.5x to 4.0x in
// steps of 0.1 that appears while the pointer is over the control.
#include <QWidget>

class QLabel;
class WSlider;

class WRate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WRate)
public:
    // bottomMargin: the space under the label, so it lines up with the buttons.
    explicit WRate(int bottomMargin, QWidget* parent = nullptr);

    // The slider's value becomes n, or its value plus n when relative; the slider
    // keeps it within 0..35 (0.5x..4.0x, value 5 is 1.0x).
    void Step(int n, bool relative);
    // Writes the speed of a slider value into the label ("1.5x").
    void ShowSpeed(int value);

    WSlider* Slider() const { return slider; }
    QLabel* Label() const { return label; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WSlider* slider;
    QLabel* label;
};
