#pragma once
// The small pictures of the list rows, by key: the item type icons "vid", "aud",
// "exm", "txt" and "dls" (13 x 13), and the segment arrows "u" + variant letter
// and "d" + variant letter (15 x 15; "d" is "u" turned by 180 degrees). The main
// window fills the table once while it builds itself; the rows read it. GUI
// thread only.
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVector>

struct IconSource {
    QString key;
    QString resource; // an SVG document among the resources
    int size;         // square, in pixels
    bool turned;      // turned by 180 degrees
};

// The table's rows, in the order they are filled.
QVector<IconSource> IconSources();

// Renders every row of IconSources once (normal mode, off state).
void FillIcons();

// The picture under `key`; a null pixmap before FillIcons or for an unknown key.
QPixmap IconFor(const QString& key);

// The picture drawn in one colour (its shape kept): a light icon on a light
// highlight is drawn dark there.
QPixmap Tinted(const QPixmap& picture, const QColor& colour);
