// The exam view: its rules as tables (texts, waits, the clock and the retake
// countdown, the shuffle, scoring, the result record, what an attempt leads to,
// the stored attempt times, the exams that are refused), then the page itself on
// the offscreen platform with a real database file, a scripted shuffle and a clock
// of the test's own: what it shows, what a screen reader and the keyboard reach,
// the run of an attempt, the time limit, the retake wait and the start check.
#include "app/Config.h"
#include "app/Database.h"
#include "app/WDialog.h"
#include "controls/BLoad.h"
#include "player/ExamItem.h"
#include "player/ExamRules.h"
#include "player/MExam.h"
#include "player/MText.h"
#include "player/WQuestion.h"
#include "resources/Resources.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <memory>

Q_DECLARE_METATYPE(QVector<ExamAnswer>)
Q_DECLARE_METATYPE(StartAnswer)
Q_DECLARE_METATYPE(ExamData)
Q_DECLARE_METATYPE(QSqlError)

namespace {

// The page's texts as the learner reads them.
const QString kMinutes = QStringLiteral("%1 دقیقه");
const QString kHours = QStringLiteral("%1 ساعت");
const QString kDays = QStringLiteral("%1 روز");
const QString kPassedPart =
    QStringLiteral("<span style='white-space: nowrap; color: #098;'>\uE004 گذرانده شده</span>");
const QString kPreqPart =
    QStringLiteral("<span style='white-space: nowrap; color: #B05;'>\uE001 پیش نیاز مطالب بعدی</span>");
const QString kMarkPart =
    QStringLiteral("<span style='white-space: nowrap'>\uE002 حداقل درصد صحیح: %1</span>");
const QString kTimePart =
    QStringLiteral("<span style='white-space: nowrap'>\uE000 مدت آزمون: %1 دقیقه</span>");
const QString kWaitPart = QStringLiteral("<span style='white-space: nowrap'>\uE003 شرکت مجدد: %1</span>");
const QString kConditionsOpen =
    QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>\u200F");
const QString kRetry = QStringLiteral("› شرکت مجدد در آزمون پس از: %1");
const QString kPassed =
    QStringLiteral("<div style='color:#098'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</div>");
const QString kFailed =
    QStringLiteral("<div style='color:#B05'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</div>");
const QString kConnection = QStringLiteral("› ارتباط با سرور برقرار نشد.");
const QString kTimeOver = QStringLiteral("› زمان آزمون پایان یافت.");

const QByteArray kExamId = QByteArray::fromHex("aabbccddeeff001122334455");

QByteArray QuestionId(int n) {
    return QByteArray::fromHex("5e5e5e5e5e5e5e5e5e5e5e") + char(n);
}

ExamQuestion Question(int n, const QStringList& options, const QString& picture = QString()) {
    return ExamQuestion{QuestionId(n), QStringLiteral("Question <b>%1</b>").arg(n), picture, options};
}

ExamData Exam(int questions, int mark = 50, int time = 0, int wait = 0, bool online = false) {
    ExamData exam;
    exam.id = kExamId;
    exam.name = QStringLiteral("Checkpoint");
    exam.mark = mark;
    exam.time = time;
    exam.wait = wait;
    exam.online = online;
    for (int n = 1; n <= questions; ++n)
        exam.questions << Question(
            n, {QStringLiteral("right %1").arg(n), QStringLiteral("wrong a"), QStringLiteral("wrong b")});
    return exam;
}

// What a screen reader does: the named action of a widget's interface.
bool Act(QWidget* widget, const QString& action) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!face || !face->actionInterface()) return false;
    if (!face->actionInterface()->actionNames().contains(action)) return false;
    face->actionInterface()->doAction(action);
    return true;
}

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

qint64 Stored(const QByteArray& id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

bool Exec(const QString& sql) {
    QSqlQuery q;
    return q.exec(sql);
}

// Pixels of an image within `tolerance` of `colour` in each channel.
int CountColour(const QImage& image, QColor colour, int tolerance = 0) {
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The interface language for a while: its catalogue installed above the Farsi
// one the test starts with, and its direction.
class Language {
public:
    Language(const QString& name, bool ltr) {
        QVERIFY(translator.load(QStringLiteral(":/qm/") + name));
        QCoreApplication::installTranslator(&translator);
        Config::Get().ltr = ltr;
    }
    ~Language() {
        QCoreApplication::removeTranslator(&translator);
        Config::Get().ltr = false;
    }

private:
    QTranslator translator;
};

// Presses End and, when it asks about questions left open, ends the exam anyway.
void EndAnyway(MExam* page) {
    page->EndButton()->Click();
    if (QWidget* ask = page->EndQuestion())
        for (QPushButton* b : ask->findChildren<QPushButton*>())
            if (b->text() == QCoreApplication::translate("MExam", "End Exam")) b->click();
}

// The buttons of the question End asks, by their texts.
QPushButton* AskButton(MExam* page, const QString& text) {
    QWidget* ask = page->EndQuestion();
    if (!ask) return nullptr;
    for (QPushButton* b : ask->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The columns of a picture that hold ink (pixels well darker than the white page).
QVector<int> InkColumns(const QImage& image) {
    QVector<int> columns;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < rgb.width(); ++x)
        for (int y = 0; y < rgb.height(); ++y)
            if (qGray(rgb.pixel(x, y)) < 160) {
                columns << x;
                break;
            }
    return columns;
}

// The random numbers the shuffle draws, handed out in turn (then 0).
struct Script {
    QVector<int> numbers;
    int next = 0;
    int operator()(int) { return next < numbers.size() ? numbers.at(next++) : 0; }
};

} // namespace

class TestExam : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Rules.
    void waitText_data();
    void waitText();
    void conditions_data();
    void conditions();
    void clockAndRetryTexts_data();
    void clockAndRetryTexts();
    void oneMinuteClock();
    void retryTicks();
    void shuffle_data();
    void shuffle();
    void scoring_data();
    void scoring();
    void record_data();
    void record();
    void outcome_data();
    void outcome();
    void startDecision_data();
    void startDecision();
    void attemptTimes();
    void refusal_data();
    void refusal();
    void gates_data();
    void gates();
    void examIds_data();
    void examIds();
    void confinedText_data();
    void confinedText();

    // The page.
    void catalogueTexts_data();
    void catalogueTexts();
    void page();
    void readingDirection_data();
    void readingDirection();
    void unansweredAsks();
    void questionAndPicture();
    void keyboardAndScreenReader();
    void readerWalksThePageAsItIsLeft();
    void passAndRecord();
    void oneMinuteExam();
    void failedAttemptWaits();
    void startCheck_data();
    void startCheck();
    void lateAnswer_data();
    void lateAnswer();
    void passedRetake();
    void refusedExam();
    void moreThanFourOptions();
    void markup();
    void dottedLine();
    void failedStoreKeepsWait();
    void failedReadReported();

private:
    // A page in a shown host with the test's clock, the shuffle and a fresh item.
    MExam* Page(ExamData data, bool passed = false, int tickMs = 1000);

    std::unique_ptr<QTemporaryDir> tmp;
    // The page's texts as a Farsi learner reads them, unless a test says otherwise.
    QTranslator farsi;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ExamItem> item;
    std::unique_ptr<ExamItem> other;
    qint64 clock = 1700000000;
};

void TestExam::initTestCase() {
    QuorvelInitResources();
    QVERIFY(farsi.load(QStringLiteral(":/qm/Farsi")));
    QCoreApplication::installTranslator(&farsi);
    Config::Get().ltr = false;
    const QByteArray base = qgetenv("QUORVEL_TEST_TMP");
    tmp = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                         : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(base) + "/exam-XXXXXX");
    QVERIFY(tmp->isValid());
    QVERIFY(OpenDatabase(tmp->filePath(QStringLiteral("db"))));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(tmp->filePath(QStringLiteral("q.png")), "PNG"));
}

void TestExam::init() {
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM metas")));
    host.reset();
    item.reset();
    other.reset();
    clock = 1700000000;
}

void TestExam::cleanupTestCase() {
    host.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

MExam* TestExam::Page(ExamData data, bool passed, int tickMs) {
    host = std::make_unique<QWidget>();
    host->resize(700, 500);
    auto* page = new MExam(host.get());
    page->resize(700, 500);
    page->SetFolder(QDir(tmp->path()));
    page->SetClock([this] { return clock; }, tickMs);
    // Every question keeps its cells in order: the shuffle draws i each time.
    page->SetRandom([](int i) { return i; });
    host->show();
    item = std::make_unique<ExamItem>(std::move(data), passed);
    page->Show(item.get());
    return page;
}

// ---- Rules ----

void TestExam::waitText_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 minute") << 1 << kMinutes.arg(1);
    QTest::newRow("60 stays minutes") << 60 << kMinutes.arg(60);
    QTest::newRow("61 is an hour") << 61 << kHours.arg(1);
    QTest::newRow("89 rounds down") << 89 << kHours.arg(1);
    QTest::newRow("90 rounds half up") << 90 << kHours.arg(2);
    QTest::newRow("1440 is 24 hours") << 1440 << kHours.arg(24);
    QTest::newRow("1441 is a day") << 1441 << kDays.arg(1);
    QTest::newRow("2159 rounds down") << 2159 << kDays.arg(1);
    QTest::newRow("2160 rounds half up") << 2160 << kDays.arg(2);
}

void TestExam::waitText() {
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(WaitText(minutes), text);
}

void TestExam::conditions_data() {
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("prerequisite");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("none") << false << false << 0 << 0 << 0 << QStringList();
    QTest::newRow("passed") << true << false << 0 << 0 << 0 << QStringList{kPassedPart};
    QTest::newRow("prerequisite") << false << true << 0 << 0 << 0 << QStringList{kPreqPart};
    QTest::newRow("mark") << false << false << 75 << 0 << 0 << QStringList{kMarkPart.arg(75)};
    QTest::newRow("time") << false << false << 0 << 20 << 0 << QStringList{kTimePart.arg(20)};
    QTest::newRow("wait 90 reads in hours")
        << false << false << 0 << 0 << 90 << QStringList{kWaitPart.arg(kHours.arg(2))};
    QTest::newRow("all five in order") << true << true << 60 << 5 << 2160
                                       << QStringList{kPassedPart, kPreqPart, kMarkPart.arg(60),
                                                      kTimePart.arg(5), kWaitPart.arg(kDays.arg(2))};
}

void TestExam::conditions() {
    QFETCH(bool, passed);
    QFETCH(bool, prerequisite);
    QFETCH(int, mark);
    QFETCH(int, time);
    QFETCH(int, wait);
    QFETCH(QStringList, parts);
    const QString html = ExamConditionsHtml(passed, prerequisite, mark, time, wait, false);
    if (parts.isEmpty())
        QCOMPARE(html, QString());
    else
        QCOMPARE(html, kConditionsOpen + parts.join(QStringLiteral("     ")) + QStringLiteral("</div>"));
}

void TestExam::clockAndRetryTexts_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("retry");
    QTest::newRow("a day, an hour, a minute, a second") << qint64(90061) << "25:01:01"
                                                        << "1d/1:1:1";
    QTest::newRow("exactly an hour") << qint64(3600) << "01:00:00"
                                     << "1:0:0";
    QTest::newRow("exactly a minute") << qint64(60) << "00:01:00"
                                      << "1:0";
    QTest::newRow("59 seconds") << qint64(59) << "00:00:59"
                                << "59";
    QTest::newRow("exactly a day") << qint64(86400) << "24:00:00"
                                   << "1d/0:0:0";
    QTest::newRow("nothing") << qint64(0) << "00:00:00"
                             << "0";
}

void TestExam::clockAndRetryTexts() {
    QFETCH(qint64, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, retry);
    QCOMPARE(ClockText(seconds), clock);
    QCOMPARE(RetryText(seconds), retry);
    QCOMPARE(RetryCountdownText(seconds), kRetry.arg(retry));
}

// A limit of one minute: 00:01:00 at the start and again at the first tick, then
// down to 00:00:00 at the 61st tick, which ends the exam.
void TestExam::oneMinuteClock() {
    qint64 s = 60;
    QStringList shown;
    int ticks = 0;
    for (;;) {
        const ExamTick tick = ExamClockTick(s);
        shown << tick.text;
        ++ticks;
        if (tick.last || ticks > 100) break;
    }
    QCOMPARE(ticks, 61);
    QCOMPARE(shown.at(0), QStringLiteral("00:01:00"));
    QCOMPARE(shown.at(1), QStringLiteral("00:00:59"));
    QCOMPARE(shown.at(59), QStringLiteral("00:00:01"));
    QCOMPARE(shown.at(60), QStringLiteral("00:00:00"));
}

void TestExam::retryTicks() {
    qint64 s = 61;
    QStringList shown;
    bool last = false;
    while (!last && shown.size() < 100) {
        const ExamTick tick = RetryTick(s);
        shown << tick.text;
        last = tick.last;
    }
    QCOMPARE(shown.size(), 61);
    QCOMPARE(shown.front(), kRetry.arg(QStringLiteral("1:1")));
    QCOMPARE(shown.at(1), kRetry.arg(QStringLiteral("1:0")));
    QCOMPARE(shown.at(2), kRetry.arg(QStringLiteral("59")));
    QCOMPARE(shown.back(), kRetry.arg(QStringLiteral("1")));
}

void TestExam::shuffle_data() {
    QTest::addColumn<QVector<int>>("draws");
    QTest::addColumn<QVector<int>>("cells");
    QTest::newRow("each cell stays") << QVector<int>{3, 2, 1} << QVector<int>{0, 1, 2, 3};
    QTest::newRow("always the first") << QVector<int>{0, 0, 0} << QVector<int>{1, 2, 3, 0};
    QTest::newRow("reversed") << QVector<int>{0, 1, 1} << QVector<int>{3, 2, 1, 0};
    QTest::newRow("a generator out of range stays inside")
        << QVector<int>{9, -4, 7} << QVector<int>{2, 1, 0, 3};
}

void TestExam::shuffle() {
    QFETCH(QVector<int>, draws);
    QFETCH(QVector<int>, cells);
    Script script{draws};
    QVector<int> seen;
    const auto shuffled = ShuffleCells([&](int highest) {
        seen << highest;
        return script(highest);
    });
    QCOMPARE(seen, (QVector<int>{3, 2, 1}));
    QCOMPARE(QVector<int>(shuffled.begin(), shuffled.end()), cells);
}

void TestExam::scoring_data() {
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("passes");
    QTest::newRow("3 of 4 at 75") << 3 << 4 << 75 << 75 << true;
    QTest::newRow("2 of 3 at 67") << 2 << 3 << 67 << 67 << true;
    QTest::newRow("2 of 3 at 68") << 2 << 3 << 68 << 67 << false;
    QTest::newRow("1 of 3 rounds down") << 1 << 3 << 34 << 33 << false;
    QTest::newRow("1 of 8 rounds half up") << 1 << 8 << 13 << 13 << true;
    QTest::newRow("none right at mark 0") << 0 << 5 << 0 << 0 << true;
    QTest::newRow("all right at 100") << 7 << 7 << 100 << 100 << true;
}

void TestExam::scoring() {
    QFETCH(int, correct);
    QFETCH(int, count);
    QFETCH(int, mark);
    QFETCH(int, percent);
    QFETCH(bool, passes);
    QCOMPARE(ExamPercent(correct, count), percent);
    QCOMPARE(ExamPassedWith(correct, count, mark), passes);
}

void TestExam::record_data() {
    QTest::addColumn<QVector<ExamAnswer>>("answers");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QByteArray>("record");
    const QByteArray q1 = QuestionId(1), q2 = QuestionId(2), q3 = QuestionId(3);
    QTest::newRow("nothing answered") << QVector<ExamAnswer>{{q1, -1}, {q2, -1}} << 0 << kExamId + char(0);
    QTest::newRow("answered only, in page order, with the index in opts")
        << QVector<ExamAnswer>{{q3, 2}, {q1, -1}, {q2, 0}} << 1
        << kExamId + char(1) + q3 + char(2) + q2 + char(0);
    QTest::newRow("all right") << QVector<ExamAnswer>{{q1, 0}, {q2, 0}, {q3, 0}} << 3
                               << kExamId + char(3) + q1 + char(0) + q2 + char(0) + q3 + char(0);
}

void TestExam::record() {
    QFETCH(QVector<ExamAnswer>, answers);
    QFETCH(int, correct);
    QFETCH(QByteArray, record);
    QCOMPARE(CorrectAnswers(answers), correct);
    QCOMPARE(ExamRecord(kExamId, answers).toHex(), record.toHex());
}

void TestExam::outcome_data() {
    QTest::addColumn<bool>("passedBefore");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("correct");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("storeFailed");
    // 4 questions, mark 75.
    QTest::newRow("first pass is reported") << false << false << 30 << 3 << true << true << false;
    QTest::newRow("a failure offline is not reported") << false << false << 30 << 2 << false << false << true;
    QTest::newRow("a failure online is reported") << false << true << 30 << 2 << false << true << true;
    QTest::newRow("a failure without wait is retaken at once")
        << false << true << 0 << 1 << false << true << false;
    QTest::newRow("a passed exam retaken is not reported")
        << true << true << 30 << 4 << true << false << false;
    QTest::newRow("nor is its failed retake, which does not wait")
        << true << true << 30 << 0 << false << false << false;
}

void TestExam::outcome() {
    QFETCH(bool, passedBefore);
    QFETCH(bool, online);
    QFETCH(int, wait);
    QFETCH(int, correct);
    QFETCH(bool, passed);
    QFETCH(bool, report);
    QFETCH(bool, storeFailed);
    const ExamOutcome o = EndOutcome(passedBefore, online, wait, correct, 4, 75);
    QCOMPARE(o.passed, passed);
    QCOMPARE(o.report, report);
    QCOMPARE(o.storeFailed, storeFailed);
    QCOMPARE(o.percent, ExamPercent(correct, 4));
}

void TestExam::startDecision_data() {
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("delay");
    QTest::addColumn<StartAnswer>("answer");
    QTest::newRow("online, may start") << false << true << true << 0 << 0 << StartAnswer::Begin;
    QTest::newRow("online, wait 120") << false << true << true << 0 << 120 << StartAnswer::Wait;
    QTest::newRow("network error") << false << true << true << 99 << 0 << StartAnswer::Failed;
    QTest::newRow("error with a wait") << false << true << true << 3 << 120 << StartAnswer::Failed;
    QTest::newRow("negative wait") << false << true << true << 0 << -1 << StartAnswer::Failed;
    QTest::newRow("passed online exam does not ask") << true << true << false << 0 << 0 << StartAnswer::Begin;
    QTest::newRow("offline exam does not ask") << false << false << false << 0 << 0 << StartAnswer::Begin;
}

void TestExam::startDecision() {
    QFETCH(bool, passed);
    QFETCH(bool, online);
    QFETCH(bool, asks);
    QFETCH(int, error);
    QFETCH(int, delay);
    QFETCH(StartAnswer, answer);
    QCOMPARE(StartNeedsService(passed, online), asks);
    QCOMPARE(StartDecision(error, delay), answer);
}

void TestExam::attemptTimes() {
    const qint64 now = 1700000000;
    // A service delay of 120 s for an exam with a wait of 30 minutes.
    QCOMPARE(DelayedAttemptTime(30, 120, now), now - 1680);
    QCOMPARE(RemainingWait(30, DelayedAttemptTime(30, 120, now), now), qint64(120));
    // A failed attempt 10 minutes ago leaves 20 minutes.
    QCOMPARE(RemainingWait(30, now - 600, now), qint64(1200));
    QCOMPARE(RemainingWait(30, now - 1800, now), qint64(0));
    // No stored attempt.
    QVERIFY(RemainingWait(30, 0, now) < 1);
    // Minutes below zero count as none.
    QCOMPARE(ExamMinutes(-5), 0);
    QCOMPARE(ExamMinutes(7), 7);
}

void TestExam::refusal_data() {
    QTest::addColumn<ExamData>("exam");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("contains");
    QTest::newRow("well formed") << Exam(3) << false << QString();
    QTest::newRow("no questions") << Exam(0) << true << QString();
    ExamData badId = Exam(2);
    badId.id = ExamIdBytes(QStringLiteral("aabbcc"));
    QTest::newRow("exam id of 6 digits") << badId << true << QString();
    ExamData badQuestion = Exam(3);
    badQuestion.questions[1].id.clear();
    QTest::newRow("question 2 without an id") << badQuestion << true << QStringLiteral(" 2 ");
    ExamData five = Exam(3);
    five.questions[2].options << QStringLiteral("four") << QStringLiteral("five");
    QTest::newRow("question 3 with five options: held with four") << five << false << QString();
    QTest::newRow("255 questions") << Exam(255) << false << QString();
    QTest::newRow("256 questions") << Exam(256) << true << QStringLiteral("255");
}

void TestExam::refusal() {
    QFETCH(ExamData, exam);
    QFETCH(bool, refused);
    QFETCH(QString, contains);
    const QString why = ExamRefusal(exam);
    QCOMPARE(!why.isEmpty(), refused);
    if (refused) QVERIFY(why.startsWith(QChar(0x203A)));
    if (!contains.isEmpty()) QVERIFY2(why.contains(contains), qPrintable(why));
}

void TestExam::gates_data() {
    QTest::addColumn<ExamData>("exam");
    QTest::addColumn<bool>("gates");
    const auto prerequisite = [](ExamData e) {
        e.prerequisite = true;
        return e;
    };
    QTest::newRow("prerequisite") << prerequisite(Exam(3)) << true;
    QTest::newRow("not a prerequisite") << Exam(3) << false;
    QTest::newRow("prerequisite without questions") << prerequisite(Exam(0)) << false;
    ExamData badId = prerequisite(Exam(2));
    badId.id.clear();
    QTest::newRow("prerequisite whose id is not valid") << badId << false;
    ExamData badQuestion = prerequisite(Exam(2));
    badQuestion.questions[0].id.chop(1);
    QTest::newRow("prerequisite with a question id of 11 bytes") << badQuestion << false;
    QTest::newRow("prerequisite of 256 questions") << prerequisite(Exam(256)) << false;
    ExamData six = prerequisite(Exam(2));
    six.questions[1].options << QStringLiteral("d") << QStringLiteral("e") << QStringLiteral("f");
    QTest::newRow("prerequisite with six options") << six << true;
}

// Only an exam that can be held keeps the rows after it closed; a question shows
// its first four options at most.
void TestExam::gates() {
    QFETCH(ExamData, exam);
    QFETCH(bool, gates);
    QCOMPARE(ExamGates(exam), gates);
    QCOMPARE(ShownOptions(0), 0);
    QCOMPARE(ShownOptions(2), 2);
    QCOMPARE(ShownOptions(4), 4);
    QCOMPARE(ShownOptions(7), 4);
}

void TestExam::examIds_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("24 digits") << "aabbccddeeff001122334455" << kExamId;
    QTest::newRow("upper case") << "AABBCCDDEEFF001122334455" << kExamId;
    QTest::newRow("23 digits") << "aabbccddeeff00112233445" << QByteArray();
    QTest::newRow("26 digits") << "aabbccddeeff0011223344556" << QByteArray();
    QTest::newRow("not hexadecimal") << "aabbccddeeff00112233445g" << QByteArray();
    QTest::newRow("spaces") << " aabbccddeeff001122334455" << QByteArray();
}

void TestExam::examIds() {
    QFETCH(QString, hex);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ExamIdBytes(hex), bytes);
}

void TestExam::confinedText_data() {
    // The data folder is the test's folder; q.png is in it.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("confined"); // %1: the data folder
    QTest::newRow("no picture: unchanged") << "<div>\u200F1. What is <i>this</i>?</div>"
                                           << "<div>\u200F1. What is <i>this</i>?</div>";
    QTest::newRow("plain name") << "<div>a <img src='q.png'> b</div>"
                                << "<div>a <img src=\"%1/q.png\"> b</div>";
    QTest::newRow("in the data folder, with its size")
        << "<p><IMG width=20 SRC=\"%1/q.png\" height='10'/></p>"
        << "<p><img src=\"%1/q.png\" width=\"20\" height=\"10\"></p>";
    QTest::newRow("absolute path elsewhere: left out") << "<div>x<img src=\"/etc/hostname\">y</div>"
                                                       << "<div>xy</div>";
    QTest::newRow("parent folder: left out") << "<div><img src=\"%1/../q.png\"></div>"
                                             << "<div></div>";
    QTest::newRow("sub-folder: left out") << "<div><img src=\"sub/q.png\"></div>"
                                          << "<div></div>";
    QTest::newRow("file address elsewhere: left out") << "<img src=\"file:///etc/hostname\">"
                                                      << "";
    QTest::newRow("resource: left out") << "<img src=\":/img/vid.svg\">"
                                        << "";
    QTest::newRow("remote: left out") << "<img src=\"http://127.0.0.1/x.png\">"
                                      << "";
    QTest::newRow("entities in the address") << "<img src=\"&#47;etc&#47;hostname\">"
                                             << "";
    QTest::newRow("style sheet link: plain text")
        << "<b>A</b><link rel='stylesheet' type='text/css' href='/etc/hostname'>"
        << "<p>A</p>";
    QTest::newRow("background picture: plain text")
        << "<table background='/etc/hostname'><tr><td>A&lt;B</td></tr></table>"
        << "<p>A&lt;B</p>";
}

// What a label may read of a question's or option's rich text: pictures of the
// data folder only (as the text page), nothing else.
void TestExam::confinedText() {
    QFETCH(QString, html);
    QFETCH(QString, confined);
    const QString folder = QDir::cleanPath(tmp->path());
    const QString at = QStringLiteral("%1");
    QCOMPARE(ConfineRichText(QString(html).replace(at, folder), folder),
             QString(confined).replace(at, folder));
}

// ---- The page ----

// The head, the hidden parts and the questions as they are laid out.
// The page's fixed texts in one language: the connection, time-over and
// countdown texts, the waits, two sets of conditions, both results, the four
// refusals and the question End asks.
QStringList FixedTexts() {
    ExamData badId = Exam(1);
    badId.id.clear();
    ExamData badQuestion = Exam(2);
    badQuestion.questions[1].id.clear();
    return {ConnectionFailedText(),
            TimeOverText(),
            RetryCountdownText(3661),
            WaitText(1),
            WaitText(5),
            WaitText(90),
            WaitText(2160),
            ExamConditionsHtml(true, true, 60, 1, 90, false),
            ExamConditionsHtml(false, false, 0, 5, 0, false),
            ResultHtml(true, 1, 1),
            ResultHtml(false, 2, 3),
            ExamRefusal(Exam(0)),
            ExamRefusal(badId),
            ExamRefusal(badQuestion),
            ExamRefusal(Exam(256)),
            UnansweredText(1),
            UnansweredText(2)};
}

QStringList FixedTextsIn(const QString& language) {
    Language in(language, language == QLatin1String("English"));
    return FixedTexts();
}

// The page's texts come from the interface language's catalogue: Farsi gives the
// page's Persian texts exactly as they always were, English its own words with
// the right plural, Arabic and Kurdi texts of their own (neither the English
// keys nor the Persian).
void TestExam::catalogueTexts_data() {
    QTest::addColumn<QString>("language");
    for (const char* language : {"English", "Farsi", "Arabic", "Kurdi"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

void TestExam::catalogueTexts() {
    QFETCH(QString, language);
    const QStringList texts = FixedTextsIn(language);
    const QString conditionsOpen =
        QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>\u200F");
    if (language == QLatin1String("Farsi")) {
        const QStringList before{
            kConnection,
            kTimeOver,
            kRetry.arg(QStringLiteral("1:1:1")),
            kMinutes.arg(1),
            kMinutes.arg(5),
            kHours.arg(2),
            kDays.arg(2),
            kConditionsOpen +
                QStringList{kPassedPart, kPreqPart, kMarkPart.arg(60), kTimePart.arg(1),
                            kWaitPart.arg(kHours.arg(2))}
                    .join(QStringLiteral("     ")) +
                QStringLiteral("</div>"),
            kConditionsOpen + kTimePart.arg(5) + QStringLiteral("</div>"),
            kPassed.arg(1).arg(1),
            kFailed.arg(2).arg(3),
            QStringLiteral("\u203A این آزمون سوالی ندارد."),
            QStringLiteral("\u203A شناسه این آزمون معتبر نیست و آزمون برگزار نمی\u200Cشود."),
            QStringLiteral("\u203A شناسه سوال 2 معتبر نیست و آزمون برگزار نمی\u200Cشود."),
            QStringLiteral("\u203A این آزمون بیش از 255 سوال دارد و برگزار نمی\u200Cشود."),
            QStringLiteral("1 سوال بی\u200Cپاسخ مانده است. آزمون پایان یابد؟"),
            QStringLiteral("2 سوال بی\u200Cپاسخ مانده است. آزمون پایان یابد؟")};
        QCOMPARE(texts, before);
        return;
    }
    const QStringList english{
        QStringLiteral("\u203A The course service could not be reached."),
        QStringLiteral("\u203A The exam time is over."),
        QStringLiteral("\u203A You can retake the exam in: 1:1:1"),
        QStringLiteral("1 minute"),
        QStringLiteral("5 minutes"),
        QStringLiteral("2 hours"),
        QStringLiteral("2 days"),
        conditionsOpen +
            QStringList{
                QStringLiteral("<span style='white-space: nowrap; color: #098;'>\uE004 Passed</span>"),
                QStringLiteral("<span style='white-space: nowrap; color: #B05;'>\uE001 Needed for the "
                               "lessons after it</span>"),
                QStringLiteral("<span style='white-space: nowrap'>\uE002 Pass mark: 60%</span>"),
                QStringLiteral("<span style='white-space: nowrap'>\uE000 Exam time: 1 minute</span>"),
                QStringLiteral("<span style='white-space: nowrap'>\uE003 Retake after: 2 hours</span>")}
                .join(QStringLiteral("     ")) +
            QStringLiteral("</div>"),
        conditionsOpen +
            QStringLiteral("<span style='white-space: nowrap'>\uE000 Exam time: 5 minutes</span></div>"),
        QStringLiteral(
            "<div style='color:#098'>\u203A You answered 1 of 1 question correctly and reached the "
            "pass mark.</div>"),
        QStringLiteral("<div style='color:#B05'>\u203A You answered 2 of 3 questions correctly and did not "
                       "reach the pass mark.</div>"),
        QStringLiteral("\u203A This exam has no questions."),
        QStringLiteral("\u203A This exam's identifier is not valid: it cannot be held."),
        QStringLiteral("\u203A The identifier of question 2 is not valid: the exam cannot be held."),
        QStringLiteral("\u203A This exam has more than 255 questions: it cannot be held."),
        QStringLiteral("1 question is not answered. End the exam?"),
        QStringLiteral("2 questions are not answered. End the exam?")};
    if (language == QLatin1String("English")) {
        QCOMPARE(texts, english);
        return;
    }
    const QStringList farsi = FixedTextsIn(QStringLiteral("Farsi"));
    QCOMPARE(texts.size(), english.size());
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(!ExamPlainText(texts.at(i)).isEmpty(), qPrintable(QString::number(i)));
        QVERIFY2(texts.at(i) != english.at(i), qPrintable(texts.at(i)));
        QVERIFY2(texts.at(i) != farsi.at(i), qPrintable(texts.at(i)));
        QVERIFY2(!texts.at(i).contains(QLatin1String("%1")) && !texts.at(i).contains(QLatin1String("%n")),
                 qPrintable(texts.at(i)));
        // The numbers stay in the text.
        for (const QString& number : {QStringLiteral("255")})
            if (english.at(i).contains(number))
                QVERIFY2(texts.at(i).contains(number), qPrintable(texts.at(i)));
    }
}

void TestExam::page() {
    ExamData data = Exam(3, 60, 5, 90);
    data.prerequisite = true;
    MExam* page = Page(data);
    QVERIFY(page->isVisible());
    QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(page->TitleLabel()->text(),
             QStringLiteral(
                 "<div style='font-size: 18px; font-weight: bold; text-align: center'>Checkpoint</div>"));
    QVERIFY(page->ConditionsLabel());
    QCOMPARE(page->ConditionsLabel()->objectName(), QStringLiteral("feature"));
    const QStringList parts{kPreqPart, kMarkPart.arg(60), kTimePart.arg(5), kWaitPart.arg(kHours.arg(2))};
    QCOMPARE(page->ConditionsLabel()->text(),
             kConditionsOpen + parts.join(QStringLiteral("     ")) + QStringLiteral("</div>"));
    QCOMPARE(page->Questions().size(), 3);
    QCOMPARE(page->Questions().at(0)->objectName(), QString());
    QCOMPARE(page->Questions().at(1)->objectName(), QStringLiteral("question"));
    QVERIFY(page->QuestionsBox()->isHidden());
    QVERIFY(page->EndButton()->isHidden());
    QVERIFY(!page->StartButton()->isHidden());
    QVERIFY(page->Timer()->isHidden());
    for (QLabel* l :
         {page->ConnectionLabel(), page->TimeOverLabel(), page->ResultLabel(), page->CountdownLabel()})
        QVERIFY(l->isHidden());
    QCOMPARE(page->ConnectionLabel()->text(), kConnection);
    QCOMPARE(page->TimeOverLabel()->text(), kTimeOver);
    QCOMPARE(page->Timer()->objectName(), QStringLiteral("timer"));
    QCOMPARE(page->Timer()->pos(), QPoint(18, page->height() - 48));
    page->resize(600, 300);
    QCOMPARE(page->Timer()->pos(), QPoint(18, 300 - 48));

    // No conditions: no conditions label.
    MExam* plain = Page(Exam(1, 0, 0, 0));
    QVERIFY(!plain->ConditionsLabel());
}

// The page reads in the interface language's direction, and in every language
// each radio button stands right beside its own answer on the reading side: the
// answer's words start at the button, whatever language they are written in.
void TestExam::readingDirection_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("options");
    const QStringList english{QStringLiteral("The chapters"), QStringLiteral("A slow download"),
                              QStringLiteral("Skipped lessons"), QStringLiteral("Nothing")};
    const QStringList farsi{QStringLiteral("فصل‌ها"), QStringLiteral("دانلود کند"),
                            QStringLiteral("درس‌های رد شده"), QStringLiteral("هیچ")};
    const QString englishQuestion = QStringLiteral("What do the gaps in the seek bar mark?");
    const QString farsiQuestion = QStringLiteral(
        "فاصله‌های نوار پیشرفت چه چیزی را نشان می‌دهند؟");
    QTest::newRow("English") << "English" << true << englishQuestion << english;
    QTest::newRow("English, answers in Persian") << "English" << true << englishQuestion << farsi;
    QTest::newRow("Farsi") << "Farsi" << false << farsiQuestion << farsi;
    QTest::newRow("Farsi, answers in English") << "Farsi" << false << farsiQuestion << english;
}

void TestExam::readingDirection() {
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QFETCH(QString, question);
    QFETCH(QStringList, options);
    Language in(language, ltr);
    const Qt::LayoutDirection direction = ltr ? Qt::LeftToRight : Qt::RightToLeft;
    ExamData data = Exam(2, 50, 5);
    data.questions[0].text = question;
    data.questions[0].options = options;
    MExam* page = Page(data);
    QCOMPARE(page->layoutDirection(), direction);
    QCOMPARE(page->widget()->layoutDirection(), direction);
    page->StartButton()->Click();
    QVERIFY(page->QuestionsBox()->isVisible());
    QApplication::processEvents();
    WQuestion* q = page->Questions().at(0);
    QCOMPARE(q->layoutDirection(), direction);
    // The number opens the question on the reading side: "1. What …?", not "?What … .1".
    QVERIFY(q->TextLabel()->text().startsWith(QStringLiteral("<div>") +
                                              (ltr ? QChar(0x200E) : QChar(0x200F)) + QStringLiteral("1. ")));
    const QVector<int> questionInk = InkColumns(q->TextLabel()->grab().toImage());
    QVERIFY(!questionInk.isEmpty());
    if (ltr)
        QVERIFY2(questionInk.front() <= 4, qPrintable(QString::number(questionInk.front())));
    else
        QVERIFY2(questionInk.back() >= q->TextLabel()->width() - 5,
                 qPrintable(QString::number(questionInk.back())));

    for (int k = 0; k < 4; ++k) {
        QRadioButton* button = q->Option(k);
        QLabel* label = q->OptionLabel(k);
        const QRect b(button->mapTo(page, QPoint()), button->size());
        const QRect l(label->mapTo(page, QPoint()), label->size());
        const QString where = QStringLiteral("option %1: button %2,%3 %4x%5, label %6,%7 %8x%9")
                                  .arg(k)
                                  .arg(b.x())
                                  .arg(b.y())
                                  .arg(b.width())
                                  .arg(b.height())
                                  .arg(l.x())
                                  .arg(l.y())
                                  .arg(l.width())
                                  .arg(l.height());
        // On one line with its label, before it in the reading direction.
        QVERIFY2(b.top() < l.bottom() && l.top() < b.bottom(), qPrintable(where));
        const int gap = ltr ? l.left() - b.right() : b.left() - l.right();
        QVERIFY2(gap > 0 && gap <= 12, qPrintable(where));
        // The answer's words start right beside the button, not at the far side of
        // the label next to the neighbouring cell's button.
        const QVector<int> ink = InkColumns(label->grab().toImage());
        QVERIFY2(!ink.isEmpty(), qPrintable(where));
        if (ltr)
            QVERIFY2(ink.front() <= 4, qPrintable(where + QStringLiteral(" ink from %1").arg(ink.front())));
        else
            QVERIFY2(ink.back() >= l.width() - 5,
                     qPrintable(where + QStringLiteral(" ink to %1").arg(ink.back())));
        // No other answer's label stands between the button and its own.
        for (int j = 0; j < 4; ++j) {
            if (j == k) continue;
            const QRect o(q->OptionLabel(j)->mapTo(page, QPoint()), q->OptionLabel(j)->size());
            if (!(o.top() < b.bottom() && b.top() < o.bottom())) continue;
            const int other = ltr ? o.left() - b.right() : b.left() - o.right();
            QVERIFY2(other < 0 || other > gap, qPrintable(where));
        }
    }
}

// End with questions left open asks first, in the learner's language and with
// the right plural; the learner goes back to the exam or ends it. With every
// question answered End ends at once; when the time runs out the question goes
// and the exam ends.
void TestExam::unansweredAsks() {
    Language in(QStringLiteral("English"), true);
    MExam* page = Page(Exam(3, 50));
    page->StartButton()->Click();
    page->Questions().at(0)->Option(0)->click();
    page->EndButton()->Click();
    QVERIFY(item->Active());
    QVERIFY(page->EndQuestion());
    QTRY_VERIFY(page->EndQuestion()->isVisible());
    const QLabel* message = nullptr;
    for (QLabel* label : page->EndQuestion()->findChildren<QLabel*>())
        if (label->text().contains(QLatin1String("answered"))) message = label;
    QVERIFY(message);
    QCOMPARE(ExamPlainText(message->text()), QStringLiteral("2 questions are not answered. End the exam?"));

    // Back to the exam: nothing changed, the answer kept.
    QPushButton* back = AskButton(page, QStringLiteral("Back to the Exam"));
    QVERIFY(back);
    back->click();
    QTRY_VERIFY(!page->EndQuestion());
    QVERIFY(item->Active());
    QVERIFY(page->QuestionsBox()->isVisible());
    QCOMPARE(page->Questions().at(0)->Chosen(), 0);
    QVERIFY(page->ResultLabel()->isHidden());

    // One left open: asked in the singular; ending it scores what was answered.
    page->Questions().at(1)->Option(0)->click();
    QSignalSpy ended(page, &MExam::Ended);
    page->EndButton()->Click();
    QVERIFY(page->EndQuestion());
    for (QLabel* label : page->EndQuestion()->findChildren<QLabel*>())
        if (label->text().contains(QLatin1String("answered"))) message = label;
    QCOMPARE(ExamPlainText(message->text()), QStringLiteral("1 question is not answered. End the exam?"));
    QPushButton* endAnyway = AskButton(page, QStringLiteral("End Exam"));
    QVERIFY(endAnyway);
    endAnyway->click();
    QVERIFY(!item->Active());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ExamPlainText(page->ResultLabel()->text()),
             QStringLiteral("\u203A You answered 2 of 3 questions correctly and reached the pass mark."));
    QTRY_VERIFY(!page->EndQuestion());

    // All answered: End ends without asking.
    MExam* all = Page(Exam(1, 50));
    all->StartButton()->Click();
    all->Questions().at(0)->Option(1)->click();
    all->EndButton()->Click();
    QVERIFY(!all->EndQuestion());
    QVERIFY(!item->Active());

    // The time runs out while the question is open: it goes, the exam ends.
    MExam* timed = Page(Exam(2, 50, 1), false, 2);
    timed->StartButton()->Click();
    timed->EndButton()->Click();
    QVERIFY(timed->EndQuestion());
    QTRY_VERIFY_WITH_TIMEOUT(!item->Active(), 10000);
    QVERIFY(timed->TimeOverLabel()->isVisible());
    QTRY_VERIFY(!timed->EndQuestion());
}

// The texts of a question, its cells after the shuffle and its picture.
void TestExam::questionAndPicture() {
    const ExamQuestion q{
        QuestionId(1),
        QStringLiteral("What is <i>this</i>?"),
        QStringLiteral("q.png"),
        {QStringLiteral("right"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}};
    QWidget holder;
    holder.setLayoutDirection(Qt::RightToLeft);
    holder.resize(400, 400);
    Script script{{0, 0, 0}}; // cells 1, 2, 3, 0
    WQuestion question(4, q, QDir(tmp->path()), std::ref(script), &holder);
    QCOMPARE(question.objectName(), QStringLiteral("question"));
    QCOMPARE(question.TextLabel()->text(), QStringLiteral("<div>\u200F4. What is <i>this</i>?</div>"));
    QCOMPARE(question.OptionsBox()->objectName(), QStringLiteral("answers"));
    QCOMPARE(question.OptionCount(), 4);
    const QVector<int> cells{1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(question.Cell(k), cells.at(k));
        QCOMPARE(question.Group()->id(question.Option(k)), k);
        QCOMPARE(question.Option(k)->width(), 20);
        QCOMPARE(question.OptionLabel(k)->text(), QStringLiteral("<div>%1</div>").arg(q.options.at(k)));
        QCOMPARE(question.OptionLabel(k)->objectName(), k == 0 ? QStringLiteral("answer") : QString());
    }
    // The picture keeps its aspect ratio at the label's width.
    LImage* picture = question.Picture();
    QVERIFY(picture);
    QCOMPARE(picture->objectName(), QStringLiteral("image"));
    QCOMPARE(picture->PictureWidth(), 40);
    QCOMPARE(picture->PictureHeight(), 20);
    holder.show();
    question.resize(400, 600);
    QTRY_VERIFY(picture->width() > 0);
    QCOMPARE(picture->height(), picture->width() * 20 / 40);
    LImage alone(QPixmap(tmp->filePath(QStringLiteral("q.png"))));
    alone.show();
    alone.resize(200, 10);
    QCOMPARE(alone.height(), 100);
    alone.resize(30, 100);
    QCOMPARE(alone.height(), 15);

    // A missing picture leaves an empty label whose height is never set; a name
    // that leads out of the folder is not loaded.
    for (const char* name : {"missing.png", "../q.png"}) {
        ExamQuestion missing = q;
        missing.picture = QLatin1String(name);
        WQuestion without(
            1, missing, QDir(tmp->path()), [](int i) { return i; }, &holder);
        QVERIFY(without.Picture());
        QCOMPARE(without.Picture()->PictureWidth(), 0);
        without.show();
        without.resize(300, 500);
        QApplication::processEvents();
        QCOMPARE(without.Picture()->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(without.Picture()->pixmap(Qt::ReturnByValue).isNull());
    }
}

// Questions and options carry their texts for a screen reader; an option is chosen
// with the keyboard, by the screen reader's toggle and by a click on its label.
void TestExam::keyboardAndScreenReader() {
    MExam* page = Page(Exam(2));
    QVERIFY(Act(page->StartButton(), QAccessibleActionInterface::pressAction()));
    QVERIFY(page->QuestionsBox()->isVisible());
    WQuestion* first = page->Questions().at(0);
    WQuestion* second = page->Questions().at(1);
    QCOMPARE(AccessibleName(first->TextLabel()), QStringLiteral("\u200F1. Question 1"));
    QCOMPARE(AccessibleName(first->OptionsBox()), QStringLiteral("\u200F1. Question 1"));
    QCOMPARE(AccessibleName(first->Option(0)), QStringLiteral("right 1"));
    QCOMPARE(AccessibleName(first->Option(2)), QStringLiteral("wrong b"));
    QCOMPARE(QAccessible::queryAccessibleInterface(first->Option(1))->role(), QAccessible::RadioButton);

    // Keyboard: focus on the first option, Space chooses, arrows move the choice.
    QApplication::setActiveWindow(host.get());
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    first->Option(0)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first->Option(0));
    QTest::keyClick(first->Option(0), Qt::Key_Space);
    QCOMPARE(first->Chosen(), 0);
    QTest::keyClick(first->Option(0), Qt::Key_Down);
    QVERIFY(first->Chosen() != 0);
    QVERIFY(first->Chosen() >= 0);

    // A screen reader's toggle, and a click on an option's label.
    QVERIFY(Act(second->Option(2), QAccessibleActionInterface::toggleAction()));
    QCOMPARE(second->Chosen(), 2);
    QTest::mouseClick(second->OptionLabel(1), Qt::LeftButton);
    QCOMPARE(second->Chosen(), 1);

    // Showing the same exam again clears the choices and nothing else.
    page->Show(item.get());
    QCOMPARE(first->Chosen(), -1);
    QCOMPARE(second->Chosen(), -1);
    QCOMPARE(page->Questions().at(0), first);
    QVERIFY(item->Active());
}

// A reader counts the page's children, then asks for them one by one; the page may
// be left in between (the course closed from the result), and its scroll bar goes
// with it. The count stays and every child counted is still there.
void TestExam::readerWalksThePageAsItIsLeft() {
    MExam* page = Page(Exam(3));
    page->resize(700, 200); // the questions are longer: the vertical bar shows
    page->StartButton()->Click();
    QTRY_VERIFY(page->verticalScrollBar()->isVisible());
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(page);
    QVERIFY(view);
    const int counted = view->childCount();
    QVERIFY(counted >= 2); // the viewport and the bar's container
    page->hide();
    QVERIFY(!page->verticalScrollBar()->isVisible());
    QCOMPARE(view->childCount(), counted);
    for (int i = 0; i < counted; ++i)
        QVERIFY(view->child(i));
    QVERIFY(!view->child(counted));
}

// Two of three right at mark 60: the result in green, the right options green, the
// record of the answered questions with their option indexes, and the exam passed.
void TestExam::passAndRecord() {
    MExam* page = Page(Exam(3, 60));
    QSignalSpy results(page, &MExam::Result);
    page->StartButton()->Click();
    QVERIFY(item->Active());
    QVERIFY(!page->EndButton()->isHidden());
    QVERIFY(page->StartButton()->isHidden());
    page->Questions().at(0)->Option(0)->click();
    page->Questions().at(2)->Option(0)->click();
    page->Questions().at(1)->Option(2)->click();
    page->Questions().at(1)->Option(0)->click(); // a change of mind
    page->Questions().at(1)->Option(1)->click();
    EndAnyway(page);
    QVERIFY(!item->Active());
    QVERIFY(item->Passed());
    QCOMPARE(page->ResultLabel()->text(), kPassed.arg(2).arg(3));
    QVERIFY(page->ResultLabel()->isVisible());
    QVERIFY(page->QuestionsBox()->isVisible());
    QCOMPARE(page->QuestionsBox()->styleSheet(), QStringLiteral("#answer {color: #098}"));
    QVERIFY(page->StartButton()->isHidden());
    QVERIFY(page->EndButton()->isHidden());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).value<ExamItem*>(), item.get());
    const QByteArray expected =
        kExamId + char(2) + QuestionId(1) + char(0) + QuestionId(2) + char(1) + QuestionId(3) + char(0);
    QCOMPARE(results.at(0).at(1).toByteArray().toHex(), expected.toHex());
    QCOMPARE(Stored(kExamId), qint64(-1)); // a pass stores no attempt time
}

// A limit of one minute, ticking every 5 ms: the label shows 00:01:00 at the start
// and after the first tick, counts down to 00:00:00 and the exam ends with that
// 61st tick, with the time-over label above the result.
void TestExam::oneMinuteExam() {
    MExam* page = Page(Exam(2, 50, 1), false, 5);
    QSignalSpy results(page, &MExam::Result);
    page->StartButton()->Click();
    QVERIFY(page->Timer()->isVisible());
    QCOMPARE(page->Timer()->text(), QStringLiteral("00:01:00"));
    QTimer* ticker = page->findChild<QTimer*>(QStringLiteral("examTimer"));
    QVERIFY(ticker);
    QStringList shown;
    connect(ticker, &QTimer::timeout, this, [&] {
        shown << page->Timer()->text();
        ++clock; // a second a tick
    });
    const qint64 started = clock;
    page->Questions().at(0)->Option(0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!item->Active(), 10000);
    QCOMPARE(shown.size(), 61);
    QCOMPARE(shown.at(0), QStringLiteral("00:01:00"));
    QCOMPARE(shown.at(1), QStringLiteral("00:00:59"));
    QCOMPARE(shown.back(), QStringLiteral("00:00:00"));
    QCOMPARE(clock - started, qint64(61));
    QVERIFY(page->TimeOverLabel()->isVisible());
    QVERIFY(page->ResultLabel()->isVisible());
    QVERIFY(page->Timer()->isHidden());
    QCOMPARE(page->ResultLabel()->text(), kPassed.arg(1).arg(2));
    QCOMPARE(results.count(), 1);
    // No tick after the end.
    QTest::qWait(30);
    QCOMPARE(shown.size(), 61);
}

// A failed attempt at an exam with a wait of 1 minute stores its time and counts
// down; leaving and coming back later counts from the stored time; when the
// countdown ends the Start button returns. An offline failure is not reported.
void TestExam::failedAttemptWaits() {
    MExam* page = Page(Exam(2, 100, 0, 1), false, 5);
    QSignalSpy results(page, &MExam::Result);
    page->StartButton()->Click();
    page->Questions().at(0)->Option(1)->click();
    EndAnyway(page);
    QCOMPARE(page->ResultLabel()->text(), kFailed.arg(0).arg(2));
    QVERIFY(page->QuestionsBox()->isHidden());
    QCOMPARE(Stored(kExamId), clock);
    QVERIFY(page->StartButton()->isHidden());
    QVERIFY(page->CountdownLabel()->isVisible());
    QCOMPARE(results.count(), 0);
    QVERIFY(!item->Passed());

    // Another exam takes the page; 20 seconds later the first comes back.
    other = std::make_unique<ExamItem>(Exam(1), false);
    page->Show(other.get());
    QVERIFY(!page->StartButton()->isHidden());
    clock += 20;
    ExamItem* first = item.release();
    std::unique_ptr<ExamItem> keep(first);
    page->SetClock([this] { return clock; }, 100000); // hold the countdown
    page->Show(first);
    QVERIFY(page->StartButton()->isHidden());
    QCOMPARE(page->CountdownLabel()->text(), kRetry.arg(QStringLiteral("40")));
    page->SetClock([this] { return clock; }, 5);
    QTRY_VERIFY_WITH_TIMEOUT(!page->StartButton()->isHidden(), 5000);
    QVERIFY(page->CountdownLabel()->isHidden());
    QVERIFY(page->ResultLabel()->isHidden());
    item = std::move(keep);
}

void TestExam::startCheck_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("delay");
    QTest::newRow("may start") << 0 << 0;
    QTest::newRow("wait 120") << 0 << 120;
    QTest::newRow("network error") << 5 << 0;
    QTest::newRow("negative wait") << 0 << -7;
}

// An online exam asks first: the button is busy meanwhile; the answer begins the
// exam, waits (storing now − (wait × 60 − delay)) or shows the connection label.
void TestExam::startCheck() {
    QFETCH(int, error);
    QFETCH(int, delay);
    MExam* page = Page(Exam(2, 50, 0, 30, true));
    QList<QByteArray> asked;
    std::function<void(int, int)> answer;
    page->SetStartCheck([&](const QByteArray& id, std::function<void(int, int)> a) {
        asked << id;
        answer = std::move(a);
    });
    page->ConnectionLabel()->show(); // from an earlier try
    page->StartButton()->Click();
    QCOMPARE(asked, QList<QByteArray>{kExamId});
    QVERIFY(page->StartButton()->Busy());
    QVERIFY(page->ConnectionLabel()->isHidden());
    page->StartButton()->Click(); // ignored while busy
    QCOMPARE(asked.size(), 1);
    QVERIFY(!item->Active());

    answer(error, delay);
    QVERIFY(!page->StartButton()->Busy());
    const StartAnswer decision = StartDecision(error, delay);
    QCOMPARE(item->Active(), decision == StartAnswer::Begin);
    QCOMPARE(page->ConnectionLabel()->isVisible(), decision == StartAnswer::Failed);
    QCOMPARE(!page->StartButton()->isHidden(), decision == StartAnswer::Failed);
    if (decision == StartAnswer::Wait) {
        QCOMPARE(Stored(kExamId), clock - (30 * 60 - delay));
        QCOMPARE(page->CountdownLabel()->text(), kRetry.arg(RetryText(delay)));
        QVERIFY(page->CountdownLabel()->isVisible());
    } else {
        QCOMPARE(Stored(kExamId), qint64(-1));
    }
}

void TestExam::lateAnswer_data() {
    QTest::addColumn<bool>("anotherExam");
    QTest::newRow("another item was shown") << false;
    QTest::newRow("another exam took the page") << true;
}

// A start check answered after the learner left starts nothing; the Start button
// of the exam still on the page is usable again.
void TestExam::lateAnswer() {
    QFETCH(bool, anotherExam);
    MExam* page = Page(Exam(2, 50, 0, 30, true));
    std::function<void(int, int)> answer;
    page->SetStartCheck([&](const QByteArray&, std::function<void(int, int)> a) { answer = std::move(a); });
    page->StartButton()->Click();
    QVERIFY(answer);
    if (anotherExam) {
        other = std::make_unique<ExamItem>(Exam(1), false);
        page->Show(other.get());
    } else {
        page->hide(); // the player area shows another page
        page->Show(item.get());
    }
    answer(0, 0);
    QVERIFY(!item->Active());
    if (anotherExam) {
        QVERIFY(!other->Active());
        QCOMPARE(page->Item(), other.get());
    } else {
        QVERIFY(!page->StartButton()->Busy());
        QVERIFY(!page->StartButton()->isHidden());
        QVERIFY(page->QuestionsBox()->isHidden());
    }
    answer(0, 120);
    QCOMPARE(Stored(kExamId), qint64(-1));
}

// A passed online exam is taken again without asking the service, and its result
// is neither stored nor reported.
void TestExam::passedRetake() {
    MExam* page = Page(Exam(2, 50, 0, 30, true), true);
    int asked = 0;
    page->SetStartCheck([&](const QByteArray&, std::function<void(int, int)>) { ++asked; });
    QSignalSpy results(page, &MExam::Result);
    page->StartButton()->Click();
    QCOMPARE(asked, 0);
    QVERIFY(item->Active());
    EndAnyway(page); // nothing answered: failed
    QCOMPARE(page->ResultLabel()->text(), kFailed.arg(0).arg(2));
    QCOMPARE(results.count(), 0);
    QVERIFY(item->Passed());
    QCOMPARE(Stored(kExamId), qint64(-1));
    QVERIFY(!page->StartButton()->isHidden());
    // A second try that passes is not reported either.
    page->StartButton()->Click();
    page->Questions().at(0)->Option(0)->click();
    page->Questions().at(1)->Option(0)->click();
    EndAnyway(page);
    QCOMPARE(page->ResultLabel()->text(), kPassed.arg(2).arg(2));
    QCOMPARE(results.count(), 0);
}

// An exam that cannot be held says why and offers no Start button.
void TestExam::refusedExam() {
    for (const ExamData& data : {Exam(0), Exam(256)}) {
        MExam* page = Page(data);
        QVERIFY(page->StartButton()->isHidden());
        QVERIFY(page->RefusalLabel()->isVisible());
        QCOMPARE(page->RefusalLabel()->text(), ExamRefusal(data));
        QVERIFY(page->Questions().isEmpty());
        page->StartButton()->Click(); // not even a press through a screen reader starts it
        QVERIFY(!item->Active());
    }
}

// A question with more than four options is held with its first four, the right
// one among them; answering it right passes.
void TestExam::moreThanFourOptions() {
    ExamData data = Exam(2, 100);
    data.questions[1].options = QStringList{"right", "b", "c", "d", "e", "f"};
    MExam* page = Page(data);
    QVERIFY(page->RefusalLabel()->isHidden());
    QVERIFY(!page->StartButton()->isHidden());
    WQuestion* q = page->Questions().at(1);
    QCOMPARE(q->OptionCount(), 4);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(q->OptionLabel(k)->text(), OptionHtml(data.questions[1].options.at(k)));
    QSignalSpy results(page, &MExam::Result);
    page->StartButton()->Click();
    QVERIFY(item->Active());
    page->Questions().at(0)->Option(0)->click();
    q->Option(0)->click();
    EndAnyway(page);
    QVERIFY(item->Passed());
    QCOMPARE(results.count(), 1);
}

// The title is plain text; the pictures of question and option texts come only
// from the data folder: one elsewhere is not drawn, one in the folder is.
void TestExam::markup() {
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString outside = elsewhere.filePath(QStringLiteral("g.png"));
    QVERIFY(green.save(outside, "PNG"));

    ExamData data = Exam(1);
    data.name = QStringLiteral("<b>A & B</b><img src=\"%1\">").arg(outside);
    data.questions[0].text = QStringLiteral("Look: <img src=\"%1\">").arg(outside);
    data.questions[0].options[1] = QStringLiteral("<img src=\"q.png\">");
    MExam* page = Page(data);
    QCOMPARE(ExamPlainText(page->TitleLabel()->text()), data.name);
    QVERIFY(page->TitleLabel()->text().contains(QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt;")));
    page->StartButton()->Click();
    QApplication::processEvents();

    WQuestion* q = page->Questions().at(0);
    const QImage title = page->TitleLabel()->grab().toImage();
    const QImage text = q->TextLabel()->grab().toImage();
    QCOMPARE(CountColour(title, Qt::green), 0);
    QCOMPARE(CountColour(text, Qt::green), 0);
    QVERIFY(!q->TextLabel()->text().contains(outside));
    // The picture in the data folder (red, 40 x 20) is drawn.
    const QImage option = q->OptionLabel(1)->grab().toImage();
    QVERIFY2(CountColour(option, Qt::red) >= 40 * 20, qPrintable(q->OptionLabel(1)->text()));
}

// Every question after the first has a dotted line above it, drawn from the
// page's style sheet; the first has none.
void TestExam::dottedLine() {
    MExam* page = Page(Exam(2));
    page->StartButton()->Click();
    QApplication::processEvents();
    const auto lineDots = [](QWidget* question) {
        const QImage image = question->grab().toImage();
        // Grey dots (#666, drawn half covering the pixel row) on the light background.
        return CountColour(image.copy(0, 0, image.width(), 1), QColor(0x99, 0x99, 0x99), 0x33);
    };
    QWidget* second = page->Questions().at(1);
    QVERIFY(second->width() > 100);
    QVERIFY2(lineDots(second) >= second->width() / 6, qPrintable(QString::number(lineDots(second))));
    QCOMPARE(lineDots(page->Questions().at(0)), 0);
}

// A failed attempt whose time the database does not take is reported, and the
// retake still waits for the rest of the run: the exam shown again counts down
// from that attempt.
void TestExam::failedStoreKeepsWait() {
    qRegisterMetaType<QSqlError>();
    QVERIFY(Exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON metas "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    struct Drop {
        ~Drop() { Exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse")); }
    } drop;
    ExamData data = Exam(2, 100, 0, 30);
    MExam* page = Page(data, false, 100000); // the countdown holds
    QSignalSpy failed(page, SIGNAL(DbFailed(QSqlError)));
    page->StartButton()->Click();
    page->Questions().at(0)->Option(1)->click();
    EndAnyway(page);
    QCOMPARE(Stored(kExamId), qint64(-1)); // not stored
    QVERIFY(page->StartButton()->isHidden());

    // Another exam takes the page; ten minutes later the first comes back.
    other = std::make_unique<ExamItem>(Exam(1), false);
    page->Show(other.get());
    clock += 600;
    ExamItem* first = item.release();
    std::unique_ptr<ExamItem> keep(first);
    page->Show(first);
    QVERIFY(page->StartButton()->isHidden());
    QVERIFY(page->CountdownLabel()->isVisible());
    QCOMPARE(page->CountdownLabel()->text(), kRetry.arg(QStringLiteral("20:0")));
    item = std::move(keep);
    // Reported once, when it was not stored.
    QVERIFY(failed.isValid());
    QCOMPARE(failed.count(), 1);
}

// A stored attempt time that cannot be read is reported, and no Start is offered
// for an exam whose wait is not known.
void TestExam::failedReadReported() {
    qRegisterMetaType<QSqlError>();
    QVERIFY(Exec(QStringLiteral("ALTER TABLE metas RENAME TO metas_away")));
    struct Back {
        ~Back() { Exec(QStringLiteral("ALTER TABLE metas_away RENAME TO metas")); }
    } back;
    host = std::make_unique<QWidget>();
    auto* page = new MExam(host.get());
    QSignalSpy failed(page, SIGNAL(DbFailed(QSqlError)));
    page->SetFolder(QDir(tmp->path()));
    page->SetClock([this] { return clock; });
    host->show();
    item = std::make_unique<ExamItem>(Exam(2, 100, 0, 30), false);
    page->Show(item.get());
    QVERIFY(page->StartButton()->isHidden());
    page->StartButton()->Click();
    QVERIFY(!item->Active());
    QVERIFY(failed.isValid());
    QCOMPARE(failed.count(), 1);
}

QTEST_MAIN(TestExam)
#include "tst_exam.moc"
