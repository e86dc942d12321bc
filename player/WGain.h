#pragma once
// The volume control: a mute button whose icon shows the volume, and a slider
// that appears while the pointer is over the control.
#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

class WGain final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WGain)
public:
    explicit WGain(QWidget* parent = nullptr);

    // The slider's value becomes n, or its value plus n when relative; the slider
    // keeps it within 0..100.
    void Step(int n, bool relative);

    BButton* MuteButton() const { return mute; }
    WSlider* Slider() const { return slider; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowVolume(int volume);
    void Mute();

    BButton* mute;
    WSlider* slider;
    QByteArray svg; // ":/img/volume.svg", read once
};
