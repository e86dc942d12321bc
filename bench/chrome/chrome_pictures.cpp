// Renders the pictures of the player area that the README shows.
//
//   chrome_pictures [FOLDER]
//
// Writes FOLDER/player.png (a lesson playing, FFmpeg's test pattern on the
// surface, the title and control bars with title, time and marks) and
// FOLDER/error.png (the error page for code 14: not enough space on /home),
// FOLDER/exam.png and FOLDER/exam-fa.png (a running exam with a time limit and two
// answers chosen, in English and in Farsi, with the language's direction).
// FOLDER defaults to "docs". Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, with the English catalogue installed.
#include "ChromeScene.h"
#include "app/Config.h"
#include "app/Database.h"
#include "player/BLoad.h"
#include "player/ExamItem.h"
#include "player/MExam.h"
#include "player/WMain.h"
#include "player/WQuestion.h"

#include <QApplication>
#include <QDir>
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "chrome_pictures: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }

    // The pictures show the chrome as the mouse leaves it: no keyboard frame on a button.
    const auto noFocus = [] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    };
    scene::Scene playing = scene::OpenLesson(1280, 720);
    noFocus();
    const QString player = folder.filePath(QStringLiteral("player.png"));
    if (!playing.window->grab().save(player)) return 1;
    std::printf("%s\n", qPrintable(player));

    scene::Scene failed = scene::OpenLesson(1280, 720);
    failed.main->ShowError(14, 500, QStringLiteral("/home"));
    noFocus();
    QApplication::processEvents();
    const QString error = folder.filePath(QStringLiteral("error.png"));
    if (!failed.window->grab().save(error)) return 1;
    std::printf("%s\n", qPrintable(error));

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
