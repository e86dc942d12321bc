#include "player/ExamRules.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The texts of the page, as the learner reads them.
const QString kConnection = QStringLiteral("› ارتباط با سرور برقرار نشد.");
const QString kTimeOver = QStringLiteral("› زمان آزمون پایان یافت.");
const QString kRetry = QStringLiteral("› شرکت مجدد در آزمون پس از: %1");
const QString kMinutes = QStringLiteral("%1 دقیقه");
const QString kHours = QStringLiteral("%1 ساعت");
const QString kDays = QStringLiteral("%1 روز");
const QString kPassedResult =
    QStringLiteral("<div style='color:#098'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</div>");
const QString kFailedResult =
    QStringLiteral("<div style='color:#B05'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</div>");

// Why an exam cannot be held.
const QString kNoQuestions = QStringLiteral("\u203A این آزمون سوالی ندارد.");
const QString kBadExamId = QStringLiteral("\u203A شناسه این آزمون معتبر نیست و آزمون برگزار نمی\u200Cشود.");
const QString kBadQuestionId = QStringLiteral("\u203A شناسه سوال %1 معتبر نیست و آزمون برگزار نمی\u200Cشود.");
const QString kTooManyQuestions =
    QStringLiteral("\u203A این آزمون بیش از 255 سوال دارد و برگزار نمی\u200Cشود.");

// Rounds a / b half up, for a >= 0 and b > 0.
qint64 RoundHalfUp(qint64 a, qint64 b) {
    return (2 * a + b) / (2 * b);
}

QString JsonString(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

} // namespace

QByteArray ExamIdBytes(const QString& hex) {
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{24}$"));
    if (!digits.match(hex).hasMatch()) return {};
    return QByteArray::fromHex(hex.toLatin1());
}

QVector<ExamQuestion> ReadQuestions(const QJsonArray& items) {
    QVector<ExamQuestion> questions;
    questions.reserve(items.size());
    for (const QJsonValue& value : items) {
        const QJsonObject q = value.toObject();
        ExamQuestion question;
        question.id = ExamIdBytes(JsonString(q.value(QLatin1String("_id"))));
        question.text = JsonString(q.value(QLatin1String("desc")));
        question.picture = JsonString(q.value(QLatin1String("img")));
        for (const QJsonValue& option : q.value(QLatin1String("opts")).toArray())
            question.options << JsonString(option);
        questions << question;
    }
    return questions;
}

int ShownOptions(int options) {
    return std::clamp(options, 0, kExamCells);
}

bool ExamGates(const ExamData& exam) {
    return exam.prerequisite && ExamRefusal(exam).isEmpty();
}

int ExamMinutes(int minutes) {
    return std::max(0, minutes);
}

QString ExamRefusal(const ExamData& exam) {
    if (exam.questions.isEmpty()) return kNoQuestions;
    if (exam.id.size() != 12) return kBadExamId;
    if (exam.questions.size() > kMaxExamQuestions) return kTooManyQuestions;
    for (int i = 0; i < exam.questions.size(); ++i) {
        const ExamQuestion& q = exam.questions.at(i);
        // Options past the fourth are left out (ShownOptions): the exam is held.
        if (q.id.size() != 12) return kBadQuestionId.arg(i + 1);
    }
    return {};
}

QString ExamTitleHtml(const QString& name) {
    // The name is plain text: it shows as written, never as markup.
    return QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>") +
           name.toHtmlEscaped() + QStringLiteral("</div>");
}

QString WaitText(int minutes) {
    if (minutes < 61) return kMinutes.arg(minutes);
    if (minutes < 1441) return kHours.arg(RoundHalfUp(minutes, 60));
    return kDays.arg(RoundHalfUp(minutes, 1440));
}

QString ExamConditionsHtml(bool passed, bool prerequisite, int mark, int time, int wait) {
    QStringList parts;
    if (passed)
        parts << QStringLiteral("<span style='white-space: nowrap; color: #098;'>\uE004 گذرانده شده</span>");
    if (prerequisite)
        parts << QStringLiteral(
            "<span style='white-space: nowrap; color: #B05;'>\uE001 پیش نیاز مطالب بعدی</span>");
    if (mark != 0)
        parts << QStringLiteral("<span style='white-space: nowrap'>\uE002 حداقل درصد صحیح: %1</span>")
                     .arg(mark);
    if (time != 0)
        parts << QStringLiteral("<span style='white-space: nowrap'>\uE000 مدت آزمون: %1 دقیقه</span>")
                     .arg(time);
    if (wait != 0)
        parts << QStringLiteral("<span style='white-space: nowrap'>\uE003 شرکت مجدد: %1</span>")
                     .arg(WaitText(wait));
    if (parts.isEmpty()) return {};
    return QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>\u200F") +
           parts.join(QStringLiteral("     ")) + QStringLiteral("</div>");
}

QString ClockText(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString RetryText(qint64 seconds) {
    QString text;
    if (seconds >= 86400) text += QStringLiteral("%1d/").arg(seconds / 86400);
    if (seconds >= 3600) text += QStringLiteral("%1:").arg(seconds % 86400 / 3600);
    if (seconds >= 60) text += QStringLiteral("%1:").arg(seconds % 3600 / 60);
    text += QString::number(seconds % 60);
    return text;
}

QString QuestionHtml(int number, const QString& text) {
    return QStringLiteral("<div>\u200F") + QString::number(number) + QStringLiteral(". ") + text +
           QStringLiteral("</div>");
}

QString OptionHtml(const QString& text) {
    return QStringLiteral("<div>") + text + QStringLiteral("</div>");
}

QString ResultHtml(bool passed, int correct, int count) {
    return (passed ? kPassedResult : kFailedResult).arg(correct).arg(count);
}

QString ConnectionFailedText() {
    return kConnection;
}

QString TimeOverText() {
    return kTimeOver;
}

QString RetryCountdownText(qint64 seconds) {
    return kRetry.arg(RetryText(seconds));
}

ExamTick ExamClockTick(qint64& seconds) {
    ExamTick tick{ClockText(seconds), seconds <= 0};
    --seconds;
    return tick;
}

ExamTick RetryTick(qint64& seconds) {
    ExamTick tick{RetryCountdownText(seconds), seconds <= 1};
    --seconds;
    return tick;
}

std::array<int, kExamCells> ShuffleCells(const std::function<int(int highest)>& random) {
    std::array<int, kExamCells> cells{0, 1, 2, 3};
    for (int i = kExamCells - 1; i >= 1; --i) {
        // A generator that strays out of 0..i must not reach outside the cells.
        const int j = std::clamp(random(i), 0, i);
        std::swap(cells[size_t(i)], cells[size_t(j)]);
    }
    return cells;
}

int ExamPercent(int correct, int count) {
    if (count <= 0) return 0;
    return int(RoundHalfUp(qint64(std::max(0, correct)) * 100, count));
}

bool ExamPassedWith(int correct, int count, int mark) {
    return ExamPercent(correct, count) >= mark;
}

int CorrectAnswers(const QVector<ExamAnswer>& answers) {
    return int(
        std::count_if(answers.begin(), answers.end(), [](const ExamAnswer& a) { return a.chosen == 0; }));
}

QByteArray ExamRecord(const QByteArray& examId, const QVector<ExamAnswer>& answers) {
    QByteArray record = examId;
    record.append(char(quint8(std::min(CorrectAnswers(answers), kMaxExamQuestions))));
    for (const ExamAnswer& a : answers) {
        if (a.chosen < 0) continue;
        record.append(a.question);
        record.append(char(quint8(a.chosen)));
    }
    return record;
}

ExamOutcome EndOutcome(bool passedBefore, bool online, int wait, int correct, int count, int mark) {
    ExamOutcome outcome;
    outcome.percent = ExamPercent(correct, count);
    outcome.passed = outcome.percent >= mark;
    outcome.storeFailed = !outcome.passed && !passedBefore && wait != 0;
    outcome.report = !passedBefore && (outcome.passed || online);
    return outcome;
}

bool StartNeedsService(bool passed, bool online) {
    return online && !passed;
}

StartAnswer StartDecision(int error, int delay) {
    if (error != 0 || delay < 0) return StartAnswer::Failed;
    return delay == 0 ? StartAnswer::Begin : StartAnswer::Wait;
}

qint64 RemainingWait(int wait, qint64 lastFailed, qint64 now) {
    return qint64(wait) * 60 + lastFailed - now;
}

qint64 DelayedAttemptTime(int wait, int delay, qint64 now) {
    return now - (qint64(wait) * 60 - delay);
}
