/*
 * Draws an icon from SVG bytes, parsing them once and keeping the last picture made.
 */
#include "controls/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray& svg) : svg(svg) {}

SVGIconEngine::~SVGIconEngine() = default;

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    if (!renderer) renderer = std::make_shared<QSvgRenderer>(svg);
    renderer->render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // Size alone is compared: mode and state do not affect the drawing, and the document is fixed
    // at construction.
    if (!drawn.isNull() && drawn.size() == size) return drawn;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPixmap out = QPixmap::fromImage(image, Qt::NoFormatConversion);
    QPainter painter(&out);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    drawn = out;
    return out;
}
