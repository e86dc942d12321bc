// Renders the picture of the keyboard on a row of the course contents that the
// README shows.
//
//   focus_picture [FOLDER]
//
// Writes FOLDER/focus.png: the contents of a small course (two sections, their
// lessons) with the first section unfolded, reached with Tab and Down as a learner
// would, its first lesson framed. FOLDER defaults to "docs". Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, with the program's fonts, style
// sheet and English catalogue.
#include "ChromeScene.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const char kContent[] = R"([
  {"type": "seg", "name": "Getting Started", "desc": "What the course covers", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234501", "name": "Welcome", "stat": 1, "time": 95000,
   "desc": "<p>How the lessons are built</p>", "cdn": [1, 0], "size": [1000, 0]},
  {"type": "aud", "_id": "0123456789abcdef01234502", "name": "Narration", "stat": 1, "time": 45000,
   "cdn": [1, 0], "size": [1000, 0]},
  {"type": "txt", "_id": "0123456789abcdef01234503", "name": "Reading", "stat": 1, "time": 15,
   "text": "<p>Notes</p>"},
  {"type": "seg", "name": "Signals", "desc": "Sampling and the spectrum", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234504", "name": "Sampling", "stat": 1, "time": 312000,
   "cdn": [1, 0], "size": [1000, 0]}
])";

void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    FillIcons();

    QDir folder;
    if (!scene::PictureFolder(argc, argv, "focus_picture", folder)) return 1;

    // The side panel's own background, as the contents have it in the program.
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
    QApplication::setActiveWindow(&window);
    const QJsonObject info{{"name", "Signals and Systems"}, {"desc", "An introduction"}};
    page->Fill(QDir(QStringLiteral("/courses/signals")), info,
               QJsonDocument::fromJson(QByteArray(kContent)).array(), QJsonObject{{"exams", QJsonArray()}});
    page->show();
    QApplication::processEvents();

    // The keyboard on the first section's header, Return unfolds it, Down goes on
    // to its first lesson.
    if (page->Segments().isEmpty()) return 1;
    WSegHead* head = page->Segments().front()->Head();
    head->setFocus(Qt::TabFocusReason);
    Key(head, Qt::Key_Return);
    QApplication::processEvents();
    Key(head, Qt::Key_Down);
    QApplication::processEvents();
    if (!qobject_cast<WContent*>(QApplication::focusWidget())) {
        std::fprintf(stderr, "focus_picture: the keyboard did not reach a lesson\n");
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("focus.png"));
    if (!window.grab().save(path)) return 1;
    std::printf("%s\n", qPrintable(path));
    return 0;
}
