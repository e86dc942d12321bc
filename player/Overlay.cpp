/*
 * Nests a size-limited box in a page's layout and returns the box's column for the caller to fill.
 */
#include "player/Overlay.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* OverlayColumn(QWidget* page) {
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* box = new QWidget;
    box->setMaximumSize(350, 210);
    // Ignoring the size hints lets the box fill the page up to its maximum, whatever its rows ask
    // for.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(box);

    auto* column = new QVBoxLayout(box);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    return column;
}
