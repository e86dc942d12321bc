#pragma once
// Searching what was said in a course: the index of every media item's captions
// and every text page's words, and the texts of a hit's row. Pure functions;
// BuildSaidIndex reads files and runs on a worker thread.
#include "engine/captions/CaptionSearch.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// One item to index: a media item's captions file, or a text page's words.
struct SaidSource {
    QByteArray id;        // the item's identifier, raw bytes
    QString captionsPath; // a media item's captions file; empty for a text page
    QString words;        // a text page's body (its markup is dropped)
    int duration = 0;     // a media item's duration in seconds (cues past it are dropped)
};

// Reads and indexes the sources in their order (the contents' order).
CaptionIndex BuildSaidIndex(const QVector<SaidSource>& sources);

// The words of a text page's body: tags dropped, the common entities decoded,
// paragraphs and line breaks kept as line breaks.
QString PlainWords(const QString& body);

// The time of a hit: "m:ss" below an hour, "h:mm:ss" from an hour on.
QString HitTimeText(qint64 ms);

// A hit row's rich text: the time (none for a text page), then the excerpt with its
// matched words in bold; every character of the excerpt is escaped.
QString HitRowHtml(const CaptionHit& hit);
// The same without markup, for the accessibility tree.
QString HitRowText(const CaptionHit& hit);

// The most hit rows a search shows: a term that finds more is too common to
// lead anywhere, and a row is a widget of its own.
inline constexpr int kSaidHitLimit = 50;
