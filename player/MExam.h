#pragma once
// The exam page of the player area: a course exam's title and conditions, the
// Start button (after the course service's consent for an online exam), the
// questions with their shuffled options and a countdown, the score when the
// learner ends the exam or the time runs out, the retake countdown after a failed
// attempt, and the result record handed on through Result. The page keeps its
// content while another page is shown: showing the same exam again only clears the
// chosen options, another exam rebuilds it. Its texts come from the catalogue of
// the interface language, whose direction the page reads in. GUI thread only.
//
// The clock (now, and the ticks of both countdowns) and the shuffle's generator
// can be replaced, so that every step can be checked exactly.
#include "player/ExamItem.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSqlError>
#include <functional>

class BLoad;
class QLabel;
class QTimer;
class WQuestion;

class MExam final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MExam)
public:
    // Asks the course service whether the exam may start; `answer` gets the
    // reply's network error (0 for none) and its "x-wait" seconds.
    using StartCheck =
        std::function<void(const QByteArray& examId, std::function<void(int error, int wait)> answer)>;

    explicit MExam(QWidget* parent = nullptr);

    // The course's data folder, the base of question pictures.
    void SetFolder(const QDir& directory) { folder = directory; }
    const QDir& Folder() const { return folder; }
    // The height of the title bar over the top of the page: the page's content
    // starts below it. The strip along the bottom edge, where the timer badge and
    // the player's side toggle float, always stays clear of the content too.
    void SetTopSpace(int top);
    // Without a start check an online exam's Start fails as an unreachable service.
    void SetStartCheck(StartCheck check) { startCheck = std::move(check); }
    // now: seconds since 1970-01-01 UTC; tickMs: the interval of both countdowns.
    void SetClock(std::function<qint64()> now, int tickMs = 1000);
    // random(i): a uniformly random number from 0 to i, for the option cells.
    void SetRandom(std::function<int(int)> random) { this->random = std::move(random); }

    // Shows the exam (see the file comment). Null shows nothing new.
    void Show(ExamItem* exam);

    ExamItem* Item() const { return item; }
    const QList<WQuestion*>& Questions() const { return questions; }
    QLabel* Timer() const { return timer; }
    QWidget* QuestionsBox() const { return questionsBox; }
    BLoad* StartButton() const { return start; }
    BLoad* EndButton() const { return end; }
    QLabel* TitleLabel() const { return title; }
    QLabel* ConditionsLabel() const { return conditions; } // null without conditions
    QLabel* RefusalLabel() const { return refusal; }
    QLabel* ConnectionLabel() const { return connection; }
    QLabel* TimeOverLabel() const { return timeOver; }
    QLabel* ResultLabel() const { return result; }
    QLabel* CountdownLabel() const { return countdown; }
    // The question asked when End is pressed with questions not answered (null
    // when none is open).
    QWidget* EndQuestion() const { return ask; }

signals:
    // An attempt ended that the service is to know of: the exam (its passed flag
    // already set) and the result record (ExamRecord).
    void Result(ExamItem* exam, const QByteArray& record);
    // Reading or storing an attempt's time failed (the window shows the database
    // error). A time that could not be stored still holds for the rest of the run;
    // when none could be read, Start stays hidden (the wait is not known) unless
    // this run knows the time.
    void DbFailed(const QSqlError& error);
    // A running attempt ended (after Result, when there was one): what waited for
    // the exam may go on.
    void Ended(ExamItem* exam);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    void Start();
    void Answered(int error, int wait);
    void Begin();
    // End pressed: asks first when questions are not answered.
    void AskEnd();
    void End();
    void ExamTickNow();
    void RetryCountdown(qint64 seconds);
    // One tick of the retake countdown; true when it was the last.
    bool RetryTickNow();
    qint64 Now() const;
    // The time the retake wait of the exam counts from: stored, and kept for the run.
    void KeepAttemptTime(const QByteArray& id, qint64 time);

    QPointer<ExamItem> item;
    QDir folder;
    QLabel* timer;
    QList<WQuestion*> questions;

    StartCheck startCheck;
    std::function<qint64()> now;
    std::function<int(int)> random;
    // The attempt times this run set, per exam id: they hold even when the
    // database did not keep them.
    QHash<QByteArray, qint64> attemptTimes;
    int tickMs = 1000;
    // Counts the times the learner left the page or another exam took it: a start
    // check answered after that starts nothing.
    int visit = 0;
    qint64 examLeft = 0;  // the running exam's clock
    qint64 retryLeft = 0; // seconds until a retake

    QPointer<QWidget> content;
    QWidget* questionsBox = nullptr;
    BLoad* start = nullptr;
    BLoad* end = nullptr;
    QLabel* title = nullptr;
    QLabel* conditions = nullptr;
    QLabel* refusal = nullptr;
    QLabel* connection = nullptr;
    QLabel* timeOver = nullptr;
    QLabel* result = nullptr;
    QLabel* countdown = nullptr;
    QTimer* examTimer = nullptr;
    QTimer* retryTimer = nullptr;
    QPointer<QWidget> ask; // the question End asks, while it is open
};
