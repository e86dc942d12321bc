// Renders the pictures of captions that the README shows.
//
//   caption_pictures [FOLDER]
//
// Writes FOLDER/caption.png (a lesson playing with its current cue over the
// picture, above the control bar) and FOLDER/caption-search.png (the course
// contents searched for a word said in two lessons: a row under each lesson with
// the time and the excerpt, the word in bold). FOLDER defaults to "docs". Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise, with the
// program's fonts, style sheet and English catalogue.
#include "ChromeScene.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "engine/captions/Captions.h"
#include "library/SCourse.h"
#include "player/WCaption.h"
#include "player/WFoot.h"
#include "player/WMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const char kContent[] = R"([
  {"type": "seg", "name": "Light and Exposure", "desc": "Taking a picture by hand", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234501", "name": "The camera's three controls", "stat": 1,
   "time": 640000, "cdn": [1, 0], "size": [1000, 0]},
  {"type": "vid", "_id": "0123456789abcdef01234502", "name": "Shutter speed", "stat": 1, "time": 512000,
   "cdn": [1, 0], "size": [1000, 0]},
  {"type": "txt", "_id": "0123456789abcdef01234503", "name": "Notes on light", "stat": 1, "time": 15,
   "text": "<p>Bright days need a small aperture.</p>"},
  {"type": "seg", "name": "Practice", "desc": "Out with the camera", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234504", "name": "A walk in the park", "stat": 1, "time": 905000,
   "cdn": [1, 0], "size": [1000, 0]}
])";

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    FillIcons();
    QDir folder;
    if (!scene::PictureFolder(argc, argv, "caption_pictures", folder)) return 1;

    // The lesson at 2:07 with the cue of that moment.
    scene::Scene playing = scene::OpenLesson(1280, 720);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    auto* caption = new WCaption(playing.main);
    caption->SetCues(ReadVtt("WEBVTT\n\n02:06.000 --> 02:09.000\nOpen the aperture and the <i>exposure</i>\n"
                             "triangle tips toward light.\n"),
                     640);
    caption->SetPosition(127);
    QApplication::processEvents();
    const QString captionPicture = folder.filePath(QStringLiteral("caption.png"));
    if (!playing.window->grab().save(captionPicture)) return 1;
    std::printf("%s\n", qPrintable(captionPicture));
    // In a right-to-left language, a Farsi cue as well (caption-rtl.png).
    if (!Config::Get().ltr) {
        caption->SetCues(ReadVtt(QStringLiteral("WEBVTT\n\n02:06.000 --> 02:09.000\n"
                                                "\u062f\u06cc\u0627\u0641\u0631\u0627\u06af\u0645 \u0631\u0627 "
                                                "\u0628\u0627\u0632 \u06a9\u0646\u06cc\u062f: <i>\u0646\u0648\u0631\u062f\u0647\u06cc</i> "
                                                "\u06f2\u06f5\u066a \u0628\u06cc\u0634\u062a\u0631 (f/2.8)\n")
                                     .toUtf8()),
                         640);
        caption->SetPosition(127);
        QApplication::processEvents();
        const QString rtlPicture = folder.filePath(QStringLiteral("caption-rtl.png"));
        if (!playing.window->grab().save(rtlPicture)) return 1;
        std::printf("%s\n", qPrintable(rtlPicture));
        // The way on at the lesson's end: "Next: <name>" counting down, with Cancel.
        caption->SetCues({}, 0);
        playing.main->Foot()->StartCountdown(QStringLiteral("\u062f\u0631\u0633 \u06f4: \u0646\u0648\u0631 \u0648 \u0633\u0627\u06cc\u0647"), 5);
        QApplication::processEvents();
        const QString nextPicture = folder.filePath(QStringLiteral("next-rtl.png"));
        if (!playing.window->grab().save(nextPicture)) return 1;
        playing.main->Foot()->StopCountdown();
        std::printf("%s\n", qPrintable(nextPicture));
    }

    // The contents searched for "exposure": two lessons said it.
    QTemporaryDir course;
    if (!course.isValid() ||
        !Write(course.filePath(QStringLiteral("0123456789abcdef01234501.vtt")),
               "WEBVTT\n\n02:31.000 --> 02:34.000\nThis is the exposure triangle:\n\n"
               "07:02.000 --> 07:05.000\nEvery stop doubles the exposure.\n") ||
        !Write(course.filePath(QStringLiteral("0123456789abcdef01234504.srt")),
               "1\n00:04:12,000 --> 00:04:15,000\nIn the shade, give it more exposure.\n"))
        return 1;
    QWidget window;
    QPalette panel = window.palette();
    panel.setColor(QPalette::Window, QColor(QLatin1String(Branding.c2)));
    window.setPalette(panel);
    window.setAutoFillBackground(true);
    // The side panel's direction is the language's.
    window.setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new SCourse(&window);
    layout->addWidget(page);
    window.resize(350, 430);
    window.show();
    const QJsonObject info{{"name", "Photography by Hand"}, {"desc", "Light, lenses and you"}};
    page->Fill(QDir(course.path()), info, QJsonDocument::fromJson(QByteArray(kContent)).array(),
               QJsonObject{{"exams", QJsonArray()}});
    QElapsedTimer wait;
    wait.start();
    while (!page->SaidIndexReady() && wait.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!page->SaidIndexReady()) return 1;
    page->Search(QStringLiteral("exposure"));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString searchPicture = folder.filePath(QStringLiteral("caption-search.png"));
    if (!window.grab().save(searchPicture)) return 1;
    std::printf("%s\n", qPrintable(searchPicture));
    return 0;
}
