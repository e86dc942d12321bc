// What the title and control bars cost when the player area is painted.
//
//   bench_chrome [ROUNDS]
//
// Builds the player area at 1280 x 720 with the program's fonts and style sheet,
// a lesson open (title, time, marks, buffered part) and a 1280 x 720 RGB picture
// on the raster surface, then paints the whole area ROUNDS times (default 400)
// with the chrome shown and as many times with it hidden, in alternating blocks.
// Two ways of painting are timed: render() of the area into a picture (every
// widget paints from scratch) and repaint() of the video surface into the
// window's backing store, which is what a new video frame costs on screen: the
// surface and every part of the bars over it are painted again. Prints the median milliseconds per
// frame, the chrome's share and the ratio shown / hidden. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include "ChromeScene.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double shown;
    double hidden;
};

// Medians of `paint` with the chrome shown and hidden, in blocks of 20 so that
// both see the same machine load.
Figures Time(WMain& main, int rounds, const std::function<void()>& paint) {
    std::vector<double> shown, hidden;
    const auto chrome = [&](bool on) {
        main.Head()->setVisible(on);
        main.Foot()->setVisible(on);
    };
    for (int i = 0; i < 10; ++i) // warm-up: caches, glyphs, style sheet rules
        paint();
    for (int block = 0; block * 20 < rounds; ++block) {
        for (bool on : {true, false}) {
            chrome(on);
            for (int i = 0; i < 20; ++i) {
                QElapsedTimer t;
                t.start();
                paint();
                (on ? shown : hidden).push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    chrome(true);
    return {Median(shown), Median(hidden)};
}

void Print(const char* how, const Figures& f) {
    std::printf("%-28s chrome shown %7.3f ms/frame  hidden %7.3f ms/frame  chrome adds %6.3f ms  "
                "ratio %.2f\n",
                how, f.shown, f.hidden, f.shown - f.hidden, f.hidden > 0 ? f.shown / f.hidden : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scene::SetUpApplication(app);
    const int rounds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 400;
    scene::Scene s = scene::OpenLesson(1280, 720);
    WMain& main = *s.main;

    QImage target(main.size(), QImage::Format_ARGB32_Premultiplied);
    const Figures rendered = Time(main, rounds, [&] { main.render(&target); });
    const Figures repainted = Time(main, rounds, [&] { main.SurfaceWidget()->repaint(); });

    std::printf("player area %dx%d, platform %s, %d frames each way\n", main.width(), main.height(),
                qPrintable(QGuiApplication::platformName()), rounds);
    Print("render() into a picture", rendered);
    Print("repaint() of the surface", repainted);
    return 0;
}
