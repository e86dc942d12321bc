/*
 * Renders the small list icons once into a shared table and hands them out by key. FillIcons has
 * to run before IconFor can find anything, and Tinted recolours a copy without changing the table.
 */
#include "app/IconTable.h"

#include <QIcon>
#include <QPainter>
#include <QTransform>

namespace {
QHash<QString, QPixmap>& Table() {
    // Created on first use, not during static initialisation, because pixmaps need the GUI
    // application to exist.
    static QHash<QString, QPixmap> table;
    return table;
}
} // namespace

QVector<IconSource> IconSources() {
    return {
        {QStringLiteral("vid"), QStringLiteral(":/img/vid.svg"), 13, false},
        {QStringLiteral("aud"), QStringLiteral(":/img/aud.svg"), 13, false},
        {QStringLiteral("exm"), QStringLiteral(":/img/exm.svg"), 13, false},
        {QStringLiteral("txt"), QStringLiteral(":/img/txt.svg"), 13, false},
        {QStringLiteral("dls"), QStringLiteral(":/img/dls.svg"), 13, false},
        {QStringLiteral("uw"), QStringLiteral(":/img/arrow.svg"), 15, false},
        {QStringLiteral("dw"), QStringLiteral(":/img/arrow.svg"), 15, true},
        {QStringLiteral("ub"), QStringLiteral(":/img/arrow_b.svg"), 15, false},
        {QStringLiteral("db"), QStringLiteral(":/img/arrow_b.svg"), 15, true},
    };
}

void FillIcons() {
    QHash<QString, QPixmap>& table = Table();
    for (const IconSource& source : IconSources()) {
        QPixmap picture =
            QIcon(source.resource).pixmap(QSize(source.size, source.size), QIcon::Normal, QIcon::Off);
        if (source.turned) picture = picture.transformed(QTransform().rotate(180));
        // Inserting under an existing key replaces the picture, so a second fill adds no
        // duplicates.
        table.insert(source.key, picture);
    }
}

QPixmap IconFor(const QString& key) {
    return Table().value(key);
}

QPixmap Tinted(const QPixmap& picture, const QColor& colour) {
    if (picture.isNull()) return picture;
    QPixmap tinted = picture;
    QPainter painter(&tinted);
    // SourceIn keeps the picture's transparency and takes only the colour from the fill, so the
    // whole rectangle can be painted without losing the shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}
