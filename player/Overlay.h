#pragma once
// What the loading and the error page share: a veil over the whole player area
// with a small box in its middle.
class QVBoxLayout;
class QWidget;

// Lays out `page` with the content box centred in it (at most 350 x 210, a
// horizontal layout without margins or spacing around it) and returns the box's
// column: spacing 15, margins 8, opened with a stretch. The caller adds its rows
// and a closing stretch; the box is the column's parentWidget().
QVBoxLayout* OverlayColumn(QWidget* page);
