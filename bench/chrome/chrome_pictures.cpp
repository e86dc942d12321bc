// Renders the pictures of the player area that the README shows.
//
//   chrome_pictures [FOLDER]
//
// Writes FOLDER/player.png (a lesson playing, FFmpeg's test pattern on the
// surface, the title and control bars with title, time and marks) and
// FOLDER/error.png (the error page for code 14: not enough space on /home).
// FOLDER defaults to "docs". Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, with the English catalogue installed.
#include "ChromeScene.h"
#include "player/WMain.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "chrome_pictures: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }

    scene::Scene playing = scene::OpenLesson(1280, 720);
    const QString player = folder.filePath(QStringLiteral("player.png"));
    if (!playing.window->grab().save(player)) return 1;
    std::printf("%s\n", qPrintable(player));

    scene::Scene failed = scene::OpenLesson(1280, 720);
    failed.main->ShowError(14, 500, QStringLiteral("/home"));
    QApplication::processEvents();
    const QString error = folder.filePath(QStringLiteral("error.png"));
    if (!failed.window->grab().save(error)) return 1;
    std::printf("%s\n", qPrintable(error));
    return 0;
}
