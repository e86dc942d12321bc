// Searching what was said in a long course.
//
//   bench_captions [LESSONS] [RUNS]
//
// Makes a course of LESSONS one-hour video lessons (default 50: a 50-hour course)
// with a WebVTT captions file each, a cue every 6 seconds (600 a lesson, 30,000 in
// all) of ten words from a vocabulary of 2,000 made-up words, some lines in Farsi
// with Arabic letter variants and diacritics. Then prints:
//  - index: reading and indexing every captions file (what the course page's worker
//    does when the course opens);
//  - search: the index's search for a rare word, a common word, a phrase and a
//    Farsi word typed with Farsi letters;
//  - page: the course page's Search (the rows' own rule, the index and the hit rows
//    under their lessons), as the search box calls it once its delay has passed.
// RUNS times each (default 9); the median and the slowest, and the slowest page
// search as a share of the 50 ms a search has to answer in.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "engine/captions/CaptionSearch.h"
#include "library/SCourse.h"
#include "library/SaidSearch.h"
#include "library/WSaidHit.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Slowest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

QString Word(int n) {
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa"};
    QString w;
    do {
        w += QLatin1String(syllables[n % 10]);
        n /= 10;
    } while (n > 0);
    return w;
}

QString Stamp(int ms) {
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString Hex(int lesson) {
    return QStringLiteral("5eed0000000000000000%1").arg(lesson, 4, 16, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lessons = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    QuorvelInitResources();
    Config::Get().ltr = true;
    app.setStyleSheet(AppStyleSheet(Branding));
    FillIcons();

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::mt19937 random(7);
    // Word n comes up with a weight of about 1/(n+1): a few words are common.
    std::vector<double> weights(2000);
    for (int i = 0; i < 2000; ++i) weights[i] = 1.0 / (i + 1);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    const QString farsiArabic = QString::fromUtf8("\xD9\x83\xD9\x90\xD8\xAA\xD8\xA7\xD8\xA8 \xD9\x8A\xDA\xA9"); // كِتاب يک
    QJsonArray content;
    qint64 bytes = 0;
    int cues = 0;
    for (int lesson = 0; lesson < lessons; ++lesson) {
        QByteArray vtt = "WEBVTT\n\n";
        for (int ms = 0; ms + 6000 <= 3600000; ms += 6000) {
            QStringList words;
            for (int k = 0; k < 10; ++k) words << Word(pick(random));
            if (ms % 600000 == 0) words << farsiArabic;
            // The rare word: once in the whole course.
            if (lesson == lessons / 2 && ms == 1800000) words << QStringLiteral("exposure triangle");
            vtt += (Stamp(ms) + QStringLiteral(" --> ") + Stamp(ms + 5500) + QLatin1Char('\n') +
                    words.mid(0, 5).join(QLatin1Char(' ')) + QLatin1Char('\n') + words.mid(5).join(QLatin1Char(' ')) +
                    QStringLiteral("\n\n"))
                       .toUtf8();
            ++cues;
        }
        QFile f(dir.filePath(Hex(lesson) + QStringLiteral(".vtt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(vtt) != vtt.size()) return 1;
        bytes += vtt.size();
        content.append(QJsonObject{{"type", "vid"},
                                   {"_id", Hex(lesson)},
                                   {"name", QStringLiteral("Lesson %1").arg(lesson + 1)},
                                   {"stat", 1},
                                   {"time", 3600000},
                                   {"cdn", QJsonArray{1, 0}},
                                   {"size", QJsonArray{1000, 0}}});
    }
    std::printf("course: %d lessons of an hour, %d cues, %.1f MB of captions\n", lessons, cues, bytes / 1048576.0);

    QVector<SaidSource> sources;
    for (int lesson = 0; lesson < lessons; ++lesson)
        sources.append(SaidSource{QByteArray::fromHex(Hex(lesson).toLatin1()),
                                  dir.filePath(Hex(lesson) + QStringLiteral(".vtt")), QString(), 3600});
    std::vector<double> indexing;
    CaptionIndex index;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        index = BuildSaidIndex(sources);
        indexing.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("  index (read and fold):   median %7.1f ms, slowest %7.1f ms, %d entries\n", Median(indexing),
                Slowest(indexing), index.Entries());

    const QString farsi = QString::fromUtf8("\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8"); // کتاب
    const struct {
        const char* label;
        QString term;
    } terms[] = {{"rare word", QStringLiteral("exposure")},
                 {"common word", Word(0)},
                 {"phrase", Word(1) + QLatin1Char(' ') + Word(2)},
                 {"Farsi word", farsi}};
    for (const auto& term : terms) {
        std::vector<double> times;
        int found = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            found = index.Search(term.term, kSaidHitLimit).size();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  search, %-12s      median %7.2f ms, slowest %7.2f ms, %d hits (at most %d)\n", term.label,
                    Median(times), Slowest(times), found, kSaidHitLimit);
    }

    QWidget window;
    window.resize(350, 900);
    auto* page = new SCourse(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    page->Fill(QDir(dir.path()), QJsonObject{{"name", "A long course"}}, content, QJsonObject());
    QElapsedTimer ready;
    ready.start();
    while (!page->SaidIndexReady() && ready.elapsed() < 60000) app.processEvents(QEventLoop::AllEvents, 5);
    if (!page->SaidIndexReady()) {
        std::fprintf(stderr, "the course page's index never came\n");
        return 1;
    }
    std::printf("  page index ready after   %7.1f ms (worker)\n", ready.nsecsElapsed() / 1e6);
    double worst = 0;
    for (const auto& term : terms) {
        std::vector<double> times;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            page->Search(QStringLiteral("zzzz"));
            // The old hit rows go from the event loop, as they do in the program.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app.processEvents();
            QElapsedTimer t;
            t.start();
            page->Search(term.term);
            times.push_back(t.nsecsElapsed() / 1e6);
            rows = page->Hits().size();
        }
        worst = std::max(worst, Slowest(times));
        std::printf("  page search, %-12s median %7.2f ms, slowest %7.2f ms, %d hit rows\n", term.label,
                    Median(times), Slowest(times), rows);
    }
    std::printf("slowest page search: %.2f ms, %.0f%% of the 50 ms budget\n", worst, worst / 50.0 * 100);
    return 0;
}
