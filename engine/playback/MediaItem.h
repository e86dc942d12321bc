#pragma once
// A media item as the engine sees it: a plain value copied from the contents
// tree's row when an item is opened. The engine never includes a widget header.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <cstdint>

struct Mark {
    QString name;
    int32_t start = 0; // whole seconds from the start of the media
};

struct MediaItem {
    QByteArray id;            // the item's 12 raw identifier bytes
    int64_t size[2] = {0, 0}; // media size of the regular and the low-complexity variant
    int32_t cdn[2] = {0, 0};  // host masks of the two variants
    bool audio = false;       // an audio item (no picture expected)
    QString name;             // title shown by the player chrome
    int32_t duration = 0;     // seconds, as listed by the course
    QVector<Mark> marks;
};
Q_DECLARE_METATYPE(MediaItem)
