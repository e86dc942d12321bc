// The course page with a large course.
//
//   bench_course [ITEMS] [RUNS]
//
// Makes a course of ITEMS items (default 1000) in segments of 20: videos with
// chapter marks, audio files, text and download pages and exams (one in five of
// them a prerequisite), each with a description of a line of markup, and a
// learner's progress in the library: of the media items a third untouched, a
// third part-watched, a third completed, every other page read, so that every
// row shows its state. Then, with the
// program's fonts, style sheet, icons and English catalogue, in a window laid out
// as the main window's wide layout with the side panel in it:
//  - fill: the side panel's ShowCourse, which builds the tree and shows the page;
//  - painted: from the same start to the first paint of the page's first entry;
//  - search: a term that keeps a few rows, through the page's Search;
//  - open: the first segment opened, to the paint of its first row.
// The same again for the course without segments, every row on the page itself,
// where the rows below the first screen get their labels as they come into view:
//  - end: scrolled to the end, to the paint of the last row.
// RUNS times (default 7), each replacing the previous course as opening another
// course does; prints the median and the slowest of each.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/IconTable.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Slowest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

QString Hex(int n) {
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

QJsonArray MakeContent(int items, int perSegment) {
    static const char* const kinds[] = {"vid", "vid", "aud", "vid", "txt", "vid", "exm", "vid", "dls", "vid"};
    QJsonArray content;
    for (int i = 0; i < items; ++i) {
        if (perSegment > 0 && i % perSegment == 0) {
            content.append(QJsonObject{
                {"type", "seg"},
                {"stat", 1},
                {"name",
                 QStringLiteral("Chapter %1: signals, systems and their transforms").arg(i / perSegment + 1)},
                {"desc",
                 QStringLiteral("<p>What chapter %1 covers, <b>in brief</b>.</p>").arg(i / perSegment + 1)}});
        }
        const QString type = QString::fromLatin1(kinds[i % 10]);
        QJsonObject entry{
            {"type", type},
            {"_id", Hex(i + 1)},
            {"stat", 1},
            {"name", QStringLiteral("Lesson %1: convolution of discrete signals").arg(i + 1)},
            {"desc", QStringLiteral("<p>Worked examples and <a href='https://example.org/%1'>notes"
                                    "</a> for lesson %1.</p>")
                         .arg(i + 1)},
            {"img", QStringLiteral("l%1.webp").arg(i + 1)}};
        if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
            entry.insert("time", 60000 * (3 + i % 40) + 1234);
            entry.insert("cdn", QJsonArray{7, 7});
            entry.insert("size", QJsonArray{50000000 + i, 20000000 + i});
            QJsonArray marks;
            for (int m = 0; m < 5; ++m)
                marks.append(QJsonObject{{"name", QStringLiteral("Part %1").arg(m + 1)}, {"time", m * 60}});
            entry.insert("items", marks);
        } else if (type == QLatin1String("exm")) {
            entry.insert(
                "exam", QJsonObject{{"mark", 60}, {"time", 20}, {"wait", 30}, {"preq", i % 50 == 6 ? 1 : 0}});
            QJsonArray questions;
            for (int q = 0; q < 10; ++q)
                questions.append(QJsonObject{{"_id", Hex(100000 + q)},
                                             {"desc", QStringLiteral("Question %1?").arg(q + 1)},
                                             {"opts", QJsonArray{"a", "b", "c", "d"}}});
            entry.insert("items", questions);
        } else {
            entry.insert("time", 5 + i % 20);
            entry.insert("text", QStringLiteral("<p>Read this. <img src=\"/img/p%1.png\"></p>").arg(i));
        }
        content.append(entry);
    }
    return content;
}

// Records the time of the first paint of the widget it watches.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 paintedNs = -1;
    void Watch(QObject* o) {
        paintedNs = -1;
        target = o;
        o->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == target && e->type() == QEvent::Paint && paintedNs < 0) paintedNs = clock.nsecsElapsed();
        return false;
    }

private:
    QObject* target = nullptr;
};

// CPU time of this thread (the page's work runs on it), in milliseconds: less
// sensitive than the wall clock to other programs on a busy machine.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

template <class F> bool Wait(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    QuorvelInitResources();
    for (const char* font : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QApplication::setApplicationName(QString::fromUtf8(AppName));
    QTranslator english;
    if (english.load(QStringLiteral(":/qm/English"))) QApplication::installTranslator(&english);
    Config::Get().ltr = true;
    app.setStyleSheet(AppStyleSheet(Branding));
    FillIcons();

    // The panel needs a library to list; an empty one will do.
    QTemporaryDir tmp;
    if (!tmp.isValid() || !OpenDatabase(tmp.filePath(QStringLiteral("db")))) {
        std::fprintf(stderr, "cannot make the library\n");
        return 1;
    }
    // The progress the rows show, stored as the program stores it.
    {
        const QJsonArray made = MakeContent(items, 0);
        QSqlDatabase::database().transaction();
        int n = 0;
        for (const QJsonValue& value : made) {
            const QJsonObject entry = value.toObject();
            const QString type = entry.value("type").toString();
            const QByteArray id = QByteArray::fromHex(entry.value("_id").toString().toLatin1());
            ++n;
            if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
                const int seconds = entry.value("time").toInt() / 1000;
                if (n % 3 == 0) continue;
                QByteArray bits;
                Progress::MarkPlayed(bits, seconds, 0, n % 3 == 1 ? seconds * 2 / 5 : seconds);
                ProgressStore::SetItem(id, Progress::StretchCount(seconds), bits);
            } else if ((type == QLatin1String("txt") || type == QLatin1String("dls")) && n % 2 == 0) {
                ProgressStore::SetItem(id, 1, QByteArray(1, '\x01'));
            }
        }
        QSqlDatabase::database().commit();
    }

    QWidget window;
    window.resize(900, 600);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    auto* player = new QWidget(&window);
    player->setMinimumSize(250, 197);
    grid->addWidget(player, 0, 0);
    auto* side = new WSide(&window, [](const QSqlError&) { return true; });
    side->setMaximumWidth(350);
    grid->addWidget(side, 0, 1);
    side->BuildPages();
    window.show();
    Wait([] { return false; }, 200);

    const QJsonObject info{{"name", "Signals and Systems"}};
    const QJsonObject user{{"exams", QJsonArray{Hex(7)}}};
    const QDir folder(tmp.filePath(QStringLiteral("course")));

    struct Figures {
        std::vector<double> fill, fillCpu, painted, search, open, end, states;
        int rows = 0;
        int segments = 0;
    };
    PaintClock paint;
    const auto measure = [&](const QJsonArray& content) -> Figures {
        Figures f;
        for (int i = 0; i < runs; ++i) {
            paint.clock.start();
            const double cpu = CpuMs();
            side->ShowCourse(folder, info, content, user);
            f.fill.push_back(paint.clock.nsecsElapsed() / 1e6);
            f.fillCpu.push_back(CpuMs() - cpu);
            SCourse* page = side->CoursePage();
            // What the states cost on their own: every row's and segment's again.
            const double before = CpuMs();
            page->RefreshProgress();
            f.states.push_back(CpuMs() - before);
            f.rows = page->Rows().size();
            f.segments = page->Segments().size();
            // The first entry of the page: a segment header or a row.
            QLayout* layout = page->Content()->layout();
            if (!layout || layout->count() < 2 || !layout->itemAt(0)->widget()) std::exit(1);
            paint.Watch(layout->itemAt(0)->widget());
            if (!Wait([&] { return paint.paintedNs >= 0; }, 10000)) {
                std::fprintf(stderr, "the page was never painted\n");
                std::exit(1);
            }
            f.painted.push_back(paint.paintedNs / 1e6);

            QElapsedTimer t;
            t.start();
            page->Search(QStringLiteral("lesson 99"));
            page->Search(QString());
            f.search.push_back(t.nsecsElapsed() / 1e6 / 2);

            // Opening the first segment, as a click on its header does, to the
            // paint of its first row.
            if (!page->Segments().isEmpty()) {
                WSegment* segment = page->Segments().front();
                WContent* first = page->Rows().value(0);
                if (!first) std::exit(1);
                paint.Watch(first);
                paint.clock.start();
                segment->SetExpanded(true);
                if (!Wait([&] { return paint.paintedNs >= 0; }, 10000)) std::exit(1);
                f.open.push_back(paint.paintedNs / 1e6);
            }
            // Without segments, the rows below the first screen get their labels
            // as they come into view: scrolled to the end, to the paint of the last.
            if (page->Segments().isEmpty()) {
                WContent* last = page->Rows().value(page->Rows().size() - 1);
                if (!last) std::exit(1);
                paint.Watch(last);
                paint.clock.start();
                QScrollBar* bar = page->ScrollArea()->verticalScrollBar();
                bar->setValue(bar->maximum());
                if (!Wait([&] { return paint.paintedNs >= 0; }, 10000)) std::exit(1);
                f.end.push_back(paint.paintedNs / 1e6);
                bar->setValue(0);
            }
            // The old rows go from the event loop, as in the program.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return f;
    };
    const auto print = [&](const char* name, const Figures& f) {
        std::printf("%s: %d items, %d rows shown, %d segments, %d runs\n", name, items, f.rows, f.segments,
                    runs);
        std::printf("  fill (ShowCourse):       median %7.1f ms, slowest %7.1f ms\n", Median(f.fill),
                    Slowest(f.fill));
        std::printf("  fill, CPU of this thread: median %7.1f ms\n", Median(f.fillCpu));
        std::printf("  every state refreshed:   median %7.1f ms CPU\n", Median(f.states));
        std::printf("  fill to first paint:     median %7.1f ms, slowest %7.1f ms\n", Median(f.painted),
                    Slowest(f.painted));
        std::printf("  search over every row:   median %7.1f ms, slowest %7.1f ms\n", Median(f.search),
                    Slowest(f.search));
        if (!f.end.empty())
            std::printf("  scroll to the end, paint: median %7.1f ms, slowest %7.1f ms\n", Median(f.end),
                        Slowest(f.end));
        if (!f.open.empty())
            std::printf("  open a segment to paint: median %7.1f ms, slowest %7.1f ms\n", Median(f.open),
                        Slowest(f.open));
    };

    const Figures segmented = measure(MakeContent(items, 20));
    const Figures flat = measure(MakeContent(items, 0));
    print("in segments of 20", segmented);
    print("no segments (every row on the page)", flat);
    std::printf("a %d-item contents tree filled in %.0f ms (target: under 300 ms); %.0f ms with every row on "
                "the page\n",
                items, Median(segmented.fill), Median(flat.fill));
    return 0;
}
