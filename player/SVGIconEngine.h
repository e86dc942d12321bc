#pragma once
// An icon drawn from an SVG document held in memory: the volume icon, whose
// document changes with the volume. Every copy shares the same bytes.
#include <QByteArray>
#include <QIconEngine>

class SVGIconEngine final : public QIconEngine {
public:
    explicit SVGIconEngine(const QByteArray& svg) : svg(svg) {}

    // Renders the document into `rect`, whatever the mode and state.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    // A transparent picture of `size` with the document painted over all of it.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new SVGIconEngine(svg); }

    const QByteArray& Document() const { return svg; }

private:
    QByteArray svg;
};
