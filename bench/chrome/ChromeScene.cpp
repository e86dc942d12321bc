/*
 * Puts together a still moment of playback without opening a media file. SetUpApplication comes
 * first, so that the widgets are made with the fonts, catalogue and style sheet in place.
 * OpenLesson then makes the window, gives its player area Lesson's item and a frame from
 * TestPicture, and returns once the window is exposed or five seconds have passed. The Scene owns
 * the window, while its `main` is a bare pointer to the area inside it.
 */
#include "ChromeScene.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "controls/WSlider.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTranslator>
#include <QWindow>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/pixdesc.h>
}

namespace scene {

void SetUpApplication(QApplication& app) {
    // Comes first because the font and catalogue paths below start with ":" and are read from the
    // Qt resources.
    QuorvelInitResources();
    for (const char* font : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QApplication::setApplicationName(QString::fromUtf8(AppName));
    // Installing a translator does not hand over ownership; the application as parent keeps it
    // alive and deletes it.
    auto* translator = new QTranslator(&app);
    QString language = qEnvironmentVariable("QUORVEL_PICTURE_LANGUAGE");
    if (language.isEmpty()) language = QStringLiteral("English");
    if (translator->load(QStringLiteral(":/qm/") + language)) QApplication::installTranslator(translator);
    Config::Get().ltr = CatalogueIsLeftToRight();
    app.setStyleSheet(AppStyleSheet(Branding));
}

bool PictureFolder(int argc, char** argv, const char* program, QDir& folder) {
    folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    // mkpath(".") makes the folder itself with any missing parents, and also succeeds when it
    // already exists.
    if (folder.mkpath(QStringLiteral("."))) return true;
    std::fprintf(stderr, "%s: cannot create %s\n", program, qPrintable(folder.path()));
    return false;
}

ff::FramePtr TestPicture(int width, int height, int index) {
    ff::GraphPtr graph(avfilter_graph_alloc());
    AVFilterContext* source = nullptr;
    AVFilterContext* format = nullptr;
    AVFilterContext* sink = nullptr;
    const QByteArray size = QStringLiteral("size=%1x%2:rate=25").arg(width).arg(height).toLatin1();
    // RGB32 stands for a different byte order on each kind of machine, so the filter is given the
    // name FFmpeg reports for it here.
    const QByteArray pixels = QByteArray("pix_fmts=") + av_get_pix_fmt_name(AV_PIX_FMT_RGB32);
    ff::FramePtr frame = ff::NewFrame();
    const AVFilter* testsrc = avfilter_get_by_name("testsrc2");
    // The chain stops at the first step that fails and leaves ok false, which leads to the bands
    // below. The graph owns the three filter contexts, so they are not freed one by one.
    bool ok =
        testsrc &&
        avfilter_graph_create_filter(&source, testsrc, "in", size.constData(), nullptr, graph.get()) >= 0 &&
        avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "fmt", pixels.constData(),
                                     nullptr, graph.get()) >= 0 &&
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph.get()) >= 0 &&
        avfilter_link(source, 0, format, 0) >= 0 && avfilter_link(format, 0, sink, 0) >= 0 &&
        avfilter_graph_config(graph.get(), nullptr) >= 0;
    // The source gives its frames in order, so the earlier ones are pulled and dropped: index 50
    // takes 51 pulls and ends 2 seconds in, at 25 frames a second.
    for (int i = 0; ok && i <= index; ++i) {
        av_frame_unref(frame.get());
        ok = av_buffersink_get_frame(sink, frame.get()) >= 0;
    }
    if (ok && frame->format == AV_PIX_FMT_RGB32) return frame;
    // Without the filter: diagonal colour bands.
    frame = ff::NewFrame();
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = width;
    frame->height = height;
    // Allocates from the format and size, which therefore have to be set before.
    av_frame_get_buffer(frame.get(), 0);
    for (int y = 0; y < height; ++y) {
        // Rows are linesize bytes apart, which can be more than width * 4 because of alignment.
        auto* row = reinterpret_cast<uint32_t*>(frame->data[0] + y * frame->linesize[0]);
        // Each pixel is 0xAARRGGBB: x = 40, y = 8 gives red 48 / 4 = 12, green 8 and blue 2, so
        // 0xFF0C0802.
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | uint32_t(((x + y) / 4) % 256) << 16 | uint32_t((x / 5) % 256) << 8 |
                     uint32_t((y / 3) % 256);
    }
    return frame;
}

MediaItem Lesson() {
    MediaItem item;
    item.name = QStringLiteral("Lesson 3: Reading the test pattern");
    item.duration = 640;
    // Mark positions are in seconds, ascending and below the duration of 640.
    item.marks = {{QStringLiteral("Introduction"), 0},
                  {QStringLiteral("Colour bars"), 95},
                  {QStringLiteral("Moving parts"), 260},
                  {QStringLiteral("Summary"), 540}};
    return item;
}

Scene OpenLesson(int width, int height) {
    Scene scene;
    // The main window's black background under the area.
    scene.window = std::make_unique<QWidget>();
    scene.window->setObjectName(QStringLiteral("host"));
    // The #host selector keeps the black to this widget; a bare declaration would apply to its
    // children too.
    scene.window->setStyleSheet(QStringLiteral("#host {background: #000}"));
    scene.window->setAttribute(Qt::WA_StyledBackground);
    scene.window->resize(width, height);
    WMain* main = new WMain(scene.window.get());
    scene.main = main;
    main->resize(width, height);
    main->BuildPages();
    main->Prepare(QString(), QDir::temp());
    main->ShowLoading(0, QString());
    main->ShowMedia(Lesson(), width, height);
    main->Foot()->SetPosition(127);
    // Lies between the position, 127, and the duration, 640, so the bar has a played, a buffered
    // and an empty part to draw.
    main->Foot()->Progress()->SetBuffered(300);
    // A saved volume other than the slider's first value, as the window sets it at
    // start: the mute button then draws the volume icon from its own document.
    main->Foot()->Gain()->Step(73, false);
    // release() gives up the frame here, so it passes to PaintFrame.
    main->PaintFrame(TestPicture(width, height, 50).release());
    scene.window->show();
    // Painting reaches the window's backing store only once the window is exposed.
    QElapsedTimer waited;
    waited.start();
    // windowHandle() is null until the native window exists. The time limit keeps a platform that
    // exposes no window from hanging the caller; the scene is then returned all the same.
    while (waited.elapsed() < 5000 &&
           !(scene.window->windowHandle() && scene.window->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more round handles what the expose event has queued.
    QApplication::processEvents();
    return scene;
}

} // namespace scene
