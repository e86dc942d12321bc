#pragma once
// An icon drawn from an SVG document held in memory: the volume icon, whose
// document changes with the volume. Every copy shares the same bytes and the
// document parsed from them.
#include <QByteArray>
#include <QIconEngine>
#include <QPixmap>
#include <memory>

class QSvgRenderer;

class SVGIconEngine final : public QIconEngine {
public:
    explicit SVGIconEngine(const QByteArray& svg);
    ~SVGIconEngine() override;

    // Renders the document into `rect`, whatever the mode and state.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    // A transparent picture of `size` with the document painted over all of it.
    // The button asks for it on every paint, so the last one is kept for its size.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new SVGIconEngine(*this); }

    const QByteArray& Document() const { return svg; }

private:
    SVGIconEngine(const SVGIconEngine& other) = default;

    QByteArray svg;
    // Parsed on first use, not on every paint.
    std::shared_ptr<QSvgRenderer> renderer;
    QPixmap drawn;
};
