/*
 * Turns the JSON of a course and its user record into what a contents page needs: which entries
 * get a row, the number and exam gate they carry, and the texts they show. PlanContents does the
 * first part in one pass, using ShowsHidden once, ClassifyEntry for each entry and ExamPassed for
 * exams. Numbers and texts are read through JsonInt and JsonText, so a missing or mistyped value
 * becomes 0 or an empty string, not an error. No function depends on an earlier call, and
 * ChooseMediaFile alone looks at the disk.
 */
#include "library/CourseRules.h"

#include "app/Branding.h"
#include "engine/media/MediaFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

int32_t JsonInt(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    const double d = value.toDouble();
    // Compared before converting: a conversion out of range is undefined.
    if (!(d >= double(std::numeric_limits<int32_t>::min()) &&
          d <= double(std::numeric_limits<int32_t>::max())))
        return 0;
    // 2.0 passes and 2.5 gives 0; the range test above has already made the cast below well
    // defined.
    if (std::trunc(d) != d) return 0;
    return int32_t(d);
}

QString JsonText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

QByteArray ItemId(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

bool IsItemId(const QString& text) {
    static const QRegularExpression rx(QStringLiteral("^[0-9A-Fa-f]{24}$"));
    return rx.match(text).hasMatch();
}

bool ShowsHidden(const QJsonObject& user) {
    // A missing or non-numeric "confs" reads as 0, so hidden entries stay hidden; 3 has bit 0 set
    // and shows them, 2 does not.
    return (JsonInt(user.value(QLatin1String("confs"))) & 1) != 0;
}

bool ExamPassed(const QJsonObject& user, const QByteArray& id) {
    // Without this an empty text in "exams" would pass the length test (0 == 0) and the digit
    // test, and count as a match.
    if (id.isEmpty()) return false;
    const QJsonArray exams = user.value(QLatin1String("exams")).toArray();
    for (const QJsonValue& value : exams) {
        const QString text = JsonText(value);
        // Only a text made wholly of hexadecimal digits names an identifier; the
        // lenient decoder would otherwise read "0a-0b" as the bytes of "0a0b".
        if (text.size() != id.size() * 2) continue;
        bool hex = true;
        for (const QChar c : text)
            hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        if (hex && QByteArray::fromHex(text.toLatin1()) == id) return true;
    }
    return false;
}

EntryKind ClassifyEntry(const QJsonObject& entry, bool showHidden) {
    const QString type = JsonText(entry.value(QLatin1String("type")));
    // A missing "stat" reads as 0 and hides the entry too. This comes before the type is looked
    // at, so segments can be hidden as well.
    if (JsonInt(entry.value(QLatin1String("stat"))) == 0 && !showHidden) return EntryKind::Skipped;
    const bool media = type == QLatin1String("vid") || type == QLatin1String("aud");
    // Tested before the identifier: a media entry with neither hosts nor a valid "_id" is Skipped
    // and takes no number, while one with hosts and a bad "_id" becomes Unknown and takes one.
    if (media && entry.value(QLatin1String("cdn")).toArray().isEmpty()) return EntryKind::Skipped;
    if (type == QLatin1String("seg")) return EntryKind::Segment;
    if (media) return IsItemId(JsonText(entry.value(QLatin1String("_id")))) ? EntryKind::Media : EntryKind::Unknown;
    if (type == QLatin1String("txt") || type == QLatin1String("dls")) return EntryKind::Text;
    if (type == QLatin1String("exm")) return EntryKind::Exam;
    return EntryKind::Unknown;
}

QVector<PlannedEntry> PlanContents(const QJsonArray& content, const QJsonObject& user) {
    const bool showHidden = ShowsHidden(user);
    QVector<PlannedEntry> plan;
    plan.reserve(content.size());
    int segment = -1;
    int gate = -1;
    int counter = 0;
    // Example with hidden entries off: seg, vid, exm with "preq" 1, seg with "stat" 0, txt. The
    // vid gets number 1 and no gate, the exm number 2 and no gate; the hidden seg changes nothing,
    // so the txt gets number 3, segment 0 and gate 2.
    for (int i = 0; i < content.size(); ++i) {
        const QJsonObject entry = content.at(i).toObject();
        PlannedEntry planned;
        planned.index = i;
        planned.kind = ClassifyEntry(entry, showHidden);
        switch (planned.kind) {
        case EntryKind::Skipped:
            break;
        case EntryKind::Segment:
            segment = i;
            break;
        default:
            planned.number = ++counter;
            planned.segment = segment;
            // Copied before the exam below may replace it, so a prerequisite exam never gates
            // itself.
            planned.gate = gate;
            if (planned.kind == EntryKind::Exam) {
                planned.passed = ExamPassed(user, ItemId(JsonText(entry.value(QLatin1String("_id")))));
                const QJsonObject exam = entry.value(QLatin1String("exam")).toObject();
                // The gate moves even when the exam is already passed; whoever reads the plan has
                // to look up `passed` at the gate's index.
                if (JsonInt(exam.value(QLatin1String("preq"))) != 0) gate = i;
            }
            break;
        }
        plan.append(planned);
    }
    return plan;
}

int64_t RowDurationSeconds(const QString& type, const QJsonObject& entry) {
    if (type == QLatin1String("vid") || type == QLatin1String("aud"))
        return JsonInt(entry.value(QLatin1String("time"))) / 1000;
    if (type == QLatin1String("txt") || type == QLatin1String("dls"))
        return int64_t(JsonInt(entry.value(QLatin1String("time")))) * 60;
    if (type == QLatin1String("exm"))
        return int64_t(JsonInt(entry.value(QLatin1String("exam")).toObject().value(QLatin1String("time")))) *
               60;
    return 0;
}

QString DurationText(int64_t seconds) {
    if (seconds < 0 || seconds >= 86400) return QString();
    // The range test above keeps the product within int: at most 86399 * 1000 = 86399000.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(seconds * 1000));
    return QLocale::system().toString(time, QStringLiteral("h:mm:ss")).remove(RxZeroHour);
}

bool HasVisibleText(const QString& html) {
    if (html.isEmpty()) return false;
    // Markup alone does not count: "<p><br></p>" is not empty as HTML but leaves nothing to show.
    return !QTextDocumentFragment::fromHtml(html).toPlainText().remove(RxSpace).isEmpty();
}

QString ContentDescriptionHtml(const QString& linkColour, const QString& mark, const QString& description) {
    return QStringLiteral("<style>a {color: ") + linkColour +
           QStringLiteral("}</style><div style='line-height: 1.1;'>") + mark + description +
           QStringLiteral("</div>");
}

QString NumberedName(int number, const QString& name) {
    return QString::number(number) + QStringLiteral(". ") + name;
}

QString CurrentRowStyle(bool current, const QString& background, const QString& text) {
    if (!current) return QString();
    // The selectors depend on the row's class WContent and on the object names "name", "desc" and
    // "time"; renaming one of these loses its styling.
    return QStringLiteral("WContent {background: ") + background +
           QStringLiteral("} #name {font-weight: bold} #desc, #time, #name {color: ") + text +
           QStringLiteral("}");
}

QString TextBody(const QString& text, const QDir& folder) {
    QString body = text;
    // The replacement edits the copy, so the caller's text stays as it was. With the folder
    // "/c/x", "/img/a.png" becomes "/c/x/data/a.png".
    return body.replace(QStringLiteral("/img"), folder.filePath(QStringLiteral("data")), Qt::CaseSensitive);
}

bool SegmentMatches(const QString& term, const QString& name, const QString& description,
                    bool anyRowVisible) {
    // The caller must have filtered the segment's rows first, because their outcome comes in as
    // `anyRowVisible`.
    return term.isEmpty() || anyRowVisible || name.contains(term, Qt::CaseInsensitive) ||
           description.contains(term, Qt::CaseInsensitive);
}

MediaFileChoice ChooseMediaFile(const QDir& folder, const QByteArray& id, const int64_t size[2], bool vlow) {
    MediaFileChoice choice;
    // A second size of 0 means there is no low variant, so the setting is ignored and size[0]
    // applies.
    choice.low = vlow && size[1] != 0;
    choice.path = folder.filePath(MediaFileName(id, choice.low));
    choice.expected = size[choice.low ? 1 : 0];
    QFile file(choice.path);
    choice.exists = QFileInfo(choice.path).isFile();
    // Whole is the header (its length follows from the version byte) plus the media.
    char version = kCurrentVersion;
    const qint64 bytes = choice.exists ? file.size() : 0;
    // For a missing or empty file `version` keeps its default, so a header length can still be
    // worked out.
    if (bytes > 0 && file.open(QIODevice::ReadOnly)) file.getChar(&version);
    // Read as unsigned first: a byte of 0xFF becomes 255 and is clamped to 3, where a signed char
    // could give -1 and end up as 0.
    const int header = HeaderLength(std::clamp(int(static_cast<uint8_t>(version)), 0, 3));
    choice.shorter = bytes < choice.expected + header;
    return choice;
}
