// Start-up time of the program to its first painted main window.
//
//   bench_startup [RUNS] [--trace] [--platform NAME] [--courses N] [--memory]
//
// Prepares an application-data folder whose database already holds an interface
// language (so no dialog is shown), then starts this same program RUNS times as
// a child that runs the program's own start-up code. Each child reports the
// time from just before it was started (taken by the parent) to the first paint
// of the main window, which includes process start, library loading, fonts,
// style sheet, database, settings and catalogue, and the processor time it used
// up to then (all its threads, user and system). Runs on the offscreen platform,
// and on X11 as well when DISPLAY is set (--platform picks one). Beside each
// figure it measures a bare toolkit program (application object and one empty
// 900 x 600 window) started the same way, run for run in turn with the program,
// and prints the difference: the part of the time that is the program's own.
//
//   --trace        also the median time from the parent's start to each named
//                  step of the start-up sequence (StartupMark), and where the
//                  first paint falls among them
//   --courses N    a library of N courses (the library benchmark's generator)
//   --memory       instead of the times: each child stays idle on the courses
//                  list for two seconds once it has made all its rows, then reports its
//                  resident and proportional set size and whether an OpenGL
//                  library is mapped (RUNS defaults to 3 here)
//
// Each child also says whether an OpenGL library was mapped at its first paint.
#include "app/Database.h"
#include "app/StartupTrace.h"
#include "bench/library/LibraryMaker.h"
#include "library/SCourses.h"
#include "library/WSide.h"
#include "program/Startup.h"
#include "window/Win.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

qint64 NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Processor time of the whole process so far (every thread, user and system), in ms.
double CpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// Whether the process has loaded OpenGL for real: the toolkit's GL integration
// plugin, a GLX or EGL vendor library or a Mesa driver. (libGL.so.1 and libGLX.so.0
// themselves are always mapped: the toolkit's Gui library links the dispatcher.)
bool GlMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("gl-integration") || line.contains("/libGLX_") || line.contains("/libEGL_") ||
            line.contains("_dri.so"))
            return true;
    return false;
}

// Resident and proportional set size of the process, in MiB.
std::pair<double, double> SetSizes() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    double rss = 0, pss = 0;
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2) continue;
            if (parts[0] == "Rss:") rss = parts[1].toDouble() / 1024;
            if (parts[0] == "Pss:") pss = parts[1].toDouble() / 1024;
        }
    }
    return {rss, pss};
}

qint64 childStarted = 0; // the parent's clock just before it started this child

void PrintMark(const char* step) {
    std::printf("mark %.3f %.3f %s\n", double(NowNs() - childStarted) / 1e6, CpuMs(), step);
    std::fflush(stdout);
}

class FirstPaint : public QObject {
public:
    QObject* bare = nullptr;
    bool memory = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported && event->type() == QEvent::Paint &&
            (qobject_cast<Win*>(watched) || (bare && watched == bare))) {
            reported = true;
            const double ms = double(NowNs() - childStarted) / 1e6;
            const double cpu = CpuMs();
            std::printf("paint %.3f %.3f %d\n", ms, cpu, GlMapped() ? 1 : 0);
            std::fflush(stdout);
            if (!memory) {
                // The paint may come while the window still builds itself (events
                // run half way through), before the event loop runs: an exit then
                // would do nothing, so it is asked for until the loop takes it.
                auto* quit = new QTimer(qApp);
                QObject::connect(quit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
                quit->start(20);
                return false;
            }
            // Idle on the first page once the courses list has made all its rows
            // (they are made from the event loop), then the memory it holds.
            auto* poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, qApp, [poll, watched] {
                auto* win = qobject_cast<Win*>(watched);
                if (win && win->Side()->CoursesPage()->Building()) return;
                poll->stop();
                QTimer::singleShot(2000, qApp, [] {
                    const auto sizes = SetSizes();
                    std::printf("memory %.1f %.1f %d\n", sizes.first, sizes.second, GlMapped() ? 1 : 0);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
            poll->start(50);
        }
        return false;
    }

private:
    bool reported = false;
};

// A QWidget subclass named like the main window, so the same probe sees its paint.
class BareWin : public QWidget {};

int Child(int argc, char** argv, bool bare, bool trace, bool memory) {
    if (trace) {
        SetStartupRecorder(&PrintMark);
        PrintMark("main");
    }
    PrepareToolkit();
    QApplication app(argc, argv);
    StartupMark("toolkit");
    FirstPaint probe;
    probe.memory = memory;
    app.installEventFilter(&probe);
    if (!bare) return RunStartup(app);
    BareWin window;
    probe.bare = &window;
    window.resize(900, 600);
    window.show();
    StartupMark("shown");
    return app.exec();
}

bool PrepareData(const QString& dataHome, int courses) {
    {
        if (!OpenDatabase(dataHome + QStringLiteral("/Quorvel"))) return false;
        QSqlQuery q;
        if (!q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'Farsi')")))
            return false;
        if (courses > 0 && !MakeLibrary(courses)) return false;
    }
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return true;
}

struct Run {
    double ms = 0, cpu = 0, rss = 0, pss = 0;
    bool gl = false;
    struct Mark {
        QByteArray step;
        double ms, cpu;
    };
    std::vector<Mark> marks;
};

// One child start; false when it failed or said nothing.
bool RunChild(const QString& self, const QString& platform, const QString& dataHome, bool bare, bool trace,
              bool memory, Run& run) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = NowNs();
    child.start(self, {QStringLiteral("--child"), QString::number(started),
                       bare ? QStringLiteral("bare") : QStringLiteral("program"),
                       trace ? QStringLiteral("trace") : QStringLiteral("-"),
                       memory ? QStringLiteral("memory") : QStringLiteral("-")});
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    bool painted = false, measured = false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "paint" && f.size() == 4) {
            run.ms = f[1].toDouble(&painted);
            run.cpu = f[2].toDouble();
            run.gl = f[3] == "1";
        } else if (f.value(0) == "memory" && f.size() == 4) {
            run.rss = f[1].toDouble(&measured);
            run.pss = f[2].toDouble();
            run.gl = run.gl || f[3] == "1";
        } else if (f.value(0) == "mark" && f.size() >= 4) {
            run.marks.push_back({line.mid(line.indexOf(' ', line.indexOf(' ', 5) + 1) + 1), f[1].toDouble(),
                                 f[2].toDouble()});
        }
    }
    return painted && (!memory || measured);
}

struct Figures {
    std::vector<Run> runs;
    int failed = 0;
    int gl = 0; // runs with an OpenGL library mapped

    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    template <class F> std::vector<double> Values(F pick) const {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(pick(r));
        return v;
    }
    template <class F> double MedianOf(F pick) const { return Median(Values(pick)); }
    template <class F> double MinOf(F pick) const {
        const auto v = Values(pick);
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    }
    template <class F> double MaxOf(F pick) const {
        const auto v = Values(pick);
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
};

QString Ms(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && qstrcmp(argv[1], "--child") == 0) {
        childStarted = QByteArray(argv[2]).toLongLong();
        return Child(1, argv, qstrcmp(argv[3], "bare") == 0, qstrcmp(argv[4], "trace") == 0,
                     qstrcmp(argv[5], "memory") == 0);
    }

    QCoreApplication app(argc, argv);
    int runs = 0, courses = 0;
    bool trace = false, memory = false;
    QString only;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--trace"))
            trace = true;
        else if (args[i] == QLatin1String("--memory"))
            memory = true;
        else if (args[i] == QLatin1String("--platform") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--courses") && i + 1 < args.size())
            courses = std::max(0, args[++i].toInt());
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
        else {
            std::fprintf(stderr,
                         "usage: bench_startup [RUNS] [--trace] [--platform NAME] [--courses N] [--memory]\n");
            return 2;
        }
    }
    if (runs == 0) runs = memory ? 3 : 15;

    QTemporaryDir data;
    if (!data.isValid() || !PrepareData(data.path(), courses)) {
        std::fprintf(stderr, "bench_startup: cannot prepare the database\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    QStringList platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms << QStringLiteral("xcb");
    if (!only.isEmpty()) platforms = QStringList{only};

    const double budget = 300.0;
    QTextStream out(stdout);
    out << (memory ? "idle memory on the first page" : "start-up to the first painted main window") << ", "
        << runs << " runs each";
    if (courses) out << ", library of " << courses << " courses";
    if (!memory) out << " (budget " << budget << " ms)";
    out << "\n";
    out.flush();
    int status = 0;
    for (const QString& platform : platforms) {
        // Run for run in turn, so that a busy moment of the machine hits both alike.
        Figures program, bare;
        for (int i = 0; i < runs; ++i) {
            for (bool isBare : {false, true}) {
                Figures& f = isBare ? bare : program;
                Run run;
                if (RunChild(self, platform, data.path(), isBare, trace && !isBare, memory, run)) {
                    f.runs.push_back(run);
                    f.gl += run.gl ? 1 : 0;
                } else {
                    ++f.failed;
                }
            }
        }
        auto tail = [&](const Figures& f) {
            out << "  OpenGL mapped in " << f.gl << " of " << f.runs.size();
            if (f.failed) out << "  (" << f.failed << " runs failed)";
            out << "\n";
        };
        auto head = [&](const char* what) {
            out << qSetFieldWidth(10) << Qt::left << platform << qSetFieldWidth(9) << what << qSetFieldWidth(0);
        };
        if (memory) {
            for (auto [what, f] : {std::pair<const char*, const Figures*>{"program", &program}, {"bare Qt", &bare}}) {
                head(what);
                out << " RSS median " << Ms(f->MedianOf([](const Run& r) { return r.rss; })) << " MiB (min "
                    << Ms(f->MinOf([](const Run& r) { return r.rss; })) << ", max "
                    << Ms(f->MaxOf([](const Run& r) { return r.rss; })) << ")  PSS median "
                    << Ms(f->MedianOf([](const Run& r) { return r.pss; })) << " MiB";
                tail(*f);
            }
        } else {
            for (auto [what, f] : {std::pair<const char*, const Figures*>{"program", &program}, {"bare Qt", &bare}}) {
                head(what);
                out << " median " << Ms(f->MedianOf([](const Run& r) { return r.ms; })) << " ms  min "
                    << Ms(f->MinOf([](const Run& r) { return r.ms; })) << " ms  max "
                    << Ms(f->MaxOf([](const Run& r) { return r.ms; })) << " ms  CPU median "
                    << Ms(f->MedianOf([](const Run& r) { return r.cpu; })) << " ms (min "
                    << Ms(f->MinOf([](const Run& r) { return r.cpu; })) << ", max "
                    << Ms(f->MaxOf([](const Run& r) { return r.cpu; })) << ")";
                tail(*f);
            }
            const double p = program.MedianOf([](const Run& r) { return r.ms; });
            const double b = bare.MedianOf([](const Run& r) { return r.ms; });
            const double pc = program.MedianOf([](const Run& r) { return r.cpu; });
            const double bc = bare.MedianOf([](const Run& r) { return r.cpu; });
            // The difference run by run (each program run against the bare run after it).
            std::vector<double> diffs;
            for (size_t i = 0; i < std::min(program.runs.size(), bare.runs.size()); ++i)
                diffs.push_back(program.runs[i].ms - bare.runs[i].ms);
            out << qSetFieldWidth(19) << Qt::left << platform << qSetFieldWidth(0) << " program/budget "
                << QString::number(p / budget, 'f', 2) << "  program/bare "
                << QString::number(b > 0 ? p / b : 0, 'f', 2) << "  program - bare " << Ms(p - b)
                << " ms (run by run: median " << Ms(Figures::Median(diffs)) << ")  CPU program - bare "
                << Ms(pc - bc) << " ms\n";
            if (trace) {
                // Steps in the order the first run met them.
                std::vector<QByteArray> order;
                std::map<QByteArray, std::vector<double>> at, cpuAt;
                for (const Run& r : program.runs)
                    for (const Run::Mark& m : r.marks) {
                        if (!at.count(m.step)) order.push_back(m.step);
                        at[m.step].push_back(m.ms);
                        cpuAt[m.step].push_back(m.cpu);
                    }
                out << "    medians from the parent's start: wall ms (step), CPU ms (step)\n";
                double previous = 0, previousCpu = 0;
                bool paintShown = false;
                auto row = [&](double ms, double cpu, const QString& what) {
                    out << "    " << qSetFieldWidth(8) << Qt::right << Ms(ms) << qSetFieldWidth(0) << " (+"
                        << qSetFieldWidth(6) << Ms(ms - previous) << qSetFieldWidth(0) << ")  "
                        << qSetFieldWidth(7) << Ms(cpu) << qSetFieldWidth(0) << " (+" << qSetFieldWidth(6)
                        << Ms(cpu - previousCpu) << qSetFieldWidth(0) << ")  " << Qt::left << what << "\n";
                    previous = ms;
                    previousCpu = cpu;
                };
                for (const QByteArray& step : order) {
                    const double ms = Figures::Median(at[step]);
                    if (!paintShown && ms > p) {
                        row(p, pc, QStringLiteral("(first paint)"));
                        paintShown = true;
                    }
                    row(ms, Figures::Median(cpuAt[step]), QString::fromUtf8(step));
                }
                if (!paintShown) row(p, pc, QStringLiteral("(first paint)"));
            }
        }
        out.flush();
        if (program.failed >= runs) status = 1;
    }
    return status;
}
