// Renders the pictures of the player area that the README shows.
//
//   chrome_pictures [FOLDER]
//
// Writes FOLDER/player.png (a lesson playing, FFmpeg's test pattern on the
// surface, the title and control bars with title, time and marks),
// FOLDER/player-narrow.png (the same in the player area of a window 480 x 360, whose
// narrow layout puts the side panel below it: the compact bars),
// FOLDER/error.png (the error page for code 14: not enough space on /home),
// FOLDER/exam.png and FOLDER/exam-fa.png (a running exam with a time limit and two
// answers chosen, in English and in Farsi, with the language's direction),
// FOLDER/unreachable-loading.png and FOLDER/unreachable.png (a lesson whose download
// hosts are all unreachable: the loading page with the download sequence's own text
// over the course picture, then the error page with Retry once the hosts have been
// silent for the limit).
// FOLDER defaults to "docs". Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, with the English catalogue installed.
#include "ChromeScene.h"
#include "app/Config.h"
#include "app/Database.h"
#include "controls/BLoad.h"
#include "engine/stream/Downloader.h"
#include "player/ExamItem.h"
#include "player/MExam.h"
#include "player/WMain.h"
#include "player/WQuestion.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QNetworkReply>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdio>

namespace {

// An exam of the player's controls in the learner's language.
ExamData ControlsExam(bool farsi) {
    ExamData exam;
    exam.id = QByteArray(12, 'e');
    exam.prerequisite = true;
    exam.mark = 60;
    exam.time = 10;
    exam.wait = 90;
    const auto question = [](int n, const QString& text, const QStringList& options) {
        return ExamQuestion{QByteArray(11, 'q') + char(n), text, QString(), options};
    };
    if (farsi) {
        exam.name = QStringLiteral("آزمون کنترل‌های پخش");
        exam.questions
            << question(
                   1,
                   QStringLiteral("فاصله‌های نوار پیشرفت چه چیزی را نشان "
                                  "می‌دهند؟"),
                   {QStringLiteral("مرز فصل‌های درس"), QStringLiteral("دانلود کند"),
                    QStringLiteral("درس‌های رد شده"), QStringLiteral("هیچ چیز")})
            << question(
                   2,
                   QStringLiteral(
                       "کدام کلید پخش را متوقف و دوباره آغاز می‌کند؟"),
                   {QStringLiteral("فاصله"), QStringLiteral("ورود"), QStringLiteral("تب"),
                    QStringLiteral("گریز")})
            << question(
                   3,
                   QStringLiteral(
                       "فایل‌های آفلاین درس کجا نگه داشته می‌شوند؟"),
                   {QStringLiteral("در پوشه دوره"), QStringLiteral("در حافظه موقت"),
                    QStringLiteral("روی سرور"), QStringLiteral("هیچ جا")});
    } else {
        exam.name = QStringLiteral("Checkpoint: the player's controls");
        exam.questions << question(1, QStringLiteral("What do the gaps in the seek bar mark?"),
                                   {QStringLiteral("The chapters of the lesson"),
                                    QStringLiteral("A slow download"), QStringLiteral("Skipped lessons"),
                                    QStringLiteral("Nothing")})
                       << question(2, QStringLiteral("Which key pauses and resumes playback?"),
                                   {QStringLiteral("Space"), QStringLiteral("Enter"), QStringLiteral("Tab"),
                                    QStringLiteral("Escape")})
                       << question(3, QStringLiteral("Where are a course's offline copies kept?"),
                                   {QStringLiteral("In the course folder"), QStringLiteral("In the cache"),
                                    QStringLiteral("On the server"), QStringLiteral("Nowhere")});
    }
    return exam;
}

// The exam page in the player area, running, with the first two questions answered.
bool DrawExam(const QString& path, bool farsi) {
    Config::Get().ltr = !farsi;
    QTranslator persian;
    if (farsi && persian.load(QStringLiteral(":/qm/Farsi"))) QApplication::installTranslator(&persian);
    bool saved = false;
    {
        scene::Scene host = scene::OpenLesson(1280, 720);
        ExamItem exam(ControlsExam(farsi), false);
        // Shuffled the same way on every run.
        host.main->ExamPage()->SetRandom([](int highest) { return highest / 2; });
        host.main->ShowExam(&exam);
        host.main->ExamPage()->StartButton()->Click();
        host.main->ExamPage()->Questions().at(0)->Option(0)->setChecked(true);
        host.main->ExamPage()->Questions().at(1)->Option(2)->setChecked(true);
        QApplication::processEvents();
        saved = host.window->grab().save(path);
        exam.SetActive(false);
    }
    QApplication::removeTranslator(&persian);
    Config::Get().ltr = true;
    return saved;
}

// A lesson of a course whose download hosts are all unreachable: the loading page
// over the course picture while the sequence keeps trying, with the text the
// download sequence writes there, then the error page the window shows when the
// sequence gives up.
bool DrawUnreachable(const QString& loadingPath, const QString& errorPath) {
    QTemporaryDir data;
    if (!data.isValid()) return false;
    // The course picture: the test pattern's first frame.
    const ff::FramePtr frame = scene::TestPicture(1280, 720, 0);
    const QImage course(frame->data[0], frame->width, frame->height, frame->linesize[0],
                        QImage::Format_RGB32);
    if (!course.save(data.filePath(QStringLiteral("course.png")))) return false;
    scene::Scene host = scene::OpenLesson(1280, 720);
    host.main->Prepare(QStringLiteral("course.png"), QDir(data.path()));
    // The twentieth failed request of two hosts, 20 s without a byte: the first
    // wait long enough for the text.
    const int hosts = 2;
    const int attempt = 20;
    const StallOutcome stalled =
        StallRule(20000, Downloader::kStallLimitMs, RetrySteps(attempt, hosts), attempt + 1);
    if (stalled.giveUp || stalled.text.isEmpty()) return false;
    host.main->ShowImage();
    host.main->ShowLoading(0, stalled.text);
    host.main->AwaitPicture();
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QApplication::processEvents();
    if (!host.window->grab().save(loadingPath)) return false;
    host.main->ShowError(3, int(QNetworkReply::ConnectionRefusedError), QString());
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QApplication::processEvents();
    return host.window->grab().save(errorPath);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    QDir folder;
    if (!scene::PictureFolder(argc, argv, "chrome_pictures", folder)) return 1;

    // The pictures show the chrome as the mouse leaves it: no keyboard frame on a button.
    const auto noFocus = [] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    };
    scene::Scene playing = scene::OpenLesson(1280, 720);
    noFocus();
    const QString player = folder.filePath(QStringLiteral("player.png"));
    if (!playing.window->grab().save(player)) return 1;
    std::printf("%s\n", qPrintable(player));

    // A window of 480 x 360 gives its player area 478 x 197.
    scene::Scene low = scene::OpenLesson(478, 197);
    noFocus();
    const QString narrow = folder.filePath(QStringLiteral("player-narrow.png"));
    if (!low.window->grab().save(narrow)) return 1;
    std::printf("%s\n", qPrintable(narrow));

    scene::Scene failed = scene::OpenLesson(1280, 720);
    failed.main->ShowError(14, 500, QStringLiteral("/home"));
    noFocus();
    QApplication::processEvents();
    const QString error = folder.filePath(QStringLiteral("error.png"));
    if (!failed.window->grab().save(error)) return 1;
    std::printf("%s\n", qPrintable(error));

    const QString unreachableLoading = folder.filePath(QStringLiteral("unreachable-loading.png"));
    const QString unreachable = folder.filePath(QStringLiteral("unreachable.png"));
    if (!DrawUnreachable(unreachableLoading, unreachable)) return 1;
    std::printf("%s\n%s\n", qPrintable(unreachableLoading), qPrintable(unreachable));

    // The exam page needs the attempt times of the database: a private one.
    QTemporaryDir data;
    if (!data.isValid() || !OpenDatabase(data.filePath(QStringLiteral("db")))) return 1;
    for (const bool farsi : {false, true}) {
        const QString exam =
            folder.filePath(farsi ? QStringLiteral("exam-fa.png") : QStringLiteral("exam.png"));
        if (!DrawExam(exam, farsi)) return 1;
        std::printf("%s\n", qPrintable(exam));
    }
    return 0;
}
