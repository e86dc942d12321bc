/*
 * Decides from names, paths and facts gathered beforehand how a folder of lectures reads as a
 * course: order, shown names, kinds, ids, skips, captions, and what stays of a half-finished
 * import. The functions keep no state but constant tables and patterns built on first use, so they
 * can be called in any order. One pair of splitters defines where an extension begins for kinds,
 * shown names and caption matching alike, and one hash helper makes every id, so a change in
 * either shows up in several rules at once.
 */
#include "library/FolderRules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace FolderRules {

namespace {

// A text of the folder import in the learner's language (the English text where no
// catalogue is loaded, as in the library tool). Safe on any thread.
QString Tr(const char* text) {
    return QCoreApplication::translate("FolderImport", text);
}


// A dot in first place starts no extension: ".mp4" has none, while "a.tar.GZ" gives "gz".
QString Extension(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// Cuts at the same dot as Extension, so "04 Loops.en.srt" gives "04 Loops.en", and CaptionBelongs
// can still see the language part.
QString BaseName(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? fileName : fileName.left(dot);
}

// Keeps the first 12 of the 32 bytes of SHA-256. Another hash, length or input text would change
// every id and so cut the tie to what is stored under the old ones.
QByteArray Digest12(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(12);
}

} // namespace

// Each name has its own index, because digit runs of equal value can differ in length ("007" and
// "7").
int NaturalCompare(const QString& a, const QString& b) {
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare the values without their leading zeros: longer is larger.
            int si = i, sj = j;
            // Stops before the last digit, so that "000" still leaves one "0" to compare.
            while (si < ei - 1 && a[si] == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b[sj] == QLatin1Char('0'))
                ++sj;
            // "10" has two digits and "9" one, so it is larger. No run is turned into a number, so
            // a long one cannot overflow.
            if (ei - si != ej - sj) return (ei - si) < (ej - sj) ? -1 : 1;
            for (int k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything so far was equal, so the name with text left over comes later: "Loop" before
    // "Loops".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return a.compare(b); // equal but for case or leading zeros: a fixed order still
}

QString ShownName(const QString& name, bool isFile) {
    QString shown = isFile ? BaseName(name) : name;
    // Done before the match, so that "07_Intro" has the space after its number that the pattern
    // asks for.
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    // The number needs a separator or white space after it: "2) Loops" becomes "Loops", but "3D
    // Shapes" keeps its 3.
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+(\\s*[.)\\-:]+\\s*|\\s+)"));
    const QRegularExpressionMatch m = number.match(shown);
    if (m.hasMatch()) {
        const QString rest = shown.mid(m.capturedEnd()).trimmed();
        if (!rest.isEmpty()) shown = rest;
    }
    return shown.simplified();
}

// A name without an extension, such as "README", is in none of the lists and becomes a download.
Kind KindOf(const QString& fileName) {
    static const QStringList video = {"mp4", "m4v", "mkv", "webm", "mov", "avi"};
    static const QStringList audio = {"mp3", "m4a", "aac", "ogg", "opus", "flac", "wav"};
    static const QStringList text = {"md", "markdown", "txt", "html", "htm"};
    static const QStringList caption = {"srt", "vtt"};
    static const QStringList picture = {"jpg", "jpeg", "png", "gif", "webp", "svg"};
    const QString ext = Extension(fileName);
    if (video.contains(ext)) return Kind::Video;
    if (audio.contains(ext)) return Kind::Audio;
    if (text.contains(ext)) return Kind::Text;
    if (caption.contains(ext)) return Kind::Caption;
    if (picture.contains(ext)) return Kind::Picture;
    return Kind::Download;
}

bool IsCoursePicture(const QString& fileName) {
    // Anchored at both ends and meant for a bare file name: "my cover.png" or a path with folders
    // does not match.
    static const QRegularExpression rx(QStringLiteral("^(card|cover|folder)\\.(jpe?g|png|webp)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return rx.match(fileName).hasMatch();
}

// The "item" prefix keeps these ids apart from course ids made of the same text. A renamed or
// moved file gets a new id.
QByteArray ItemId(const QString& relativePath) {
    return Digest12("item\n" + relativePath.toUtf8());
}

QByteArray CourseId(const QString& canonicalFolder) {
    return Digest12("course\n" + canonicalFolder.toUtf8());
}

QByteArray LocalGroupId() {
    return Digest12("local group");
}

// The first reason that applies wins, so the order of the checks decides what the skipped list
// says. The name checks come first and hold for folders as well.
QString SkipReason(const EntryFacts& f, bool* silent) {
    if (silent) *silent = false;
    if (f.name.startsWith(QLatin1Char('.'))) {
        if (silent) *silent = true;
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "hidden"));
    }
    if (!f.nameDecodes) return Tr(QT_TRANSLATE_NOOP("FolderImport", "the name cannot be read as a file name"));
    for (const QChar c : f.name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Tr(QT_TRANSLATE_NOOP("FolderImport", "the name holds a control character"));
    // Counts UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are refused.
    if (f.name.toUtf8().size() > 255) return Tr(QT_TRANSLATE_NOOP("FolderImport", "the name is longer than 255 bytes"));
    // A link to a file inside the folder passes these three checks and is then judged like a plain
    // file.
    if (f.symLink) {
        if (!f.targetExists) return Tr(QT_TRANSLATE_NOOP("FolderImport", "a symbolic link to nothing"));
        if (!f.targetInside) return Tr(QT_TRANSLATE_NOOP("FolderImport", "a symbolic link leading out of the folder"));
        if (f.isFolder) return Tr(QT_TRANSLATE_NOOP("FolderImport", "a symbolic link to a folder"));
    }
    // Must come before the file checks, which would refuse a folder as not being a plain file.
    if (f.isFolder) return QString();
    if (!f.isFile) return Tr(QT_TRANSLATE_NOOP("FolderImport", "not a plain file"));
    if (!f.readable) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be read"));
    if (f.size == 0) return Tr(QT_TRANSLATE_NOOP("FolderImport", "an empty file"));
    return QString();
}

bool CaptionBelongs(const QString& captionName, const QString& lessonName) {
    const QString caption = BaseName(captionName);
    const QString lesson = BaseName(lessonName);
    if (lesson.isEmpty()) return false;
    if (caption.compare(lesson, Qt::CaseInsensitive) == 0) return true;
    // The dot is part of the comparison, so "04 Loops2.srt" does not go to "04 Loops.mkv".
    if (!caption.startsWith(lesson + QLatin1Char('.'), Qt::CaseInsensitive)) return false;
    const QString language = caption.mid(lesson.size() + 1);
    // "04 Loops.part.en.srt" leaves "part.en" here and is refused for "04 Loops.mkv"; it belongs
    // to a lesson named "04 Loops.part".
    return !language.isEmpty() && !language.contains(QLatin1Char('.')) && language.size() <= 16;
}

QByteArray SrtToVtt(const QByteArray& srt) {
    QByteArray text = srt;
    // The mark has to go first, or the "WEBVTT" test below would miss a file that starts with it.
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    // Pairs before single returns, otherwise each "\r\n" would become two line ends and split the
    // cues.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    if (text.startsWith("WEBVTT")) return text;
    // "00:01:02,500 --> 00:01:04,000" becomes "00:01:02.500 --> 00:01:04.000"; the last group
    // carries over whatever follows the times.
    static const QRegularExpression times(
        QStringLiteral("^(\\d+:\\d{2}:\\d{2})[,.](\\d{3})\\s*-->\\s*(\\d+:\\d{2}:\\d{2})[,.](\\d{3})(.*)$"));
    QByteArray out = "WEBVTT\n\n";
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const QString s = QString::fromUtf8(line);
        const QRegularExpressionMatch m = times.match(s);
        if (m.hasMatch()) {
            out += QStringLiteral("%1.%2 --> %3.%4%5")
                       .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5))
                       .toUtf8();
        } else {
            // The original bytes are written, not the decoded text, so bytes that are not valid
            // UTF-8 pass through unchanged.
            out += line;
        }
        out += '\n';
    }
    // The split yields an empty last piece after a final line end; this brings the end back to one
    // "\n".
    while (out.endsWith("\n\n"))
        out.chop(1);
    return out;
}

QString PlainTextHtml(const QString& text) {
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n+"));
    const QStringList paragraphs = normal.split(blank, Qt::SkipEmptyParts);
    QString html;
    for (const QString& p : paragraphs) {
        // Escaping comes before the line breaks are put in, or the "<br>" tags would be escaped
        // too and show as text.
        QString escaped = p.trimmed().toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (!escaped.isEmpty()) html += QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
    }
    return html;
}

bool IsRelativeReference(const QString& address) {
    if (address.isEmpty() || address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1Char('#')))
        return false;
    const QUrl url(address);
    // "img/a.png" passes; "mailto:x" has a scheme, and "?x=1" has no path, so both are refused.
    return url.isValid() && url.scheme().isEmpty() && url.host().isEmpty() && !url.path().isEmpty();
}

namespace {

// A missing key or a value of another type reads as false, so such an entry counts as written.
bool Pending(const QJsonValue& entry) {
    return entry.toObject().value(QLatin1String("importing")).toBool();
}

bool Segment(const QJsonValue& entry) {
    return entry.toObject().value(QLatin1String("type")).toString() == QLatin1String("seg");
}

} // namespace

bool HoldsPendingEntries(const QJsonArray& content) {
    return std::any_of(content.begin(), content.end(), Pending);
}

// With segment A holding one written and one pending entry, and segment B holding one pending
// entry, only A and its written entry remain.
QJsonArray WithoutPendingEntries(const QJsonArray& content) {
    QJsonArray kept;
    for (int i = 0; i < content.size(); ++i) {
        if (Pending(content[i])) continue;
        if (Segment(content[i])) {
            // The entries of this segment, up to the next one.
            int written = 0, pending = 0;
            for (int j = i + 1; j < content.size() && !Segment(content[j]); ++j)
                ++(Pending(content[j]) ? pending : written);
            // The pending count must be above zero, or a segment that was empty from the start
            // would be dropped too.
            if (written == 0 && pending > 0) continue;
        }
        kept.append(content[i]);
    }
    return kept;
}

} // namespace FolderRules
