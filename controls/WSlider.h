#pragma once
// The horizontal slider of the progress bar, the volume, the speed and the settings
// page. It paints its own track: the played part, the buffered part up to which the
// user may click or drag, and a two-column gap at every mark of the media, whose
// names it shows as tooltips. A left click sets the value at the clicked point.
#include "engine/playback/MediaItem.h"

#include <QColor>
#include <QSlider>
#include <QStyle>
#include <QVector>
#include <functional>

class WSlider final : public QSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSlider)
public:
    WSlider(int minimum, int maximum, int value, QWidget* parent = nullptr);
    ~WSlider() override;

    // bufferedFraction = limit / maximum (0 when the maximum is 0); repaints.
    void SetBuffered(int limit);
    double Buffered() const { return bufferedFraction; }
    // The marks are copied: the rows they come from may be rebuilt meanwhile.
    void SetMarks(const QVector<Mark>& list);
    const QVector<Mark>& Marks() const { return marks; }

    // What a screen reader hears as the slider's value; by default the number.
    // The progress bar gives the time instead.
    void SetValueText(std::function<QString(int value)> text);
    QString ValueText() const;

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
    // The part under the pointer, tracked as the toolkit's slider does, so that the
    // handle alone can be drawn with its hover look.
    QStyle::SubControl hoverControl = QStyle::SC_None;
    std::function<QString(int)> valueText;
    QStyle* clickStyle;
};

// One run of filled pixel columns of the slider's band, first and last inclusive.
struct SliderBand {
    enum Kind { Track, Buffered, Played };
    int first = 0;
    int last = 0;
    Kind kind = Track;
};
bool operator==(const SliderBand& a, const SliderBand& b);

// The bands of a slider of the given width, in painting order: for each stretch
// between marks the track, then the buffered part, then the played part over it.
// Each mark leaves a gap of two columns. Columns outside the width are dropped.
QVector<SliderBand> SliderBands(int width, int maximum, int value, double bufferedFraction,
                                const QVector<Mark>& marks);

// The index of the mark whose name the tooltip at column x shows: the last mark at
// or left of x, or -1 when the pointer lies left of every mark.
int SliderMarkAt(int x, int width, int maximum, const QVector<Mark>& marks);

// Whether a press at x reaches the slider: only left of the buffered end.
bool SliderTakesPress(double x, int width, double bufferedFraction);
// Where a drag to x moves the handle: x itself, held at the buffered end.
double SliderDragX(double x, int width, double bufferedFraction);

// Half-up rounding of the slider and spinner rules.
int RoundHalfUp(double x);
