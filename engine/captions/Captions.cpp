#include "engine/captions/Captions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

QString Cue::Plain() const {
    QString out;
    for (const CueSpan& span : spans) out += span.text;
    return out;
}

namespace {

void Append(QVector<CueSpan>& spans, const QString& text, bool bold, bool italic) {
    if (text.isEmpty()) return;
    if (!spans.isEmpty() && spans.last().bold == bold && spans.last().italic == italic) {
        spans.last().text += text;
        return;
    }
    spans.append(CueSpan{text, bold, italic});
}

// The entity at text[at] ('&'): its text and length, or an empty text.
QString Entity(const QString& text, int at, int* length) {
    static const struct {
        const char* name;
        char16_t ch;
    } kKnown[] = {{"&amp;", u'&'},  {"&lt;", u'<'},      {"&gt;", u'>'},      {"&quot;", u'"'},
                  {"&apos;", u'\''}, {"&nbsp;", u'\u00A0'}, {"&lrm;", u'\u200E'}, {"&rlm;", u'\u200F'}};
    for (const auto& known : kKnown) {
        const QLatin1String name(known.name);
        if (text.midRef(at, name.size()) == name) {
            *length = name.size();
            return QString(QChar(known.ch));
        }
    }
    return QString();
}

// The tag name of a tag's inside ("b.loud", "/i", "v Anna"): up to the first
// class dot or white space, lower-cased.
QString TagName(const QString& inside) {
    int end = 0;
    while (end < inside.size() && inside.at(end) != QLatin1Char('.') && !inside.at(end).isSpace()) ++end;
    return inside.left(end).toLower();
}

} // namespace

QString DecodeCaptionBytes(const QByteArray& bytes) {
    QByteArray head = bytes.left(kCaptionReadCap);
    const bool marked = head.startsWith("\xEF\xBB\xBF");
    if (marked) head.remove(0, 3);
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForMib(106)->toUnicode(head.constData(), head.size(), &state); // UTF-8
    if (!marked && state.invalidChars > 0) {
        int wellFormed = 0; // letters beyond ASCII that read as UTF-8
        for (const QChar c : qAsConst(text))
            if (c.unicode() >= 0x80 && c.unicode() != 0xFFFD) ++wellFormed;
        // Mostly not UTF-8, and not saying it is: the Windows code page of Arabic
        // script, in which Farsi and Arabic subtitles are still often saved.
        if (wellFormed <= state.invalidChars)
            if (QTextCodec* arabic = QTextCodec::codecForName("windows-1256"))
                text = arabic->toUnicode(head.constData(), head.size());
    }
    text.remove(QChar(0xFFFD));
    text.remove(QChar(0));
    return text;
}

namespace {

QStringList Lines(const QString& text) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(kBreak);
}

bool StartsWord(const QString& line, const QString& word) {
    return line.startsWith(word) && (line.size() == word.size() || line.at(word.size()).isSpace());
}

// Parses "start --> end [settings]" into the cue's times; false when not a timing line.
bool ParseTiming(const QString& line, bool comma, Cue* cue) {
    const int arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 0) return false;
    const QString left = line.left(arrow).trimmed();
    const QString right = line.mid(arrow + 3).trimmed();
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    const QString endText = right.section(kSpace, 0, 0);
    cue->start = ParseCueTime(left, comma);
    cue->end = ParseCueTime(endText, comma);
    return true;
}

// The shared block reader: blocks are split by blank lines; a block is a cue when
// its first or second line holds the times. A timing line inside a block's text
// starts a new cue (files that forget a blank line keep their cues).
QVector<Cue> ReadBlocks(const QString& text, bool vtt) {
    static const QRegularExpression kAssTag(QStringLiteral("\\{\\\\[^}]*\\}"));
    const QStringList lines = Lines(text);
    QVector<Cue> cues;
    int i = 0;
    if (vtt && !lines.isEmpty() && StartsWord(lines.at(0), QStringLiteral("WEBVTT"))) {
        // The header block: up to the first blank line.
        while (i < lines.size() && !lines.at(i).trimmed().isEmpty()) ++i;
    }
    // The end of the block i is in. A block of many cues without blank lines between
    // them is measured once, not again for each cue in it.
    int end = 0;
    while (i < lines.size()) {
        if (lines.at(i).trimmed().isEmpty()) {
            ++i;
            continue;
        }
        if (end <= i) {
            end = i;
            while (end < lines.size() && !lines.at(end).trimmed().isEmpty()) ++end;
        }
        const QString& first = lines.at(i);
        if (vtt && (StartsWord(first, QStringLiteral("NOTE")) || StartsWord(first, QStringLiteral("STYLE")) ||
                    StartsWord(first, QStringLiteral("REGION")))) {
            i = end;
            continue;
        }
        int timing = -1;
        for (int k = i; k < end && k <= i + 1; ++k)
            if (lines.at(k).contains(QLatin1String("-->"))) {
                timing = k;
                break;
            }
        if (timing < 0) {
            i = end;
            continue;
        }
        Cue cue;
        ParseTiming(lines.at(timing), !vtt, &cue);
        QStringList body;
        int k = timing + 1;
        for (; k < end; ++k) {
            if (lines.at(k).contains(QLatin1String("-->"))) {
                Cue probe;
                ParseTiming(lines.at(k), !vtt, &probe);
                if (probe.start >= 0 && probe.end >= 0) break;
            }
            body << lines.at(k);
        }
        // A number line right before a timing line inside the text belongs to the next cue.
        if (k < end && !vtt && !body.isEmpty()) {
            bool number = false;
            body.last().trimmed().toUInt(&number);
            if (number) body.removeLast();
        }
        QString cueText = body.join(QLatin1Char('\n'));
        if (!vtt) cueText.remove(kAssTag);
        cue.spans = ParseCueMarkup(cueText);
        if (cue.start >= 0 && cue.end > cue.start && !cue.Plain().trimmed().isEmpty()) cues.append(cue);
        i = k;
    }
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return cues;
}

} // namespace

QVector<CueSpan> ParseCueMarkup(const QString& text) {
    QVector<CueSpan> spans;
    int bold = 0, italic = 0;
    QString run;
    auto flush = [&] {
        Append(spans, run, bold > 0, italic > 0);
        run.clear();
    };
    // The first '>' after the last '<' looked at (-1: there is none): a text of many
    // '<' and no '>' is searched once, not once for each of them.
    int close = 0;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            if (close >= 0 && close <= i) close = text.indexOf(QLatin1Char('>'), i + 1);
            if (close < 0) {
                run += c;
                ++i;
                continue;
            }
            const QString inside = text.mid(i + 1, close - i - 1).trimmed();
            const bool closing = inside.startsWith(QLatin1Char('/'));
            QString name = TagName(closing ? inside.mid(1) : inside);
            if (name.endsWith(QLatin1Char('/'))) name.chop(1);
            if (name == QLatin1String("b") || name == QLatin1String("i")) {
                flush();
                int& depth = name == QLatin1String("b") ? bold : italic;
                depth = closing ? std::max(0, depth - 1) : depth + 1;
            } else if (name == QLatin1String("br") && !closing) {
                run += QLatin1Char('\n');
            }
            // Any other tag (class, voice, ruby, timestamps, fonts) goes; its text stays.
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {
            int length = 0;
            const QString decoded = Entity(text, i, &length);
            if (!decoded.isEmpty()) {
                run += decoded;
                i += length;
                continue;
            }
        }
        run += c;
        ++i;
    }
    flush();
    return spans;
}

qint64 ParseCueTime(const QString& text, bool comma) {
    static const QRegularExpression kDot(QStringLiteral("^(?:(\\d+):)?([0-5]\\d):([0-5]\\d)\\.(\\d{3})$"));
    static const QRegularExpression kComma(QStringLiteral("^(?:(\\d+):)?([0-5]\\d):([0-5]\\d)[.,](\\d{3})$"));
    const QRegularExpressionMatch m = (comma ? kComma : kDot).match(text);
    if (!m.hasMatch()) return -1;
    const QString hoursText = m.captured(1);
    if (hoursText.size() > 6) return -1;
    const qint64 hours = hoursText.isEmpty() ? 0 : hoursText.toLongLong();
    return ((hours * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 + m.captured(4).toInt();
}

QVector<Cue> ReadVtt(const QByteArray& bytes) {
    return ReadBlocks(DecodeCaptionBytes(bytes), true);
}

QVector<Cue> ReadSrt(const QByteArray& bytes) {
    return ReadBlocks(DecodeCaptionBytes(bytes), false);
}

QVector<Cue> ReadCaptions(const QByteArray& bytes) {
    const int skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArray head = bytes.mid(skip, 7);
    const bool vtt = head.startsWith("WEBVTT") && (head.size() == 6 || QChar(head.at(6)).isSpace());
    return vtt ? ReadVtt(bytes) : ReadSrt(bytes);
}

QVector<Cue> LoadCaptions(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ReadCaptions(file.read(kCaptionReadCap));
}

QVector<Cue> ClipCues(QVector<Cue> cues, qint64 durationMs) {
    if (durationMs <= 0) return cues;
    QVector<Cue> out;
    out.reserve(cues.size());
    for (Cue& cue : cues) {
        if (cue.start >= durationMs) continue;
        cue.end = std::min(cue.end, durationMs);
        out.append(std::move(cue));
    }
    return out;
}

QVector<int> CuesAt(const QVector<Cue>& cues, qint64 ms) {
    const auto after =
        std::upper_bound(cues.begin(), cues.end(), ms, [](qint64 t, const Cue& c) { return t < c.start; });
    QVector<int> shown;
    for (auto it = cues.begin(); it != after; ++it)
        if (it->end > ms) shown.append(int(it - cues.begin()));
    return shown;
}

QString CueHtml(const QVector<Cue>& shown) {
    QStringList parts;
    for (const Cue& cue : shown) {
        QString html;
        for (const CueSpan& span : cue.spans) {
            QString piece = span.text.toHtmlEscaped();
            piece.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            if (span.italic) piece = QLatin1String("<i>") + piece + QLatin1String("</i>");
            if (span.bold) piece = QLatin1String("<b>") + piece + QLatin1String("</b>");
            html += piece;
        }
        parts << html;
    }
    return parts.join(QLatin1String("<br>"));
}

bool CueRightToLeft(const Cue& cue) {
    return cue.Plain().isRightToLeft();
}

QStringList CaptionFileNames(const QString& hexId) {
    return {hexId + QLatin1String(".vtt"), hexId + QLatin1String(".srt")};
}

bool IsCaptionFileName(const QString& name) {
    static const QRegularExpression kName(QStringLiteral("^[0-9a-f]{24}\\.(vtt|srt)$"));
    return kName.match(name).hasMatch();
}

QString FindCaptionFile(const QString& folder, const QByteArray& id) {
    if (folder.isEmpty() || id.isEmpty()) return QString();
    const QDir dir(folder);
    const QStringList names = CaptionFileNames(QString::fromLatin1(id.toHex()));
    for (const QString& name : names) {
        const QFileInfo file(dir.filePath(name));
        if (file.isFile()) return file.filePath();
    }
    // What came with the media comes first; the service's copy is kept apart with
    // the course's other fetched files.
    const QFileInfo fetched(dir.filePath(QStringLiteral("data/") + names.constFirst()));
    return fetched.isFile() ? fetched.filePath() : QString();
}
