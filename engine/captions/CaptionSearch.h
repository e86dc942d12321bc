#pragma once
// Searching what was said: the matching rule for caption and page text and an
// index of a course's cues. Pure code on Qt Core; built on any thread, read by
// one at a time (the index is a value: build it on a worker, move it over).
#include "engine/captions/Captions.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// The text as the search compares it: case folded; letters with a canonical
// decomposition reduced to their base letter (é to e); combining marks (Arabic
// harakat and the superscript alef among them), tatweel, zero-width joiners and
// direction marks dropped; Arabic yeh and alef maksura read as Farsi yeh, Arabic
// kaf as keheh, alef with madda or hamza and wasla as alef, teh marbuta and heh
// with yeh as heh, waw and yeh with hamza as waw and yeh; Arabic-Indic and Farsi
// digits as ASCII digits; every run of white space as one space. When map is
// given, it receives for each folded character the index of the character of
// text it came from.
QString FoldForSearch(const QString& text, QVector<int>* map = nullptr);

// Ranges (start, length) of text where the term occurs under FoldForSearch, in
// order and not overlapping. An empty term (after folding) matches nothing.
QVector<QPair<int, int>> FindInText(const QString& text, const QString& term);

// One hit: where in which item, the excerpt shown and the ranges of it to mark.
struct CaptionHit {
    int item = 0;        // index in the order the items were added
    qint64 ms = -1;      // the cue's start; -1 for a text page's words
    QString excerpt;     // "… the exposure triangle …"
    QVector<QPair<int, int>> marks; // ranges of excerpt that matched
};

// The excerpt shown for a hit: the text with its line breaks as spaces, cut to
// about `width` characters around the first match, always framed by "… " and " …"
// (a cue is a piece of something said); marks are moved into the excerpt.
QString HitExcerpt(const QString& text, const QVector<QPair<int, int>>& matches, int width,
                   QVector<QPair<int, int>>* marks);

class CaptionIndex final {
public:
    // Adds an item: its identifier (raw bytes) and its cues. Items keep the order
    // they were added in (the contents' order).
    int AddItem(const QByteArray& id, const QVector<Cue>& cues);
    // Adds the words of a text page, as paragraphs (split at line breaks).
    int AddText(const QByteArray& id, const QString& words);

    // The hits for the term in item order, then time order; at most `limit`.
    QVector<CaptionHit> Search(const QString& term, int limit) const;

    int Items() const { return ids.size(); }
    QByteArray ItemId(int item) const { return ids.value(item); }
    int Entries() const { return entries.size(); }
    bool IsEmpty() const { return entries.isEmpty(); }

private:
    struct Entry {
        int item;
        qint64 ms;
        QString text;   // as shown, line breaks included
        QString folded; // FoldForSearch(text)
    };
    QVector<QByteArray> ids;
    QVector<Entry> entries;
};
