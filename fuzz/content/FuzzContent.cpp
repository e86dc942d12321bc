/*
 * Lays out a course's content array with PlanContents and stops the process with a trap when the
 * layout, or something read from one of its rows, breaks a rule written down here. Raw bytes enter
 * through FuzzContent, which parses them and hands the array and the user record to CheckContent;
 * a caller that already holds parsed content starts at CheckContent. The plan and the content are
 * walked in step by index, so the plan must hold one entry for each array element.
 */
#include "fuzz/content/FuzzContent.h"

#include "library/CourseRules.h"
#include "player/ExamRules.h"
#include "window/WinRules.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>

namespace {
constexpr size_t kMaxInput = 1 << 20;

// Traps instead of using assert, so a broken promise also stops a build that defines NDEBUG.
void Check(bool promise) {
    if (!promise) __builtin_trap();
}

// The exam as its row hands it to the exam view.
ExamData ReadExam(const QJsonObject& entry) {
    const QJsonObject exam = entry.value(QLatin1String("exam")).toObject();
    ExamData data;
    data.id = ExamIdBytes(JsonText(entry.value(QLatin1String("_id"))));
    data.name = JsonText(entry.value(QLatin1String("name")));
    data.prerequisite = JsonInt(exam.value(QLatin1String("preq"))) != 0;
    data.online = JsonInt(exam.value(QLatin1String("online"))) != 0;
    data.mark = JsonInt(exam.value(QLatin1String("mark")));
    data.time = ExamMinutes(JsonInt(exam.value(QLatin1String("time"))));
    data.wait = ExamMinutes(JsonInt(exam.value(QLatin1String("wait"))));
    data.questions = ReadQuestions(entry.value(QLatin1String("items")).toArray());
    return data;
}
} // namespace

int CheckContent(const QJsonArray& content, const QJsonObject& user, bool accepted) {
    const QVector<PlannedEntry> plan = PlanContents(content, user);
    Check(plan.size() == content.size());
    int rows = 0;
    for (int i = 0; i < plan.size(); ++i) {
        const PlannedEntry& p = plan.at(i);
        Check(p.index == i);
        const QJsonObject entry = content.at(i).toObject();
        const QString type = JsonText(entry.value(QLatin1String("type")));
        if (p.kind == EntryKind::Skipped || p.kind == EntryKind::Segment) {
            Check(p.number == 0);
        } else {
            // Numbers run from 1 without gaps over the entries that are neither skipped nor
            // segments: the kinds Segment, Text, Exam get 0, 1, 2.
            Check(p.number == ++rows);
            // Segment and gate are indexes of entries in the same plan, negative for none. Being
            // below i, they can name neither the row itself nor a later one.
            Check(p.segment < i && (p.segment < 0 || plan.at(p.segment).kind == EntryKind::Segment));
            Check(p.gate < i && (p.gate < 0 || plan.at(p.gate).kind == EntryKind::Exam));
        }
        Check(!p.passed || p.kind == EntryKind::Exam);

        const QString id = JsonText(entry.value(QLatin1String("_id")));
        if (IsItemId(id)) Check(ItemId(id).size() == 12);
        if (accepted && (type == QLatin1String("vid") || type == QLatin1String("aud")))
            Check(p.kind != EntryKind::Unknown);

        const int64_t seconds = RowDurationSeconds(type, entry);
        const QString label = DurationText(seconds);
        // A label is due for 0 to 86399 seconds: 86399 must give a text, while -1 and 86400 must
        // give an empty one.
        Check(label.isEmpty() == (seconds < 0 || seconds >= 86400));

        if (p.kind == EntryKind::Text) {
            // "/img" becomes the data folder's path, which holds no "/img" of its own.
            const QString text = JsonText(entry.value(QLatin1String("text")));
            const QString body = TextBody(text, QDir(QStringLiteral("/q")));
            Check(!body.contains(QLatin1String("/img")) && body.size() >= text.size());
        }
        if (type == QLatin1String("exm")) {
            const ExamData exam = ReadExam(entry);
            const QString refusal = ExamRefusal(exam);
            if (refusal.isEmpty()) {
                Check(exam.id.size() == 12);
                Check(!exam.questions.isEmpty() && exam.questions.size() <= kMaxExamQuestions);
                for (const ExamQuestion& q : exam.questions) {
                    Check(q.id.size() == 12);
                    const int shown = ShownOptions(q.options.size());
                    Check(shown >= 0 && shown <= kExamCells && shown <= q.options.size());
                }
            }
            if (accepted) Check(refusal.isEmpty());
            // An exam may gate only when it is marked as a prerequisite and can be held.
            Check(!ExamGates(exam) || (exam.prerequisite && refusal.isEmpty()));
            Check(exam.time >= 0 && exam.wait >= 0);
        }
    }

    // An empty array is fine here: QJsonArray::at gives an undefined value past the end, and
    // toObject turns that into an empty object.
    const QString skip = JsonText(content.at(0).toObject().value(QLatin1String("img")));
    const QStringList pictures = ContentPictures(content, skip);
    // A set drops duplicates, so equal sizes mean that no picture is listed twice.
    Check(QSet<QString>(pictures.begin(), pictures.end()).size() == pictures.size());
    for (const QString& name : pictures)
        Check(!name.isEmpty() && name != skip);
    return rows;
}

int FuzzContent(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return -1;
    // Borrows the input without copying it, so data must stay in place while bytes is in use. The
    // size limit above keeps the cast to int in range.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isArray()) return CheckContent(doc.array(), QJsonObject(), false);
    if (!doc.isObject()) return -1;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("content")).isArray()) return -1;
    return CheckContent(o.value(QLatin1String("content")).toArray(),
                        o.value(QLatin1String("user")).toObject(), false);
}
