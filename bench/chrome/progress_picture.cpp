// Renders the picture of a learner's progress in the course contents that the
// README shows.
//
//   progress_picture [FOLDER]
//
// Writes FOLDER/progress.png: the contents of a small course with both sections
// unfolded and every state a row can show: lessons completed, one part-watched,
// a text page read, an exam passed, one not taken and the lesson locked behind
// it, each section's count of rows done. The progress is stored in a scratch
// library as the program stores it. FOLDER defaults to "docs". Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, with the program's
// fonts, style sheet and English catalogue.
#include "ChromeScene.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/IconTable.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"
#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const char kContent[] = R"([
  {"type": "seg", "name": "Getting Started", "desc": "What the course covers", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234501", "name": "Welcome", "stat": 1, "time": 95000,
   "cdn": [1, 0], "size": [1000, 0]},
  {"type": "aud", "_id": "0123456789abcdef01234502", "name": "Narration", "stat": 1, "time": 245000,
   "cdn": [1, 0], "size": [1000, 0]},
  {"type": "txt", "_id": "0123456789abcdef01234503", "name": "Reading", "stat": 1, "time": 15,
   "text": "<p>Notes</p>"},
  {"type": "exm", "_id": "0123456789abcdef01234504", "name": "Quick check", "stat": 1,
   "exam": {"mark": 50, "time": 5, "wait": 0, "preq": 0, "online": 0},
   "items": [{"_id": "0123456789abcdef012345a1", "desc": "2 + 2?", "opts": ["4", "3"]}]},
  {"type": "seg", "name": "Signals", "desc": "Sampling and the spectrum", "stat": 1},
  {"type": "vid", "_id": "0123456789abcdef01234505", "name": "Sampling", "stat": 1, "time": 312000,
   "cdn": [1, 0], "size": [1000, 0]},
  {"type": "exm", "_id": "0123456789abcdef01234506", "name": "Midterm", "stat": 1,
   "exam": {"mark": 50, "time": 20, "wait": 0, "preq": 1, "online": 0},
   "items": [{"_id": "0123456789abcdef012345a2", "desc": "Nyquist?", "opts": ["2f", "f"]}]},
  {"type": "vid", "_id": "0123456789abcdef01234507", "name": "Filters", "stat": 1, "time": 428000,
   "cdn": [1, 0], "size": [1000, 0]}
])";

QByteArray Played(int seconds, int from, int to) {
    QByteArray bits;
    Progress::MarkPlayed(bits, seconds, from, to);
    return bits;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    FillIcons();

    QDir folder;
    if (!scene::PictureFolder(argc, argv, "progress_picture", folder)) return 1;
    // What the learner did, in a scratch library.
    QTemporaryDir library;
    if (!library.isValid() || !OpenDatabase(library.path())) {
        std::fprintf(stderr, "progress_picture: cannot make the library\n");
        return 1;
    }
    const auto id = [](const char* hex) { return QByteArray::fromHex(hex); };
    const bool stored = ProgressStore::SetItem(id("0123456789abcdef01234501"), 19, Played(95, 0, 95)) &&
                        ProgressStore::SetItem(id("0123456789abcdef01234502"), 49, Played(245, 0, 100)) &&
                        ProgressStore::SetItem(id("0123456789abcdef01234503"), 1, QByteArray(1, '\x01')) &&
                        ProgressStore::SetItem(id("0123456789abcdef01234505"), 63, Played(312, 0, 312));
    if (!stored) return 1;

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
    window.resize(350, 580);
    window.show();
    QApplication::setActiveWindow(&window);
    const QJsonObject info{{"name", "Signals and Systems"}, {"desc", "An introduction"}};
    // The quick check was passed; the midterm was not.
    const QJsonObject user{{"exams", QJsonArray{"0123456789abcdef01234504"}}};
    page->Fill(QDir(QStringLiteral("/courses/signals")), info,
               QJsonDocument::fromJson(QByteArray(kContent)).array(), user);
    page->show();
    for (WSegment* segment : page->Segments())
        segment->SetExpanded(true);
    QApplication::processEvents();
    QApplication::processEvents();

    // Every state is on the page: the picture shows what it says.
    QStringList states;
    for (WContent* row : page->Rows())
        states << Progress::StateText(row->State(), row->Percent());
    const QStringList expected{"Completed", "In progress, 40 %", "Completed", "Passed",
                               "Completed", "Not started",       "Locked"};
    // (in English; another catalogue says it in its own words)
    if (qEnvironmentVariableIsEmpty("QUORVEL_PICTURE_LANGUAGE") && states != expected) {
        std::fprintf(stderr, "progress_picture: the rows show %s\n", qPrintable(states.join(", ")));
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("progress.png"));
    if (!window.grab().save(path)) return 1;
    std::printf("%s\n", qPrintable(path));
    return 0;
}
