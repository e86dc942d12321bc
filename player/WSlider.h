#pragma once
// The horizontal slider of the progress bar, the volume, the speed and the settings
// page. It paints its own track: the played part, the buffered part up to which the
// user may click or drag, and a two-column gap at every mark of the media, whose
// names it shows as tooltips. A left click sets the value at the clicked point.
#include "engine/playback/MediaItem.h"

#include <QColor>
#include <QSlider>
#include <QVector>

class WSlider final : public QSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSlider)
public:
    WSlider(int minimum, int maximum, int value, QWidget* parent = nullptr);

    // bufferedFraction = limit / maximum (0 when the maximum is 0); repaints.
    void SetBuffered(int limit);
    double Buffered() const { return bufferedFraction; }
    // The marks are copied: the rows they come from may be rebuilt meanwhile.
    void SetMarks(const QVector<Mark>& list);
    const QVector<Mark>& Marks() const { return marks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QVector<Mark> marks;
    QColor trackColour{"#555"};
    QColor bufferedColour{"#CCC"};
    QColor playedColour;
    double bufferedFraction = 1.0;
};
