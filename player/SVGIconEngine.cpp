/*
 * Renders the SVG afresh at each requested size; pixmap() goes through paint(), so both give the
 * same picture.
 */
#include "player/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    QSvgRenderer renderer(svg);
    renderer.render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, which would show through wherever the document draws
    // nothing.
    image.fill(Qt::transparent);
    QPixmap out = QPixmap::fromImage(image, Qt::NoFormatConversion);
    QPainter painter(&out);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return out;
}
