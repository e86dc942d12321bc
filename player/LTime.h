#pragma once
// The time label of the control bar: "position/duration" in a format chosen by
// the duration; a click switches between the elapsed and the remaining time.
#include <QLabel>

class LTime final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LTime)
public:
    explicit LTime(QWidget* parent = nullptr);

    // A new item: its duration in seconds chooses the format.
    void SetDuration(int seconds);
    void SetPosition(int second);

    int Duration() const { return duration; }
    int Position() const { return position; }
    bool Remaining() const { return remaining; }
    const QString& Format() const { return format; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int duration = 0;
    int position = 0;
    bool remaining = false;
    QString format;
};
