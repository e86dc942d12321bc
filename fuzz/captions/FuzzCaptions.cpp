#include "fuzz/captions/FuzzCaptions.h"

#include "engine/captions/CaptionSearch.h"
#include "engine/captions/Captions.h"

#include <algorithm>
#include <limits>

namespace {
// A little more than the readers take, so that the cap itself is read through.
constexpr size_t kMaxInput = size_t(kCaptionReadCap) + 4096;
// Cue times are at most 999999 hours.
constexpr qint64 kLatestMs = 999999LL * 3600 * 1000 + 59 * 60 * 1000 + 59 * 1000 + 999;
// The width HitExcerpt is given by the index.
constexpr int kExcerptWidth = 72;

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

bool Before(const Cue& a, const Cue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
}

bool SameCues(const QVector<Cue>& a, const QVector<Cue>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].spans != b[i].spans) return false;
    return true;
}

// Spans as the markup reader promises them: none empty, neighbours styled apart.
void CheckSpans(const QVector<CueSpan>& spans) {
    for (int i = 0; i < spans.size(); ++i) {
        Check(!spans[i].text.isEmpty());
        if (i > 0) Check(spans[i].bold != spans[i - 1].bold || spans[i].italic != spans[i - 1].italic);
    }
}

// The caption's rich text holds no markup of the file's: after the tags the
// markup model writes, no angle bracket is left, and every '&' opens an escape.
void CheckHtml(const QString& html) {
    static const QLatin1String kOurs[] = {QLatin1String("<b>"), QLatin1String("</b>"), QLatin1String("<i>"),
                                          QLatin1String("</i>"), QLatin1String("<br>")};
    static const QLatin1String kEscapes[] = {QLatin1String("&amp;"), QLatin1String("&lt;"), QLatin1String("&gt;"),
                                             QLatin1String("&quot;")};
    const auto startsOne = [&](int at, const auto& list) {
        for (const QLatin1String& word : list)
            if (html.midRef(at, word.size()) == word) return int(word.size());
        return 0;
    };
    for (int i = 0; i < html.size();) {
        const QChar c = html.at(i);
        int length = 1;
        if (c == QLatin1Char('<')) length = startsOne(i, kOurs);
        else if (c == QLatin1Char('&')) length = startsOne(i, kEscapes);
        else Check(c != QLatin1Char('>'));
        Check(length > 0);
        i += length;
    }
}

void CheckCues(const QVector<Cue>& cues) {
    for (int i = 0; i < cues.size(); ++i) {
        const Cue& cue = cues[i];
        Check(cue.start >= 0 && cue.end > cue.start && cue.end <= kLatestMs);
        Check(!cue.spans.isEmpty());
        CheckSpans(cue.spans);
        const QString plain = cue.Plain();
        Check(!plain.trimmed().isEmpty());
        Check(!plain.contains(QChar(0)) && !plain.contains(QChar(0xFFFD)));
        if (i > 0) Check(!Before(cue, cues[i - 1]));
    }
}

// Cues clipped to a duration end by it; none is lost that starts before it.
void CheckClip(const QVector<Cue>& cues, qint64 duration) {
    const QVector<Cue> clipped = ClipCues(cues, duration);
    if (duration <= 0) {
        Check(SameCues(clipped, cues));
        return;
    }
    const auto starting = std::count_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.start < duration; });
    Check(clipped.size() == starting);
    for (int i = 0; i < clipped.size(); ++i) {
        Check(clipped[i].start < duration && clipped[i].end <= duration && clipped[i].end > clipped[i].start);
        if (i > 0) Check(clipped[i].start >= clipped[i - 1].start);
    }
}

// The cues shown at ms are exactly those that cover it, in order.
void CheckShown(const QVector<Cue>& cues, qint64 ms) {
    const QVector<int> shown = CuesAt(cues, ms);
    QVector<int> expected;
    for (int i = 0; i < cues.size(); ++i)
        if (cues[i].start <= ms && ms < cues[i].end) expected.append(i);
    Check(shown == expected);
    QVector<Cue> together;
    for (int i : shown) together.append(cues[i]);
    CheckHtml(CueHtml(together));
    for (const Cue& cue : together) CueRightToLeft(cue);
}

// Folding: one source index per folded character, increasing, inside the text.
void CheckFold(const QString& text) {
    QVector<int> map;
    const QString folded = FoldForSearch(text, &map);
    Check(map.size() == folded.size());
    for (int i = 0; i < map.size(); ++i) {
        Check(map[i] >= 0 && map[i] < text.size());
        if (i > 0) Check(map[i] > map[i - 1]);
    }
    Check(!folded.startsWith(QLatin1Char(' ')) && !folded.endsWith(QLatin1Char(' ')));
}

// The ranges found are in order, apart, inside the text, and each one folds to the
// term.
void CheckFound(const QString& text, const QString& term) {
    const QString needle = FoldForSearch(term);
    const QVector<QPair<int, int>> ranges = FindInText(text, term);
    int after = 0;
    for (const auto& r : ranges) {
        Check(r.first >= after && r.second > 0 && r.first + r.second <= text.size());
        Check(FoldForSearch(text.mid(r.first, r.second)) == needle);
        after = r.first + r.second;
    }
    if (needle.isEmpty()) Check(ranges.isEmpty());
    else Check(ranges.isEmpty() == !FoldForSearch(text).contains(needle));
}

// A hit's marks lie inside its excerpt and cover the term; the first match is
// marked whenever it fits the excerpt's width.
void CheckHit(const CaptionHit& hit, const QString& text, const QString& term) {
    const QString needle = FoldForSearch(term);
    Check(hit.excerpt.startsWith(QStringLiteral("\u2026 ")) && hit.excerpt.endsWith(QStringLiteral(" \u2026")));
    for (const auto& m : hit.marks) {
        Check(m.first >= 2 && m.second > 0 && m.first + m.second <= hit.excerpt.size() - 2);
        Check(FoldForSearch(hit.excerpt.mid(m.first, m.second)) == needle);
    }
    const QVector<QPair<int, int>> matches = FindInText(text, term);
    Check(!matches.isEmpty());
    if (matches.first().second <= kExcerptWidth) Check(!hit.marks.isEmpty());
}

void CheckSearch(const QVector<Cue>& cues, const QString& words, const QString& typed, size_t size) {
    CaptionIndex index;
    Check(index.AddItem(QByteArrayLiteral("cues"), cues) == 0);
    Check(index.AddText(QByteArrayLiteral("page"), words) == 1);
    Check(index.Items() == 2);

    // A piece of a cue's own words finds that cue.
    if (!cues.isEmpty()) {
        const Cue& cue = cues[int(size % size_t(cues.size()))];
        const QString plain = cue.Plain();
        const int from = int((size * 7) % size_t(plain.size()));
        const int length = 1 + int((size * 13) % size_t(std::min(24, int(plain.size()) - from)));
        const QString term = plain.mid(from, length);
        const QString needle = FoldForSearch(term);
        CheckFound(plain, term);
        const QVector<CaptionHit> hits = index.Search(term, std::numeric_limits<int>::max());
        if (!needle.isEmpty())
            Check(std::any_of(hits.begin(), hits.end(),
                              [&](const CaptionHit& h) { return h.item == 0 && h.ms == cue.start; }));
        else
            Check(hits.isEmpty());
        // Item order, then time order.
        int item = 0;
        qint64 last = -1;
        for (const CaptionHit& hit : hits) {
            Check(hit.item >= item && hit.item <= 1);
            item = hit.item;
            Check(item == 0 ? hit.ms >= last : hit.ms == -1);
            if (item == 0) last = hit.ms;
        }
        // The cue alone: one hit, its excerpt marked.
        CaptionIndex alone;
        alone.AddItem(QByteArrayLiteral("cue"), {cue});
        const QVector<CaptionHit> own = alone.Search(term, 10);
        Check(own.size() == (needle.isEmpty() ? 0 : 1));
        if (!own.isEmpty()) CheckHit(own.first(), plain, term);
    }

    // What the learner types: any text at all.
    const QVector<CaptionHit> hits = index.Search(typed, 50);
    Check(hits.size() <= 50);
    const QString needle = FoldForSearch(typed);
    if (needle.isEmpty()) Check(hits.isEmpty());
    for (const CaptionHit& hit : hits) {
        Check(hit.item == 0 || hit.item == 1);
        for (const auto& m : hit.marks) {
            Check(m.first >= 2 && m.second > 0 && m.first + m.second <= hit.excerpt.size() - 2);
            Check(FoldForSearch(hit.excerpt.mid(m.first, m.second)) == needle);
        }
    }
}

} // namespace

int FuzzCaptions(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return -1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));

    // The reader the first line picks, and the other one on the same bytes.
    const QVector<Cue> cues = ReadCaptions(bytes);
    CheckCues(cues);
    const int skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArray head = bytes.mid(skip, 7);
    const bool webvtt = head.startsWith("WEBVTT") && (head.size() == 6 || QChar(head.at(6)).isSpace());
    CheckCues(webvtt ? ReadSrt(bytes) : ReadVtt(bytes));

    for (qint64 duration : {qint64(0), qint64(1), cues.isEmpty() ? qint64(1000) : cues.last().end,
                            cues.isEmpty() ? qint64(-1) : cues[cues.size() / 2].start + 1})
        CheckClip(cues, duration);

    // The moments around a few cues' edges, and some that no cue covers.
    CheckShown(cues, -1);
    CheckShown(cues, 0);
    CheckShown(cues, kLatestMs + 1);
    const int step = std::max(1, int(cues.size() / 4));
    for (int i = 0; i < cues.size(); i += step)
        for (qint64 ms : {cues[i].start - 1, cues[i].start, cues[i].end - 1, cues[i].end})
            CheckShown(cues, ms);

    // Outside text reaches the markup reader and the search as it is: the file's
    // last line stands for what a learner types into the search.
    const QString text = QString::fromUtf8(bytes.left(64 * 1024).constData(), int(std::min<size_t>(size, 64 * 1024)));
    const QString typed = text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1).left(64);
    CheckSpans(ParseCueMarkup(typed));
    CheckFold(typed);
    CheckFold(text.left(4096));
    CheckFound(text.left(4096), typed);
    CheckSearch(cues, text.left(16 * 1024), typed, size);
    return cues.isEmpty() ? -1 : int(cues.size());
}
