#pragma once
// The volume control: a mute button whose icon shows the volume, and a slider
// that appears while the pointer is over the control. A volume key shows the slider
// with the new level in figures for a moment (ShowLevel).
#include <QByteArray>
#include <QWidget>

class BButton;
class QLabel;
class QTimer;
class WSlider;

class WGain final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WGain)
public:
    explicit WGain(QWidget* parent = nullptr);

    // The slider's value becomes n, or its value plus n when relative; the slider
    // keeps it within 0..100.
    void Step(int n, bool relative);
    // Shows the slider and the level ("55%") for LevelShownMs, then folds the
    // control again unless the pointer is over it.
    void ShowLevel();
    static constexpr int LevelShownMs = 1500;

    BButton* MuteButton() const { return mute; }
    WSlider* Slider() const { return slider; }
    QLabel* LevelLabel() const { return level; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowVolume(int volume);
    void Mute();
    void Fold();

    BButton* mute;
    WSlider* slider;
    QLabel* level;
    QTimer* levelTimer;
    QByteArray svg; // ":/img/volume.svg", read once
};
