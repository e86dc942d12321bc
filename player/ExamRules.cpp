/*
 * Reads an exam's questions, decides whether the exam can be held, words its texts and works out
 * its clocks, score, record and outcome. The functions keep no state between calls; the tick
 * functions count down a variable the caller owns. ExamRefusal is the gatekeeper, and ExamGates
 * builds on it. At the end of an attempt the correct answers become a rounded percentage, and that
 * percentage is compared with the pass mark.
 */
#include "player/ExamRules.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The direction mark that opens a paragraph in the interface's reading direction.
QString Mark(bool ltr) {
    return ltr ? QStringLiteral("\u200E") : QStringLiteral("\u200F");
}

// Rounds a / b half up, for a >= 0 and b > 0.
qint64 RoundHalfUp(qint64 a, qint64 b) {
    // Doubling both sides keeps the half in whole numbers: 90 / 60 is 240 / 120 = 2, while 89 / 60
    // is 238 / 120 = 1.
    return (2 * a + b) / (2 * b);
}

QString JsonString(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

} // namespace

QByteArray ExamIdBytes(const QString& hex) {
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{24}$"));
    // fromHex skips characters that are not hex digits, so malformed text could still yield bytes.
    // The pattern lets through 24 digits, which make 12 bytes; other text gives an empty id, which
    // ExamRefusal finds by its size.
    if (!digits.match(hex).hasMatch()) return {};
    return QByteArray::fromHex(hex.toLatin1());
}

QVector<ExamQuestion> ReadQuestions(const QJsonArray& items) {
    QVector<ExamQuestion> questions;
    questions.reserve(items.size());
    for (const QJsonValue& value : items) {
        // An entry that is not an object, or lacks a field, still becomes a question with empty
        // parts. Dropping it would shift the numbers of the questions after it and hide the bad id
        // from ExamRefusal.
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
    // A refused exam cannot be passed, so gating on it would keep the rows after it closed for
    // good.
    return exam.prerequisite && ExamRefusal(exam).isEmpty();
}

int ExamMinutes(int minutes) {
    return std::max(0, minutes);
}

// The first failing check supplies the text, and an empty result means the exam can be held. The
// question count is checked before the ids are walked.
QString ExamRefusal(const ExamData& exam) {
    if (exam.questions.isEmpty())
        return QCoreApplication::translate("MExam", "› This exam has no questions.");
    // ExamRecord joins its fields without lengths or separators, so an id of another size would
    // shift everything behind it.
    if (exam.id.size() != 12)
        return QCoreApplication::translate("MExam",
                                           "› This exam's identifier is not valid: it cannot be held.");
    // ExamRecord keeps the number of correct answers in a single byte, which ends at 255.
    if (exam.questions.size() > kMaxExamQuestions)
        return QCoreApplication::translate("MExam",
                                           "› This exam has more than 255 questions: it cannot be held.");
    for (int i = 0; i < exam.questions.size(); ++i) {
        const ExamQuestion& q = exam.questions.at(i);
        // Options past the fourth are left out (ShownOptions): the exam is held.
        if (q.id.size() != 12)
            return QCoreApplication::translate(
                       "MExam", "› The identifier of question %1 is not valid: the exam cannot be held.")
                .arg(i + 1);
    }
    return {};
}

QString UnansweredText(int unanswered) {
    return QCoreApplication::translate("MExam", "%n question(s) are not answered. End the exam?", nullptr,
                                       unanswered);
}

QString ExamTitleHtml(const QString& name) {
    // The name is plain text: it shows as written, never as markup.
    return QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>") +
           name.toHtmlEscaped() + QStringLiteral("</div>");
}

// Minutes are shown up to 60, hours up to 1440, then days, rounded half up: 61 gives 1 hour, 90
// gives 2 hours, 1440 gives 24 hours and 2160 gives 2 days.
QString WaitText(int minutes) {
    if (minutes < 61) return QCoreApplication::translate("MExam", "%n minute(s)", nullptr, minutes);
    if (minutes < 1441) {
        const int hours = int(RoundHalfUp(minutes, 60));
        return QCoreApplication::translate("MExam", "%n hour(s)", nullptr, hours);
    }
    const int days = int(RoundHalfUp(minutes, 1440));
    return QCoreApplication::translate("MExam", "%n day(s)", nullptr, days);
}

QString ExamConditionsHtml(bool passed, bool prerequisite, int mark, int time, int wait, bool ltr) {
    // Each part: its icon of the bold font, a space, its words.
    const auto part = [](const QString& open, QChar icon, const QString& words) {
        return open + icon + QLatin1Char(' ') + words + QStringLiteral("</span>");
    };
    const QString plain = QStringLiteral("<span style='white-space: nowrap'>");
    QStringList parts;
    if (passed)
        parts << part(QStringLiteral("<span style='white-space: nowrap; color: #098;'>"), QChar(0xE004),
                      QCoreApplication::translate("MExam", "Passed"));
    if (prerequisite)
        parts << part(QStringLiteral("<span style='white-space: nowrap; color: #B05;'>"), QChar(0xE001),
                      QCoreApplication::translate("MExam", "Needed for the lessons after it"));
    if (mark != 0)
        parts << part(plain, QChar(0xE002), QCoreApplication::translate("MExam", "Pass mark: %1%").arg(mark));
    if (time != 0)
        parts << part(plain, QChar(0xE000),
                      QCoreApplication::translate("MExam", "Exam time: %n minute(s)", nullptr, time));
    if (wait != 0)
        parts << part(plain, QChar(0xE003),
                      QCoreApplication::translate("MExam", "Retake after: %1").arg(WaitText(wait)));
    if (parts.isEmpty()) return {};
    // pre-wrap keeps the five spaces between the parts, which HTML would otherwise collapse to
    // one. The parts themselves do not wrap, so a line can break only between them.
    return QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>") +
           Mark(ltr) + parts.join(QStringLiteral("     ")) + QStringLiteral("</div>");
}

QString ClockText(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A larger unit appears once the wait reaches it, and numbers are not padded: 59 gives "59", 3605
// gives "1:0:5" and 90061 gives "1d/1:1:1".
QString RetryText(qint64 seconds) {
    QString text;
    if (seconds >= 86400) text += QStringLiteral("%1d/").arg(seconds / 86400);
    if (seconds >= 3600) text += QStringLiteral("%1:").arg(seconds % 86400 / 3600);
    if (seconds >= 60) text += QStringLiteral("%1:").arg(seconds % 3600 / 60);
    text += QString::number(seconds % 60);
    return text;
}

QString QuestionHtml(int number, const QString& text, bool ltr) {
    return QStringLiteral("<div>") + Mark(ltr) + QString::number(number) + QStringLiteral(". ") + text +
           QStringLiteral("</div>");
}

QString OptionHtml(const QString& text) {
    return QStringLiteral("<div>") + text + QStringLiteral("</div>");
}

QString ResultHtml(bool passed, int correct, int count) {
    // The count of questions is the number the words agree with.
    if (passed)
        return QStringLiteral("<div style='color:#098'>") +
               QCoreApplication::translate(
                   "MExam", "› You answered %1 of %n question(s) correctly and reached the pass mark.",
                   nullptr, count)
                   .arg(correct) +
               QStringLiteral("</div>");
    return QStringLiteral("<div style='color:#B05'>") +
           QCoreApplication::translate(
               "MExam", "› You answered %1 of %n question(s) correctly and did not reach the pass mark.",
               nullptr, count)
               .arg(correct) +
           QStringLiteral("</div>");
}

QString ConnectionFailedText() {
    return QCoreApplication::translate("MExam", "› The course service could not be reached.");
}

QString TimeOverText() {
    return QCoreApplication::translate("MExam", "› The exam time is over.");
}

QString RetryCountdownText(qint64 seconds) {
    return QCoreApplication::translate("MExam", "› You can retake the exam in: %1").arg(RetryText(seconds));
}

// The text is made before the count drops, so a start at 2 shows 2, 1 and 0, and the tick that
// shows 0 is the last.
ExamTick ExamClockTick(qint64& seconds) {
    ExamTick tick{ClockText(seconds), seconds <= 0};
    --seconds;
    return tick;
}

ExamTick RetryTick(qint64& seconds) {
    // Ends one tick earlier than the exam clock: a start at 2 shows 2 and 1, and the counter is 0
    // after the last tick.
    ExamTick tick{RetryCountdownText(seconds), seconds <= 1};
    --seconds;
    return tick;
}

std::array<int, kExamCells> ShuffleCells(const std::function<int(int highest)>& random) {
    std::array<int, kExamCells> cells{0, 1, 2, 3};
    // A Fisher-Yates shuffle from the last cell down: each order is equally likely if random(i) is
    // uniform over 0..i, both ends included. A generator that returns 0 each time gives 1, 2, 3,
    // 0.
    for (int i = kExamCells - 1; i >= 1; --i) {
        // A generator that strays out of 0..i must not reach outside the cells.
        const int j = std::clamp(random(i), 0, i);
        std::swap(cells[size_t(i)], cells[size_t(j)]);
    }
    return cells;
}

int ExamPercent(int correct, int count) {
    if (count <= 0) return 0;
    // 2 correct of 3 is 403 / 6 = 67 percent, so a mark of 67 is reached though the exact share is
    // lower.
    return int(RoundHalfUp(qint64(std::max(0, correct)) * 100, count));
}

bool ExamPassedWith(int correct, int count, int mark) {
    return ExamPercent(correct, count) >= mark;
}

int CorrectAnswers(const QVector<ExamAnswer>& answers) {
    // Option 0 of the course data is the correct one, so `chosen` must hold the option's index
    // there and not the shuffled cell.
    return int(
        std::count_if(answers.begin(), answers.end(), [](const ExamAnswer& a) { return a.chosen == 0; }));
}

QByteArray ExamRecord(const QByteArray& examId, const QVector<ExamAnswer>& answers) {
    QByteArray record = examId;
    // The cap keeps the count from wrapping in its byte, where 256 would read as 0.
    record.append(char(quint8(std::min(CorrectAnswers(answers), kMaxExamQuestions))));
    for (const ExamAnswer& a : answers) {
        // A negative choice means unanswered and leaves no entry. With 12-byte ids, choices 0, 2
        // and -1 give 12 + 1 + 2 * 13 = 39 bytes, with a count byte of 1.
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
    // A failure matters for a later start only if a wait is set and the exam was not passed
    // before.
    outcome.storeFailed = !outcome.passed && !passedBefore && wait != 0;
    // A first pass is reported even offline, a failure only online.
    outcome.report = !passedBefore && (outcome.passed || online);
    return outcome;
}

bool StartNeedsService(bool passed, bool online) {
    return online && !passed;
}

StartAnswer StartDecision(int error, int delay) {
    // The error is tested first, so a delay of 0 that comes with an error does not begin the exam.
    if (error != 0 || delay < 0) return StartAnswer::Failed;
    return delay == 0 ? StartAnswer::Begin : StartAnswer::Wait;
}

qint64 RemainingWait(int wait, qint64 lastFailed, qint64 now) {
    // `wait` is in minutes, the rest in seconds: wait 30, failed at 1000 and now 1600 leave 1200.
    // Zero or less means the wait is over.
    return qint64(wait) * 60 + lastFailed - now;
}

qint64 DelayedAttemptTime(int wait, int delay, qint64 now) {
    // The inverse of RemainingWait: wait 30, delay 1200 and now 1600 give 1000, the failure time
    // from which RemainingWait finds 1200 again.
    return now - (qint64(wait) * 60 - delay);
}
