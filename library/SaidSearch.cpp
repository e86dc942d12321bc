/*
 * Turns a course's captions and text pages into one searchable index, and a hit into the text of
 * its row. BuildSaidIndex sends page bodies through PlainWords, and caption files through loading
 * and clipping. HitRowHtml and HitRowText both take the time from HitTimeText, so a row reads the
 * same with and without markup.
 */
#include "library/SaidSearch.h"

#include <QRegularExpression>

CaptionIndex BuildSaidIndex(const QVector<SaidSource>& sources) {
    CaptionIndex index;
    for (const SaidSource& source : sources) {
        // The duration is widened before it becomes milliseconds: as an int the product would
        // overflow beyond 2147483 seconds.
        if (source.captionsPath.isEmpty())
            index.AddText(source.id, PlainWords(source.words));
        else
            index.AddItem(source.id, ClipCues(LoadCaptions(source.captionsPath), qint64(source.duration) * 1000));
    }
    return index;
}

QString PlainWords(const QString& body) {
    static const QRegularExpression kBreak(QStringLiteral("<\\s*(br|/p|/div|/h[1-6]|/li)\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
    QString text = body;
    // Breaks are replaced before the other tags go, or the last word of a paragraph would join the
    // first of the next.
    text.replace(kBreak, QStringLiteral("\n"));
    text.remove(kTag);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Decoded last: "&amp;lt;" must end as the text "&lt;", not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The line feed is left out, so the breaks made above survive.
    static const QRegularExpression kSpaces(QStringLiteral("[ \t\u00A0]+"));
    text.replace(kSpaces, QStringLiteral(" "));
    return text;
}

QString HitTimeText(qint64 ms) {
    // 3725000 ms is 3725 s and gives "1:02:05"; a negative time counts as 0.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString HitRowHtml(const CaptionHit& hit) {
    QString html;
    if (hit.ms >= 0) html = HitTimeText(hit.ms) + QLatin1Char(' ');
    int at = 0;
    for (const auto& mark : hit.marks) {
        // A mark that starts inside text already written is skipped: after (0, 5), a mark (3, 4)
        // would repeat two characters.
        if (mark.first < at) continue;
        html += hit.excerpt.mid(at, mark.first - at).toHtmlEscaped();
        html += QLatin1String("<b>") + hit.excerpt.mid(mark.first, mark.second).toHtmlEscaped() +
                QLatin1String("</b>");
        at = mark.first + mark.second;
    }
    html += hit.excerpt.mid(at).toHtmlEscaped();
    return html;
}

QString HitRowText(const CaptionHit& hit) {
    return (hit.ms >= 0 ? HitTimeText(hit.ms) + QLatin1Char(' ') : QString()) + hit.excerpt;
}
