#pragma once
// Pure rules of the exam view: what an exam holds, the texts of its page (the
// conditions, the waiting times, the clock, the retake countdown, the result),
// the shuffle of the option cells, the score and the pass mark, the result record
// sent to the course service, and the times stored for failed attempts. The page
// (MExam) only applies them. The page's texts come from the catalogue of the
// interface language (context MExam); ltr is the interface's reading direction.
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>

// One question of an exam.
struct ExamQuestion {
    QByteArray id;       // "_id" decoded: 12 bytes, or empty when it is not 24 hexadecimal digits
    QString text;        // "desc", may hold rich text
    QString picture;     // "img": a file of the course's data folder, "" for none
    QStringList options; // "opts"; the first one is the right answer
};

// An exam of the course as the exam view reads it (the row's fixed values).
struct ExamData {
    QByteArray id; // 12 bytes, or empty when "_id" is not 24 hexadecimal digits
    QString name;
    bool prerequisite = false;
    bool online = false;
    int mark = 0; // minimum percentage of right answers
    int time = 0; // minutes, 0: no limit
    int wait = 0; // minutes before a retake after a failed attempt, 0: none
    QVector<ExamQuestion> questions;
};

// At most four options a question: the page has four cells for them.
constexpr int kExamCells = 4;
// The record's count of right answers is one byte.
constexpr int kMaxExamQuestions = 255;

// --- Reading the course data ---

// An identifier of the exam data: exactly 24 hexadecimal digits give 12 bytes;
// anything else gives nothing.
QByteArray ExamIdBytes(const QString& hex);
// The questions of an exam from its "items": texts as written, the options as
// texts (anything but a text reads as "").
QVector<ExamQuestion> ReadQuestions(const QJsonArray& items);
// Minutes of the exam data: a negative value counts as 0 (no limit, no wait),
// since a countdown from below zero never ends.
int ExamMinutes(int minutes);

// Why an exam cannot be held, as the page shows it; "" when it can. An exam
// without questions has nothing to take; one whose identifier or a question's is
// not 24 hexadecimal digits, or with more than 255 questions, would give a record
// the service cannot read. A question with more than four options is held with
// its first four (ShownOptions).
QString ExamRefusal(const ExamData& exam);
// How many of a question's options the page shows: the first four at most, so
// the right one (the first) is always among them.
int ShownOptions(int options);
// Whether the exam keeps the rows after it closed until it is passed: a
// prerequisite that can be held. An exam the program refuses never locks the
// learner out of the lessons behind it.
bool ExamGates(const ExamData& exam);

// --- Texts of the page ---

// The title label: the exam's name (plain text, escaped) in a centred bold block.
QString ExamTitleHtml(const QString& name);
// The waiting time of w minutes: minutes below 61, whole hours below 1441, else
// whole days (rounded half up).
QString WaitText(int minutes);
// The conditions label ("" when no condition applies): passed, prerequisite,
// pass mark, duration and retake wait, each with its icon of the bold font,
// joined by five spaces, opened by the direction mark of the reading direction.
QString ExamConditionsHtml(bool passed, bool prerequisite, int mark, int time, int wait, bool ltr);
// The running exam's clock: seconds as "hh:mm:ss" (hours keep counting past 23).
QString ClockText(qint64 seconds);
// The retake countdown's text for the seconds left: "1d/1:1:1", "1:0:0", "1:0",
// "59", no leading zeros.
QString RetryText(qint64 seconds);
// A question's text label: "<div>" + direction mark (U+200E left to right,
// U+200F right to left) + number + ". " + text + "</div>".
QString QuestionHtml(int number, const QString& text, bool ltr);
// An option's label.
QString OptionHtml(const QString& text);
// The result label after an attempt.
QString ResultHtml(bool passed, int correct, int count);

// The question End asks when some questions are not answered.
QString UnansweredText(int unanswered);

// The connection, time-over and countdown texts.
QString ConnectionFailedText();
QString TimeOverText();
QString RetryCountdownText(qint64 seconds);

// --- The clock and the countdowns ---

// One tick of a countdown: the text it shows and whether it was the last.
struct ExamTick {
    QString text;
    bool last = false;
};
// The running exam's tick: shows s and counts it down; the tick that shows
// 00:00:00 is the last, after which the exam ends. A limit of m minutes thus
// shows its full time twice and ends m × 60 + 1 seconds after the start.
ExamTick ExamClockTick(qint64& seconds);
// The retake countdown's tick: shows the seconds left and counts them down; the
// tick that shows 1 is the last.
ExamTick RetryTick(qint64& seconds);

// --- The option cells ---

// The shuffled order of the four cells: from 0, 1, 2, 3, for i from 3 down to 1
// cell i swaps with cell random(i), a uniformly random number from 0 to i.
std::array<int, kExamCells> ShuffleCells(const std::function<int(int highest)>& random);

// --- Scoring ---

// The whole percentage of right answers, rounded half up; 0 without questions.
int ExamPercent(int correct, int count);
bool ExamPassedWith(int correct, int count, int mark);

// A question's answer at the end: the option's index in "opts", -1 for none.
struct ExamAnswer {
    QByteArray question;
    int chosen = -1;
};
// The number of right answers (option 0); unanswered questions are wrong.
int CorrectAnswers(const QVector<ExamAnswer>& answers);
// The result record: the exam's id, the number of right answers (one byte), then
// each answered question in page order: its id and the index of its option (one
// byte). Unanswered questions are left out.
QByteArray ExamRecord(const QByteArray& examId, const QVector<ExamAnswer>& answers);

// What the end of an attempt leads to.
struct ExamOutcome {
    int percent = 0;
    bool passed = false;      // passed with this attempt
    bool report = false;      // the record goes to the window (and the service)
    bool storeFailed = false; // the failed attempt's time is stored and the retake waits
};
// passedBefore: the exam was passed earlier. Only the first pass, and every
// attempt at an online exam until then, is reported; a retake of a passed exam
// never is. A failed attempt waits for its retake when the exam has a wait.
ExamOutcome EndOutcome(bool passedBefore, bool online, int wait, int correct, int count, int mark);

// Whether Start asks the course service first: an online exam not yet passed.
bool StartNeedsService(bool passed, bool online);

// The service's answer to the start check.
enum class StartAnswer { Failed, Begin, Wait };
// A network error, or a negative wait (no countdown could end), is a failed
// check; 0 begins the exam; anything else waits that many seconds.
StartAnswer StartDecision(int error, int delay);

// --- Stored attempt times (seconds since 1970-01-01 UTC) ---

// The seconds left before a retake: wait × 60 + the stored time − now. Below 1:
// Start may be pressed.
qint64 RemainingWait(int wait, qint64 lastFailed, qint64 now);
// The time stored when the service asks to wait `delay` seconds: chosen so that
// the remaining wait computed later equals the delay.
qint64 DelayedAttemptTime(int wait, int delay, qint64 now);
