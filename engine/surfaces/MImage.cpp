/*
 * Loads a course picture and paints it over its own blurred copy. The blur is computed once in
 * Show, so a repaint only scales and blends two finished pixmaps.
 */
#include "engine/surfaces/MImage.h"

#include "engine/playback/PlaybackRules.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

namespace {
QPixmap Blurred(const QPixmap& source, qreal radius) {
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(source);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius);
    // The item takes ownership of the effect and the scene that of the item, so both go when the
    // scene does.
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The explicit source rectangle crops the blur that spills over the edges and keeps the result
    // at the picture's size.
    scene.render(&p, QRectF(), QRectF(0, 0, source.width(), source.height()));
    p.end();
    return QPixmap::fromImage(out);
}
} // namespace

MImage::MImage(QWidget* parent) : QFrame(parent) {}

void MImage::Show(const QString& name) {
    if (!name.isEmpty()) {
        QPixmap loaded;
        if (loaded.load(folder.filePath(name))) {
            picture = loaded;
            background = Blurred(picture, 60);
            show();
            update();
            return;
        }
    }
    // A failed load leaves the earlier pixmaps in place.
    hide();
}

void MImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const ImageGeometry g = ImagePageGeometry(width(), height(), picture.width(), picture.height());
    p.setOpacity(0.8);
    p.drawPixmap(g.background, background);
    p.setOpacity(1);
    p.drawPixmap(g.picture, picture);
}
