#include "player/MExam.h"

#include "app/Config.h"
#include "app/MetaStore.h"
#include "app/WDialog.h"
#include "controls/Accessible.h"
#include "controls/BLoad.h"
#include "player/WQuestion.h"

#include <QDateTime>
#include <QHideEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QSqlError>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kPageStyle =
    QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}");
const QString kContentStyle = QStringLiteral(
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: "
    "13px;}QRadioButton::indicator::unchecked {border: 2px solid #AAA}QRadioButton::indicator::checked "
    "{border: 2px solid #AAA}QGroupBox {border: 0}BLoad {background: #409; border-radius: 5px}BLoad QLabel "
    "{color: #FFF; font-weight: bold}#question {border-top: 1px dotted #666}#image {border: 1px solid "
    "#999}#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}#result {font-size: "
    "14px; font-weight: bold}#error {color: #B05; font-size: 14px; font-weight: bold}#head {background: "
    "#EEE; border-radius: 3px}");

// The strip at the bottom edge that holds the timer badge (and, in the player
// area, the side toggle beside it): the content scrolls above it, so neither ever
// covers End or the result.
constexpr int kBadgeStrip = 48;

// A label of the page: its text as given, what a screen reader reads as plain text.
void SetLabel(QLabel* label, const QString& html) {
    label->setText(html);
    label->setAccessibleName(ExamPlainText(html));
}

QLabel* MakeLabel(const QString& name, const QString& html, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    SetLabel(label, html);
    return label;
}

} // namespace

MExam::MExam(QWidget* parent)
    : QScrollArea(parent), timer(new QLabel(QStringLiteral("00:00:00"), this)),
      now([] { return QDateTime::currentSecsSinceEpoch(); }),
      random([](int highest) { return int(QRandomGenerator::global()->bounded(highest + 1)); }) {
    // A screen reader that walks the page as it is left must not read past its
    // scroll bars (see PlainScrollView).
    InstallAccessible<MExam, PlainScrollView>();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    // The page reads in the interface language's direction.
    setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    setStyleSheet(kPageStyle);
    SetTopSpace(0);

    timer->setObjectName(QStringLiteral("timer"));
    timer->setStyleSheet(QStringLiteral(
        "background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; font-weight: bold; border-radius: 3px"));
    timer->setFixedHeight(34);
    timer->setContentsMargins(15, 0, 15, 0);
    timer->adjustSize();
    timer->hide();
    hide();
}

void MExam::SetTopSpace(int top) {
    setViewportMargins(0, top, 0, kBadgeStrip);
}

void MExam::SetClock(std::function<qint64()> clock, int interval) {
    now = std::move(clock);
    tickMs = interval;
    if (examTimer) examTimer->setInterval(tickMs);
    if (retryTimer) retryTimer->setInterval(tickMs);
}

qint64 MExam::Now() const {
    return now ? now() : QDateTime::currentSecsSinceEpoch();
}

void MExam::Show(ExamItem* exam) {
    if (!exam) return;
    if (exam == item && content) {
        for (WQuestion* q : questions)
            q->Clear();
        show();
        return;
    }
    timer->hide();
    // The old page's countdowns end with it, before it goes through the event loop.
    if (examTimer) examTimer->stop();
    if (retryTimer) retryTimer->stop();
    if (content) {
        takeWidget();
        content->hide();
        content->deleteLater();
    }
    ++visit;
    item = exam;
    Build();
    show();

    const ExamData& data = item->Data();
    const QString refused = ExamRefusal(data);
    if (!refused.isEmpty()) {
        // Nothing to start: the page says why.
        SetLabel(refusal, refused);
        refusal->show();
        return;
    }
    qint64 last = 0;
    QSqlError error;
    const bool read = MetaStore::Read(data.id, last, &error);
    if (!read) emit DbFailed(error);
    const auto kept = attemptTimes.constFind(data.id);
    if (kept != attemptTimes.constEnd())
        last = std::max(last, *kept);
    else if (!read)
        return; // no wait is known: nothing starts (a failed read is no "never failed")
    const qint64 remaining = RemainingWait(data.wait, last, Now());
    if (remaining < 1)
        start->show();
    else
        RetryCountdown(remaining);
}

void MExam::Build() {
    const ExamData& data = item->Data();
    auto* page = new QWidget;
    content = page;
    page->setLayoutDirection(layoutDirection());
    page->setStyleSheet(kContentStyle);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);

    auto* head = new QWidget(page);
    head->setObjectName(QStringLiteral("head"));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(20, 20, 20, 20);
    headLayout->setSpacing(0);
    title = MakeLabel(QString(), ExamTitleHtml(data.name), head);
    headLayout->addWidget(title);
    conditions = nullptr;
    const QString features = ExamConditionsHtml(item->Passed(), ExamGates(data), data.mark, data.time,
                                                data.wait, layoutDirection() == Qt::LeftToRight);
    if (!features.isEmpty()) {
        conditions = MakeLabel(QStringLiteral("feature"), features, head);
        headLayout->addWidget(conditions);
    }
    layout->addWidget(head);

    questionsBox = new QWidget(page);
    auto* box = new QVBoxLayout(questionsBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    questions.clear();
    // A refused exam shows none of its questions.
    if (ExamRefusal(data).isEmpty()) {
        for (int i = 0; i < data.questions.size(); ++i) {
            auto* q = new WQuestion(i + 1, data.questions.at(i), folder, random, questionsBox);
            box->addWidget(q);
            questions << q;
        }
        // Only the questions after the first get the dotted line above them.
        if (!questions.isEmpty()) questions.front()->setObjectName(QString());
    }
    questionsBox->hide();
    layout->addWidget(questionsBox);

    end = new BLoad(tr("End Exam"), page);
    end->hide();
    layout->addWidget(end);
    start = new BLoad(tr("Start Exam"), page);
    start->hide();
    layout->addWidget(start);
    layout->addSpacing(5);
    refusal = MakeLabel(QStringLiteral("error"), QString(), page);
    refusal->hide();
    layout->addWidget(refusal);
    connection = MakeLabel(QStringLiteral("error"), ConnectionFailedText(), page);
    connection->hide();
    layout->addWidget(connection);
    timeOver = MakeLabel(QStringLiteral("error"), TimeOverText(), page);
    timeOver->hide();
    layout->addWidget(timeOver);
    result = MakeLabel(QStringLiteral("result"), QString(), page);
    result->hide();
    layout->addWidget(result);
    countdown = MakeLabel(QStringLiteral("error"), QString(), page);
    countdown->hide();
    layout->addWidget(countdown);
    layout->addStretch();
    setWidget(page);

    examTimer = new QTimer(page);
    examTimer->setObjectName(QStringLiteral("examTimer"));
    examTimer->setTimerType(Qt::VeryCoarseTimer);
    examTimer->setInterval(tickMs);
    retryTimer = new QTimer(page);
    retryTimer->setObjectName(QStringLiteral("retryTimer"));
    retryTimer->setTimerType(Qt::VeryCoarseTimer);
    retryTimer->setInterval(tickMs);
    connect(start, &BLoad::Clicked, this, &MExam::Start);
    connect(end, &BLoad::Clicked, this, &MExam::AskEnd);
}

void MExam::Start() {
    // Only the button on show starts (not a press on it while a retake waits, or
    // on an exam that cannot be held).
    if (!item || start->isHidden()) return;
    const ExamData& data = item->Data();
    if (!StartNeedsService(item->Passed(), data.online)) {
        Begin();
        return;
    }
    start->SetBusy(true);
    connection->hide();
    const int asked = visit;
    QPointer<MExam> self(this);
    QPointer<ExamItem> exam(item.data());
    auto answer = [self, exam, asked](int error, int wait) {
        if (!self || !exam || self->item != exam) return; // another exam took the page
        if (self->visit != asked) {
            // The learner left meanwhile: nothing starts; the button is usable again.
            self->start->SetBusy(false);
            return;
        }
        self->Answered(error, wait);
    };
    if (startCheck)
        startCheck(data.id, answer);
    else
        answer(-1, 0);
}

void MExam::Answered(int error, int wait) {
    start->SetBusy(false);
    switch (StartDecision(error, wait)) {
    case StartAnswer::Failed:
        connection->show();
        break;
    case StartAnswer::Begin:
        Begin();
        break;
    case StartAnswer::Wait:
        KeepAttemptTime(item->Data().id, DelayedAttemptTime(item->Data().wait, wait, Now()));
        RetryCountdown(wait);
        break;
    }
}

void MExam::Begin() {
    for (WQuestion* q : questions)
        q->Clear();
    item->SetActive(true);
    // The right answers of an earlier pass are not shown during a retake.
    questionsBox->setStyleSheet(QString());
    questionsBox->show();
    result->hide();
    timeOver->hide();
    end->show();
    start->hide();
    const int minutes = item->Data().time;
    if (minutes != 0) {
        examLeft = qint64(minutes) * 60;
        timer->setText(ClockText(examLeft));
        timer->adjustSize();
        timer->show();
        timer->raise();
        examTimer->disconnect();
        connect(examTimer, &QTimer::timeout, this, &MExam::ExamTickNow);
        examTimer->start();
    }
}

void MExam::ExamTickNow() {
    const ExamTick tick = ExamClockTick(examLeft);
    timer->setText(tick.text);
    if (!tick.last) return;
    examTimer->stop();
    timeOver->show();
    // The time ends the exam without a question: one still open goes away.
    if (ask) {
        ask->close();
        ask->deleteLater();
    }
    End();
}

void MExam::AskEnd() {
    if (!item || !item->Active()) return;
    int unanswered = 0;
    for (WQuestion* q : questions)
        if (q->Chosen() < 0) ++unanswered;
    if (unanswered == 0) {
        End();
        return;
    }
    // Questions left open: the learner goes back to them or ends the exam as it is.
    if (ask) ask->deleteLater();
    auto* dialog = new WDialog(this);
    dialog->setObjectName(QStringLiteral("unanswered"));
    ask = dialog;
    QPointer<MExam> self(this);
    dialog->AddButton(tr("Back to the Exam"));
    dialog->AddButton(tr("End Exam"), [self] {
        if (self) self->End();
    });
    dialog->SetMessage(UnansweredText(unanswered), true);
}

void MExam::End() {
    examTimer->stop();
    // Only a running attempt ends (a press on the hidden button, a second time-out).
    if (!item || !item->Active()) return;
    item->SetActive(false);
    timer->hide();
    questionsBox->hide();
    end->hide();
    result->show();

    const ExamData& data = item->Data();
    QVector<ExamAnswer> answers;
    answers.reserve(questions.size());
    for (WQuestion* q : questions)
        answers << ExamAnswer{q->Id(), q->Chosen()};
    const int correct = CorrectAnswers(answers);
    const bool passedBefore = item->Passed();
    const ExamOutcome outcome =
        EndOutcome(passedBefore, data.online, data.wait, correct, questions.size(), data.mark);
    SetLabel(result, ResultHtml(outcome.passed, correct, questions.size()));
    if (outcome.passed) {
        // The right options in green.
        questionsBox->setStyleSheet(QStringLiteral("#answer {color: #098}"));
        questionsBox->show();
    } else if (outcome.storeFailed) {
        KeepAttemptTime(data.id, Now());
        RetryCountdown(qint64(data.wait) * 60);
    } else {
        start->show();
    }
    ExamItem* exam = item;
    if (outcome.report) {
        item->SetPassed(outcome.passed);
        emit Result(exam, ExamRecord(data.id, answers));
    }
    emit Ended(exam);
}

void MExam::KeepAttemptTime(const QByteArray& id, qint64 time) {
    attemptTimes.insert(id, time);
    QSqlError error;
    if (!MetaStore::SetNumber(id, time, &error)) emit DbFailed(error);
}

void MExam::RetryCountdown(qint64 seconds) {
    start->hide();
    countdown->show();
    retryLeft = seconds;
    retryTimer->stop();
    retryTimer->disconnect();
    connect(retryTimer, &QTimer::timeout, this, &MExam::RetryTickNow);
    if (!RetryTickNow()) retryTimer->start();
}

bool MExam::RetryTickNow() {
    const ExamTick tick = RetryTick(retryLeft);
    SetLabel(countdown, tick.text);
    if (!tick.last) return false;
    retryTimer->stop();
    retryTimer->disconnect();
    result->hide();
    timeOver->hide();
    countdown->hide();
    start->show();
    return true;
}

void MExam::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    timer->move(18, height() - kBadgeStrip);
}

void MExam::hideEvent(QHideEvent* event) {
    // A window minimised is not a page left.
    if (!event->spontaneous()) ++visit;
    QScrollArea::hideEvent(event);
}
