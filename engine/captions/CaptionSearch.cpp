/*
 * Finds a term in caption and page text whatever its spelling variant, and cuts the excerpt shown
 * for each hit. Both sides of a comparison go through the same folding, so the index folds each
 * entry once when it is added and a search folds only the term. Matches are found in the folded
 * text, then carried back to the original through a position map, and from there into the
 * excerpt's own offsets. Searching walks the entries in the order they were added and stops at the
 * limit.
 */
#include "engine/captions/CaptionSearch.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The folded form of one character, or a null QChar when it is dropped.
QChar FoldChar(QChar c) {
    switch (c.unicode()) {
    case 0x064A: // Arabic yeh
    case 0x0649: // alef maksura
    case 0x0626: // yeh with hamza above
        return QChar(0x06CC);
    case 0x0643: // Arabic kaf
        return QChar(0x06A9);
    case 0x0622: // alef with madda
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0671: // alef wasla
        return QChar(0x0627);
    case 0x0629: // teh marbuta
    case 0x06C0: // heh with yeh above
        return QChar(0x0647);
    case 0x0624: // waw with hamza above
        return QChar(0x0648);
    case 0x0640: // tatweel
    case 0x200C: // zero-width non-joiner
    case 0x200D: // zero-width joiner
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0xFEFF:
        return QChar();
    default:
        break;
    }
    const ushort u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669) return QChar(u'0' + (u - 0x0660));
    if (u >= 0x06F0 && u <= 0x06F9) return QChar(u'0' + (u - 0x06F0));
    if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing) return QChar();
    // Reached only by letters the table above leaves alone. The base letter goes through the
    // folding again, so é gives e plus an accent, and only the e is kept.
    if (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (!parts.isEmpty() && !parts.at(0).isHighSurrogate()) c = FoldChar(parts.at(0));
        if (c.isNull()) return c;
    }
    return c.toCaseFolded();
}

} // namespace

QString FoldForSearch(const QString& text, QVector<int>* map) {
    QString out;
    out.reserve(text.size());
    if (map) {
        map->clear();
        map->reserve(text.size());
    }
    // Stays set across dropped characters, so a space, a zero-width joiner and another space still
    // fold to one space.
    bool space = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            // Leading white space adds nothing; a later run is mapped to its first character.
            if (!space && !out.isEmpty()) {
                out += QLatin1Char(' ');
                if (map) map->append(i);
            }
            space = true;
            continue;
        }
        const QChar folded = FoldChar(c);
        if (folded.isNull()) continue;
        space = false;
        out += folded;
        if (map) map->append(i);
    }
    // The map must lose its last element together with the text, as both have one element per
    // folded character.
    if (space && out.endsWith(QLatin1Char(' '))) {
        out.chop(1);
        if (map) map->removeLast();
    }
    return out;
}

QVector<QPair<int, int>> FindInText(const QString& text, const QString& term) {
    const QString needle = FoldForSearch(term);
    QVector<QPair<int, int>> ranges;
    if (needle.isEmpty()) return ranges;
    QVector<int> map;
    const QString folded = FoldForSearch(text, &map);
    for (int at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + needle.size())) {
        const int first = map.at(at);
        // Taking the last matched character's own position lets the range cover what folding
        // removed in between: "a b" in "a  b" (two spaces) has map 0, 1, 3 and gives start 0,
        // length 4.
        const int last = map.at(at + needle.size() - 1);
        ranges.append({first, last - first + 1});
    }
    return ranges;
}

QString HitExcerpt(const QString& text, const QVector<QPair<int, int>>& matches, int width,
                   QVector<QPair<int, int>>* marks) {
    // Each break is replaced one for one, so the offsets in matches stay valid.
    QString flat = text;
    for (QChar& c : flat)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    int from = 0;
    int to = flat.size();
    // Without a match there is nothing to centre on, and the text is kept whole.
    if (flat.size() > width && !matches.isEmpty()) {
        const int centre = matches.first().first + matches.first().second / 2;
        // With 200 characters, width 72 and a match at 100 of length 10, the centre is 105 and the
        // window runs from 69 to 141.
        from = std::max(0, std::min(centre - width / 2, int(flat.size()) - width));
        to = std::min(int(flat.size()), from + width);
        // Whole words at the edges.
        if (from > 0) {
            // The start moves past a space only when that space lies before the match, so the
            // match is never cut.
            const int space = flat.indexOf(QLatin1Char(' '), from);
            if (space >= 0 && space < matches.first().first) from = space + 1;
        }
        if (to < flat.size()) {
            const int space = flat.lastIndexOf(QLatin1Char(' '), to);
            const int matchEnd = matches.first().first + matches.first().second;
            if (space >= matchEnd) to = space;
        }
    }
    const QString segment = flat.mid(from, to - from);
    // Counted separately from the trimming because the marks have to shift by the same amount.
    int lead = 0;
    while (lead < segment.size() && segment.at(lead).isSpace()) ++lead;
    const QString shown = segment.mid(lead).trimmed();
    const QString head = QStringLiteral("\u2026 ");
    const QString excerpt = head + shown + QStringLiteral(" \u2026");
    if (marks) {
        marks->clear();
        for (const auto& m : matches) {
            const int start = m.first - from - lead;
            // Matches that are not wholly inside the excerpt get no mark.
            if (start < 0 || start + m.second > shown.size()) continue;
            marks->append({start + int(head.size()), m.second});
        }
    }
    return excerpt;
}

int CaptionIndex::AddItem(const QByteArray& id, const QVector<Cue>& cues) {
    // The number is taken even if no cue yields an entry, which keeps it equal to the position in
    // ids.
    const int item = ids.size();
    ids.append(id);
    entries.reserve(entries.size() + cues.size());
    for (const Cue& cue : cues) {
        const QString text = cue.Plain();
        QString folded = FoldForSearch(text);
        if (folded.isEmpty()) continue;
        entries.append(Entry{item, cue.start, text, std::move(folded)});
    }
    return item;
}

int CaptionIndex::AddText(const QByteArray& id, const QString& words) {
    const int item = ids.size();
    ids.append(id);
    static const QRegularExpression kBreak(QStringLiteral("[\r\n]+"));
    for (const QString& paragraph : words.split(kBreak, Qt::SkipEmptyParts)) {
        QString folded = FoldForSearch(paragraph);
        if (folded.isEmpty()) continue;
        // The time of -1 tells page words from cues.
        entries.append(Entry{item, -1, paragraph.trimmed(), std::move(folded)});
    }
    return item;
}

QVector<CaptionHit> CaptionIndex::Search(const QString& term, int limit) const {
    QVector<CaptionHit> hits;
    const QString needle = FoldForSearch(term);
    if (needle.isEmpty() || limit <= 0) return hits;
    for (const Entry& entry : entries) {
        if (!entry.folded.contains(needle)) continue;
        CaptionHit hit;
        hit.item = entry.item;
        hit.ms = entry.ms;
        // An entry gives one hit however often the term occurs in it; the excerpt centres on the
        // first occurrence.
        hit.excerpt = HitExcerpt(entry.text, FindInText(entry.text, term), 72, &hit.marks);
        hits.append(std::move(hit));
        if (hits.size() >= limit) break;
    }
    return hits;
}
