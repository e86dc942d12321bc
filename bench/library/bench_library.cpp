// The side panel with a large library.
//
//   bench_library [COURSES] [RUNS]
//
// Makes a library of COURSES courses (default 2000) in a scratch database, each
// with a name and a description of a few lines of markup and a share done, then with the
// program's fonts, style sheet and English catalogue:
//  - start-up: builds a window the size of the main window with the side panel in
//    it, shows it, and waits for the first painted course row. Timed from before
//    the panel is made to that paint; RUNS times (default 7), fresh window each
//    time; prints the median and the slowest, and the part that is the list query;
//  - search: types a term into the search box as key presses and waits for the
//    list to be painted after the search has run; the time after the 1.5 s delay
//    is what the user waits for. Several terms, from one match to most rows;
//  - memory: the peak resident size of the process with the library open.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "bench/library/LibraryMaker.h"
#include "controls/BButton.h"
#include "library/CourseStore.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "progress/ProgressStore.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// CPU time of this thread (all of the list's work runs on it), in milliseconds:
// less sensitive than the wall clock to other programs on a busy machine.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The process's peak and current resident size in MiB, from /proc.
std::pair<double, double> ResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    double peak = 0, now = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2) continue;
            if (parts[0] == "VmHWM:") peak = parts[1].toDouble() / 1024;
            if (parts[0] == "VmRSS:") now = parts[1].toDouble() / 1024;
        }
    }
    return {peak, now};
}

// Records the time of the first paint of any watched widget after it is armed.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 paintedNs = -1;
    double paintedCpu = 0;
    void Arm() { paintedNs = -1; }
    void Watch(QObject* o) { o->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && paintedNs < 0) {
            paintedNs = clock.nsecsElapsed();
            paintedCpu = CpuMs();
        }
        return false;
    }
};

void Type(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
}

// Runs the event loop until `done` or the time is up, sleeping while there is
// nothing to do.
template <class F> bool Wait(F done, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer wake; // checks the time even when nothing else happens
    wake.start(20);
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int courses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    QuorvelInitResources();
    for (const char* font : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QApplication::setApplicationName(QString::fromUtf8(AppName));
    QTranslator english;
    if (english.load(QStringLiteral(":/qm/English"))) QApplication::installTranslator(&english);
    Config::Get().ltr = true;
    app.setStyleSheet(AppStyleSheet(Branding));

    QTemporaryDir tmp;
    if (!tmp.isValid() || !OpenDatabase(tmp.filePath(QStringLiteral("db"))) || !MakeLibrary(courses)) {
        std::fprintf(stderr, "cannot make the library\n");
        return 1;
    }
    const auto before = ResidentMiB();

    // The list query alone.
    std::vector<double> query;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const size_t n = CourseStore::List().size();
        query.push_back(t.nsecsElapsed() / 1e6);
        if (int(n) != courses) return 1;
    }

    // Start-up: the panel made, the window shown, the first row painted.
    PaintClock paint;
    std::vector<double> startup, complete, startupCpu, completeCpu;
    std::unique_ptr<QWidget> window;
    WSide* side = nullptr;
    for (int i = 0; i < runs; ++i) {
        window.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint.clock.start();
        const double cpu0 = CpuMs();
        paint.Arm();
        // Laid out as the main window's wide layout: the player area, then the panel.
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        auto* grid = new QGridLayout(window.get());
        grid->setSpacing(1);
        grid->setContentsMargins(1, 1, 1, 1);
        auto* player = new QWidget(window.get());
        player->setMinimumSize(250, 197);
        grid->addWidget(player, 0, 0);
        side = new WSide(window.get(), [](const QSqlError&) { return true; });
        side->setMaximumWidth(350);
        grid->addWidget(side, 0, 1);
        side->BuildPages();
        const QList<WCourse*> rows = side->CoursesPage()->Rows();
        if (rows.isEmpty()) return 1;
        paint.Watch(rows.front()->NameLabel());
        window->show();
        if (!Wait([&] { return paint.paintedNs >= 0; }, 20000)) {
            std::fprintf(stderr, "the list was not painted\n");
            return 1;
        }
        startup.push_back(paint.paintedNs / 1e6);
        startupCpu.push_back(paint.paintedCpu - cpu0);
        if (!Wait([&] { return !side->CoursesPage()->Building(); }, 60000)) return 1;
        complete.push_back(paint.clock.nsecsElapsed() / 1e6);
        completeCpu.push_back(CpuMs() - cpu0);
        if (side->CoursesPage()->Rows().size() != courses) return 1;
        if (!window->rect().contains(side->geometry()))
            std::fprintf(stderr, "the panel lies outside the window\n");
    }
    const auto open = ResidentMiB();

    // Search: typed, then the delay, then the search and the paint of the list.
    SCourses* list = side->CoursesPage();
    list->SearchButton()->click();
    QCoreApplication::processEvents();
    struct Term {
        const char* text;
        int expected;
    };
    const int per = courses / 10;
    const Term terms[] = {{"course 1234:", courses > 1234 ? 1 : 0},
                          {"PHYSICS", per + (courses % 10 > 2 ? 1 : 0)},
                          {"level 3", courses / 5},
                          {"exam", courses}};
    std::printf("library of %d courses, platform %s, %d runs\n", courses,
                qPrintable(QGuiApplication::platformName()), runs);
    std::printf("list query                 median %7.1f ms\n", Median(query));
    std::printf(
        "start-up to the first row  median %7.1f ms  slowest %7.1f ms  CPU %7.1f ms  (limit 300 ms)\n",
        Median(startup), *std::max_element(startup.begin(), startup.end()), Median(startupCpu));
    std::printf(
        "all rows made              median %7.1f ms  CPU %7.1f ms  (the first %d at once, then steps of %d "
        "from the event loop)\n",
        Median(complete), Median(completeCpu), int(SCourses::kFirstRows), int(SCourses::kRowsPerStep));
    paint.Watch(list->ScrollArea()->viewport());
    for (QWidget* w : list->ScrollArea()->widget()->findChildren<QWidget*>())
        paint.Watch(w);
    paint.Watch(list->ScrollArea()->widget());
    for (const Term& term : terms) {
        std::vector<double> after, cpu;
        for (int i = 0; i < 3; ++i) {
            list->CloseSearchButton()->click();
            list->SearchButton()->click();
            Wait([] { return false; }, 50);
            paint.clock.start();
            Type(list->SearchEdit(), QString::fromLatin1(term.text));
            const qint64 typed = paint.clock.nsecsElapsed();
            if (!list->SearchPending()) return 1;
            if (!Wait([&] { return !list->SearchPending(); }, 5000)) return 1;
            paint.Arm();
            if (!Wait([&] { return paint.paintedNs >= 0; }, 5000)) return 1;
            after.push_back((paint.paintedNs - typed) / 1e6 - SCourses::kSearchDelayMs);
            // The same search and paint again, for the processor time it takes
            // (the spinner's frames during the delay left out).
            list->Search(QString());
            paint.Arm();
            Wait([&] { return paint.paintedNs >= 0; }, 5000);
            const double cpu0 = CpuMs();
            list->Search(QString::fromLatin1(term.text).toLower());
            const double searched = CpuMs();
            paint.Arm();
            // A search that changes no row paints nothing.
            cpu.push_back((Wait([&] { return paint.paintedNs >= 0; }, 300) ? paint.paintedCpu : searched) -
                          cpu0);
        }
        int shown = 0;
        for (WCourse* r : list->Rows())
            shown += r->isHidden() ? 0 : 1;
        std::printf("search %-14s %5d rows shown  %7.1f ms after the delay  CPU %6.1f ms  (limit 50 ms)\n",
                    qPrintable(QStringLiteral("\"%1\":").arg(QString::fromLatin1(term.text))), shown,
                    Median(after), Median(cpu));
        if (shown != term.expected) std::printf("  expected %d rows\n", term.expected);
    }
    const auto searched = ResidentMiB();
    std::printf("memory: before the panel %.1f MiB, library open %.1f MiB, after the searches %.1f MiB, "
                "peak %.1f MiB  (limit 150 MB)\n",
                before.second, open.second, searched.second, searched.first);
    return 0;
}
