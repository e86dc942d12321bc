/*
 * Draws a progress mark in code and keeps the finished pixmap, so a repeated request costs one
 * hash lookup. The inputs are first reduced to a key, and only a miss reaches the painter. Shapes
 * are laid out on a 13-unit square, whatever the pixel ratio.
 */
#include "library/ProgressMark.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QPixmap ProgressMark(Progress::State state, int percent, const QColor& colour, qreal ratio) {
    using Progress::State;
    // Clamping keeps a started row from looking empty or full: 4 percent gives 1, 37 gives 3, 100
    // gives 9. Other states use 0, so percent does not split their cache entries.
    const int tenths = state == State::InProgress ? std::clamp(percent / 10, 1, 9) : 0;
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(int(state)).arg(tenths).arg(colour.rgba()).arg(ratio);
    // Entries are never evicted; anything new that affects the drawing must also go into the key.
    static QHash<QString, QPixmap> cache;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    const int side = kProgressMarkSize;
    // At ratio 1.5 this allocates 20 by 20 pixels, 19.5 rounded.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1.5, 1.5, side - 3, side - 3);
    QPen pen(colour, 1.3);
    switch (state) {
    case State::NotStarted:
        p.setPen(pen);
        p.drawEllipse(ring);
        break;
    case State::InProgress:
        p.setPen(pen);
        p.drawEllipse(ring);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Clockwise from twelve o'clock, in sixteenths of a degree.
        p.drawPie(ring.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -tenths * 36 * 16);
        break;
    case State::Completed: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(ring.adjusted(-0.5, -0.5, 0.5, 0.5));
        // Clear mode erases the disc under the stroke, so the row's background shows through as
        // the tick.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::transparent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF tick[3] = {{3.8, 6.8}, {5.8, 8.8}, {9.4, 4.6}};
        p.drawPolyline(tick, 3);
        break;
    }
    case State::Passed: {
        QPainterPath star;
        const QPointF c(side / 2.0, side / 2.0 + 0.3);
        // Outer and inner points alternate every 36 degrees from the top; y is subtracted because
        // it grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 2.6 : 6.0;
            const double pi = 3.14159265358979;
            const double a = pi / 2 + i * pi / 5;
            const QPointF point(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
            i ? star.lineTo(point) : star.moveTo(point);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(star);
        break;
    }
    case State::Locked: {
        p.setPen(QPen(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3.8, 1.2, 5.4, 7.0), 0, 180 * 16);
        // The arc ends at y 4.7 (1.2 plus half of 7.0); the legs reach 0.2 into the body, leaving
        // no gap.
        p.drawLine(QPointF(3.8, 4.7), QPointF(3.8, 6.2));
        p.drawLine(QPointF(9.2, 4.7), QPointF(9.2, 6.2));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(2.2, 6.0, 8.6, 6.2), 1.2, 1.2);
        break;
    }
    }
    p.end();
    cache.insert(key, pixmap);
    return pixmap;
}
