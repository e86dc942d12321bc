// Start-up time of the program to its first painted main window.
//
//   bench_startup [RUNS]
//
// Prepares an application-data folder whose database already holds an interface
// language (so no dialog is shown), then starts this same program RUNS times as
// a child that runs the program's own start-up code. Each child reports the
// time from just before it was started (taken by the parent) to the first paint
// of the main window, which includes process start, library loading, fonts,
// style sheet, database, settings and catalogue. Runs on the offscreen platform,
// and on X11 as well when DISPLAY is set. Beside each figure it measures a bare
// toolkit program (application object and one empty 900 x 600 window) started
// the same way, and prints the ratio: the part of the time that is the
// program's own.
#include "app/Database.h"
#include "program/Startup.h"
#include "window/Win.h"

#include <QApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(qint64 started) : started(started) {}
    QObject* bare = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported && event->type() == QEvent::Paint &&
            (qobject_cast<Win*>(watched) || (bare && watched == bare))) {
            reported = true;
            std::printf("%.3f\n", double(NowNs() - started) / 1e6);
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    qint64 started;
    bool reported = false;
};

// A QWidget subclass named like the main window, so the same probe sees its paint.
class BareWin : public QWidget {};

int Child(int argc, char** argv, qint64 started, bool bare) {
    PrepareToolkit();
    QApplication app(argc, argv);
    FirstPaint probe(started);
    app.installEventFilter(&probe);
    if (!bare) return RunStartup(app);
    BareWin window;
    probe.bare = &window;
    window.resize(900, 600);
    window.show();
    return app.exec();
}

bool PrepareData(const QString& dataHome) {
    {
        if (!OpenDatabase(dataHome + QStringLiteral("/Quorvel"))) return false;
        QSqlQuery q;
        if (!q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'Farsi')")))
            return false;
    }
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return true;
}

struct Figures {
    double median = 0, min = 0, max = 0;
    int failed = 0;
};

Figures Measure(const QString& self, const QString& platform, const QString& dataHome, int runs, bool bare) {
    std::vector<double> times;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        const qint64 started = NowNs();
        child.start(self, {QStringLiteral("--child"), QString::number(started),
                           bare ? QStringLiteral("bare") : QStringLiteral("program")});
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished();
            ++f.failed;
            continue;
        }
        bool ok = false;
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok)
            times.push_back(ms);
        else
            ++f.failed;
    }
    if (times.empty()) return f;
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.min = times.front();
    f.max = times.back();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return Child(1, argv, QByteArray(argv[2]).toLongLong(), qstrcmp(argv[3], "bare") == 0);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir data;
    if (!data.isValid() || !PrepareData(data.path())) {
        std::fprintf(stderr, "bench_startup: cannot prepare the database\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    QStringList platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms << QStringLiteral("xcb");

    const double budget = 300.0;
    QTextStream out(stdout);
    out << "start-up to the first painted main window, " << runs << " runs each (budget " << budget
        << " ms)\n";
    int status = 0;
    for (const QString& platform : platforms) {
        // Interleaved, so that a busy moment of the machine hits both alike.
        Figures program, bare;
        for (int round = 0; round < 2; ++round) {
            const Figures p = Measure(self, platform, data.path(), (runs + 1) / 2, false);
            const Figures b = Measure(self, platform, data.path(), (runs + 1) / 2, true);
            if (round == 0) {
                program = p;
                bare = b;
            } else {
                program.median = (program.median + p.median) / 2;
                program.min = std::min(program.min, p.min);
                program.max = std::max(program.max, p.max);
                program.failed += p.failed;
                bare.median = (bare.median + b.median) / 2;
                bare.min = std::min(bare.min, b.min);
                bare.max = std::max(bare.max, b.max);
                bare.failed += b.failed;
            }
        }
        auto line = [&](const char* what, const Figures& f) {
            out << qSetFieldWidth(10) << Qt::left << platform << qSetFieldWidth(9) << what
                << qSetFieldWidth(0) << " median " << QString::number(f.median, 'f', 1) << " ms  min "
                << QString::number(f.min, 'f', 1) << " ms  max " << QString::number(f.max, 'f', 1) << " ms";
            if (f.failed) out << "  (" << f.failed << " runs failed)";
            out << "\n";
        };
        line("program", program);
        line("bare Qt", bare);
        out << qSetFieldWidth(19) << Qt::left << platform << qSetFieldWidth(0) << " program/budget "
            << QString::number(program.median / budget, 'f', 2) << "  program/bare "
            << QString::number(bare.median > 0 ? program.median / bare.median : 0, 'f', 2)
            << "  program - bare " << QString::number(program.median - bare.median, 'f', 1) << " ms\n";
        if (program.failed >= runs) status = 1;
    }
    return status;
}
