// The audio and video filter graphs built on synthetic frames, their commands, and
// the course watermark data (real WebP images made with the ffmpeg command line).
#include "engine/playback/Graphs.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

using ff::FramePtr;

namespace {
// 1024 samples of a 1 kHz sine at amplitude 0.25, planar float stereo.
FramePtr Sine(int64_t pts, int rate = 48000) {
    // The phase comes from pts + i, counted in samples, so frames whose pts step by 1024 join into
    // one unbroken tone. Restarting the phase in each frame would put a jump at every boundary and
    // disturb the peaks measured later.
    FramePtr f = ff::NewFrame();
    f->format = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&f->ch_layout, 2);
    f->sample_rate = rate;
    f->nb_samples = 1024;
    f->pts = pts;
    // The sample format, layout and sample count must be set before this call, because FFmpeg
    // sizes the planes from them; 0 lets it pick the alignment.
    av_frame_get_buffer(f.get(), 0);
    for (int c = 0; c < 2; ++c) {
        auto* s = reinterpret_cast<float*>(f->data[c]);
        for (int i = 0; i < 1024; ++i)
            s[i] = 0.25f * std::sin(2 * M_PI * 1000 * double(pts + i) / rate);
    }
    return f;
}

// The valid baseline for the audio tests, which change single fields of it. Mask 3 is front left
// plus front right, and a time base of 1/48000 makes one pts tick equal one sample, as Sine()
// counts.
AudioGraphArgs StereoArgs() {
    AudioGraphArgs a;
    a.sampleRate = 48000;
    a.sampleFormat = "fltp";
    a.channelMask = 3;
    a.timeBase = {1, 48000};
    a.deviceRate = 48000;
    a.deviceFormat = "s16";
    a.deviceChannels = 2;
    return a;
}

// Feeds `frames` sine frames and returns the samples out and the peak of channel 0.
std::pair<int, int> Run(AudioGraph& g, int frames, int64_t& pts) {
    // pts belongs to the caller and moves on by 1024 per frame, so successive calls on one graph
    // continue the same stream. {-1, -1} means the graph refused a frame, {-2, -2} that the output
    // was not s16.
    int samples = 0, peak = 0;
    for (int i = 0; i < frames; ++i, pts += 1024) {
        FramePtr f = Sine(pts);
        if (av_buffersrc_add_frame_flags(g.ain, f.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return {-1, -1};
        FramePtr o = ff::NewFrame();
        // One frame in may give none, one or several out, as the tempo filter works in windows of
        // its own, so the sink is drained after each push.
        while (av_buffersink_get_frame(g.aout, o.get()) >= 0) {
            // The loop below reads the data as interleaved 16-bit stereo, where channel 0 is every
            // second value; another format would make the peak meaningless.
            if (o->format != AV_SAMPLE_FMT_S16) return {-2, -2};
            const auto* s = reinterpret_cast<const int16_t*>(o->data[0]);
            for (int k = 0; k < o->nb_samples; ++k)
                peak = std::max(peak, std::abs(int(s[2 * k])));
            samples += o->nb_samples;
            // The sink puts a new reference into o on the next turn, so the old one has to be
            // released first or its buffer would leak.
            av_frame_unref(o.get());
        }
    }
    return {samples, peak};
}

// A picture of one flat colour, for 8-bit planar 4:2:0 only: three planes, or four with alpha, in
// which case a is used. Width and height should be even, since the chroma planes get exactly h / 2
// rows.
FramePtr Picture(int w, int h, AVPixelFormat fmt, uint8_t y, uint8_t u, uint8_t v, uint8_t a = 255) {
    FramePtr f = ff::NewFrame();
    f->format = fmt;
    f->width = w;
    f->height = h;
    f->sample_aspect_ratio = {1, 1};
    av_frame_get_buffer(f.get(), 0);
    const uint8_t val[4] = {y, u, v, a};
    for (int p = 0; p < (fmt == AV_PIX_FMT_YUVA420P ? 4 : 3); ++p) {
        // Planes 1 and 2 hold chroma at half height; plane 3 is alpha and has full height like
        // luma.
        const int rows = (p == 1 || p == 2) ? h / 2 : h;
        for (int r = 0; r < rows; ++r)
            memset(f->data[p] + r * f->linesize[p], val[p], static_cast<size_t>(f->linesize[p]));
    }
    return f;
}

// A 320 x 240 picture for a 160 x 100 surface, with pts in microseconds. The overlay input is
// declared with the size and format of the very frame that will be fed to it, so the two cannot
// disagree.
VideoGraphArgs VideoArgs(bool gpu, const AVFrame* overlay) {
    VideoGraphArgs a;
    a.width = 320;
    a.height = 240;
    a.pixelFormat = AV_PIX_FMT_YUV420P;
    a.sar = {1, 1};
    a.timeBase = {1, 1000000};
    a.overlayWidth = overlay->width;
    a.overlayHeight = overlay->height;
    a.overlayFormat = overlay->format;
    a.overlaySar = {1, 1};
    a.gpu = gpu;
    a.surfaceWidth = 160;
    a.surfaceHeight = 100;
    return a;
}

// Pushes one black picture and one overlay frame through the graph and returns the single result,
// or an empty pointer if any step fails. It writes pts into the caller's overlay frame.
FramePtr Filter(VideoGraph& g, AVFrame* overlay, int64_t pts) {
    FramePtr main = Picture(320, 240, AV_PIX_FMT_YUV420P, 16, 128, 128); // black
    main->pts = pts;
    // The overlay filter pairs its inputs by time. With an older overlay frame the picture would
    // wait for a newer one and the sink would have nothing to give.
    overlay->pts = pts;
    // KEEP_REF leaves the caller's overlay frame intact. Tests send the same frame again, and
    // without the flag the first push would empty it.
    if (av_buffersrc_add_frame_flags(g.voin, overlay, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
        av_buffersrc_add_frame_flags(g.vin, main.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return {};
    FramePtr o = ff::NewFrame();
    if (av_buffersink_get_frame(g.vout, o.get()) < 0) return {};
    return o;
}

// A picture of any format whose every byte is drawn from a generator seeded with `seed`.
FramePtr Noise(int w, int h, AVPixelFormat fmt, quint32 seed) {
    FramePtr f = ff::NewFrame();
    f->format = fmt;
    f->width = w;
    f->height = h;
    f->sample_aspect_ratio = {1, 1};
    if (av_frame_get_buffer(f.get(), 0) < 0) return {};
    size_t sizes[4] = {};
    ptrdiff_t lines[4] = {};
    // FFmpeg wants the line sizes as ptrdiff_t while a frame keeps them as int, hence the copy.
    // The sizes computed from them include line padding, and planes the format lacks get size 0,
    // so the fill loop skips them.
    for (int p = 0; p < 4; ++p)
        lines[p] = f->linesize[p];
    if (av_image_fill_plane_sizes(sizes, fmt, h, lines) < 0) return {};
    // A fixed seed gives the same picture on every run, so a mismatch can be reproduced.
    QRandomGenerator random(seed);
    for (int p = 0; p < 4; ++p)
        for (size_t i = 0; i < sizes[p]; ++i)
            f->data[p][i] = uint8_t(random.bounded(256));
    return f;
}

// The visible bytes of every plane of a picture (no line padding).
QByteArray Planes(const AVFrame* f) {
    QByteArray all;
    int lines[4] = {};
    // These are the line lengths without padding. The frame's own linesize is still used to step
    // from row to row, but its extra bytes are not copied, as they may differ between two equal
    // pictures.
    if (av_image_fill_linesizes(lines, AVPixelFormat(f->format), f->width) < 0) return {};
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    for (int p = 0; p < 4 && f->data[p]; ++p) {
        // Planes 1 and 2 are subsampled only in YUV formats; in planar RGB they are full colour
        // planes. The row count rounds up, so a height of 101 with halved chroma gives 51 rows.
        const bool chroma = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int rows = chroma ? AV_CEIL_RSHIFT(f->height, d->log2_chroma_h) : f->height;
        for (int r = 0; r < rows; ++r)
            all.append(reinterpret_cast<const char*>(f->data[p] + r * f->linesize[p]), lines[p]);
    }
    return all;
}

// Two bytes, high byte first: 60000 becomes EA 60. Only the low 16 bits survive, so a length
// passed here has to stay below 65536.
QByteArray Be16(int v) {
    QByteArray b(2, 0);
    b[0] = char(v >> 8);
    b[1] = char(v & 0xFF);
    return b;
}
} // namespace

// Qt Test runs initTestCase() once before the other slots, and each slot with a _data twin once
// per row. The tests build their own graphs and share just the two WebP images, so they don't
// depend on each other's order.
class TestGraphs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void audioArgs();
    void audioTempoAndVolume();
    void audioDeviceFormat_data();
    void audioDeviceFormat();
    void audioErrors();
    void videoSoftware();
    void videoGpu();
    void scaleFlags_data();
    void scaleFlags();
    void videoErrors();
    void overlayData();
    void overlayDamaged();
    void overlayGaps();
    void overlayMainFormat_data();
    void overlayMainFormat();
    void plainStageSamePictures_data();
    void plainStageSamePictures();

private:
    QTemporaryDir dir;
    // 40 x 20 and 64 x 48: the widths differ so that a test can tell from the width alone which
    // image was chosen.
    QByteArray webpA, webpB;
};

void TestGraphs::initTestCase() {
    QVERIFY(dir.isValid());
    // Returns an empty array if ffmpeg cannot be started, takes over 20 seconds or fails. The
    // check at the end of this function then fails, and Qt Test runs none of the tests.
    auto make = [&](const QString& name, const QString& src) -> QByteArray {
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", src, "-frames:v", "1", "-c:v", "libwebp",
                           dir.filePath(name)});
        if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    webpA = make("a.webp", "color=c=red:size=40x20");
    webpB = make("b.webp", "testsrc2=size=64x48");
    QVERIFY(!webpA.isEmpty() && !webpB.isEmpty());
}

void TestGraphs::audioArgs() {
    AudioGraphArgs a = StereoArgs();
    QCOMPARE(AudioSourceArgs(a),
             QString("sample_rate=48000:sample_fmt=fltp:channel_layout=0x3:time_base=1/48000"));
    // 1551 is 6 x 256 + 15, so 0x60F: the mask has to be written in hexadecimal after its 0x
    // prefix.
    a.channelMask = 1551;
    QVERIFY(AudioSourceArgs(a).contains("channel_layout=0x60F"));
    // The device side names a channel count, not a mask; FFmpeg reads "2c" as the default layout
    // for two channels.
    QCOMPARE(AudioFormatArgs(a), QString("sample_rates=48000:sample_fmts=s16:channel_layouts=2c"));
}

// One graph is kept through all the steps and driven by commands, as in playback, with pts running
// on. The length of the output shows the tempo and its peak shows the volume.
void TestGraphs::audioTempoAndVolume() {
    AudioGraph g = BuildAudioGraph(StereoArgs());
    QVERIFY(g.ain && g.atempo && g.avolume && g.aformat && g.aout);
    QCOMPARE(QString(g.ain->name), QString("ain"));
    QCOMPARE(QString(g.aout->name), QString("aout"));
    int64_t pts = 0;
    auto [n1, p1] = Run(g, 94, pts);
    // 94 frames are 96256 samples, about two seconds. The margin of 4096 allows for samples still
    // held inside the tempo filter.
    QVERIFY2(std::abs(n1 - 94 * 1024) < 4096, qPrintable(QString::number(n1)));
    QVERIFY2(std::abs(p1 - 8192) < 200, qPrintable(QString::number(p1))); // 0.25 of full scale

    // 1.5x: 1.5 media seconds per second of output
    QVERIFY(SendCommand(g.graph.get(), "atempo", "tempo", "1.5") >= 0);
    // 141 x 1024 / 1.5 is 96256 again, so the expected output is as long as in the first run
    // although half as much more went in.
    auto [n2, p2] = Run(g, 141, pts);
    QVERIFY2(std::abs(n2 - 141 * 1024 / 1.5) < 4096, qPrintable(QString::number(n2)));
    Q_UNUSED(p2);

    // volume 50 with amplification 1: (1 + 1) x 0.5 = "1"; then "2" doubles the level
    QVERIFY(SendCommand(g.graph.get(), "atempo", "tempo", "1") >= 0);
    QVERIFY(SendCommand(g.graph.get(), "avolume", "volume", "2") >= 0);
    Run(g, 10, pts); // let the frames queued before the change pass
    auto [n3, p3] = Run(g, 40, pts);
    QVERIFY(n3 > 0);
    // Twice 8192 is half of full scale, so the doubled level is reached without clipping.
    QVERIFY2(std::abs(p3 - 16384) < 400, qPrintable(QString::number(p3)));
    QVERIFY(SendCommand(g.graph.get(), "nothere", "volume", "1") < 0);
}

// The input stays 48 kHz stereo float, so the rows make the graph mix down to mono, resample down
// and up, and convert to three packed formats.
void TestGraphs::audioDeviceFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("format");
    QTest::newRow("u8 mono 44100") << "u8" << 1 << 44100 << int(AV_SAMPLE_FMT_U8);
    QTest::newRow("s32 stereo 48000") << "s32" << 2 << 48000 << int(AV_SAMPLE_FMT_S32);
    QTest::newRow("flt stereo 96000") << "flt" << 2 << 96000 << int(AV_SAMPLE_FMT_FLT);
}

void TestGraphs::audioDeviceFormat() {
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, format);
    AudioGraphArgs a = StereoArgs();
    a.deviceFormat = name;
    a.deviceChannels = channels;
    a.deviceRate = rate;
    AudioGraph g = BuildAudioGraph(a);
    bool got = false;
    // The first frames may yield nothing while the filters fill up, so up to 20 are tried and the
    // first output is checked.
    for (int i = 0; i < 20 && !got; ++i) {
        FramePtr f = Sine(i * 1024);
        QVERIFY(av_buffersrc_add_frame(g.ain, f.get()) >= 0);
        FramePtr o = ff::NewFrame();
        if (av_buffersink_get_frame(g.aout, o.get()) >= 0) {
            QCOMPARE(o->format, format);
            QCOMPARE(o->ch_layout.nb_channels, channels);
            QCOMPARE(o->sample_rate, rate);
            got = true;
        }
    }
    // Without this a graph that never gives a frame would pass, as the comparisons above would not
    // have run.
    QVERIFY(got);
}

// Each case spoils one argument and expects the code of the step that refuses it. QFAIL returns
// from the test and does not throw, so the catch blocks cannot swallow it.
void TestGraphs::audioErrors() {
    AudioGraphArgs a = StereoArgs();
    a.sampleFormat = "nosuchformat";
    try {
        BuildAudioGraph(a);
        QFAIL("built with a bad sample format");
    } catch (const EX& e) {
        QCOMPARE(e.code, 646);
        QVERIFY(e.detail < 0);
    }
    a = StereoArgs();
    a.tempo = 0.1; // below what atempo takes
    try {
        BuildAudioGraph(a);
        QFAIL("built with tempo 0.1");
    } catch (const EX& e) {
        QCOMPARE(e.code, 648);
    }
    // Starting from fresh arguments matters: with tempo 0.1 left in, the build could stop at that
    // error and never reach the device format.
    a = StereoArgs();
    a.deviceFormat = "xyz";
    try {
        BuildAudioGraph(a);
        QFAIL("built with a bad device format");
    } catch (const EX& e) {
        QCOMPARE(e.code, 652);
    }
}

void TestGraphs::videoSoftware() {
    FramePtr mark = Picture(32, 32, AV_PIX_FMT_YUVA420P, 81, 90, 240); // opaque red
    VideoGraph g = BuildVideoGraph(VideoArgs(false, mark.get()));
    QVERIFY(g.vscale);
    QCOMPARE(g.graph->nb_threads, 4);
    QCOMPARE(g.vover->nb_threads, 1);
    QVERIFY(SendCommand(g.graph.get(), "vover", "x", "100") >= 0);
    QVERIFY(SendCommand(g.graph.get(), "vover", "y", "60") >= 0);
    FramePtr o = Filter(g, mark.get(), 0);
    QVERIFY(o);
    QCOMPARE(o->format, int(AV_PIX_FMT_RGB32));
    // 320 x 240 fits 160 x 100 as 133 x 100 (aspect kept, shrunk)
    QCOMPARE(o->width, 133);
    QCOMPARE(o->height, 100);
    // linesize counts bytes, so the row offset is added before the cast to 32-bit pixels. RGB32
    // has the layout of a QRgb, which lets qRed() and qGreen() read it.
    auto pixel = [&](const AVFrame* f, int x, int y) {
        return reinterpret_cast<const uint32_t*>(f->data[0] + y * f->linesize[0])[x];
    };
    // the mark covers 100..131 x 60..91 of the picture: scaled by 100/240 about 42..54 x 25..37
    const uint32_t in = pixel(o.get(), 48, 31), out = pixel(o.get(), 10, 10);
    QVERIFY2(qRed(in) > 200 && qGreen(in) < 60, qPrintable(QString::number(in, 16)));
    QVERIFY2(qRed(out) < 30 && qGreen(out) < 30, qPrintable(QString::number(out, 16)));

    // the surface grows: new size through "w" and "h"
    QVERIFY(SendCommand(g.graph.get(), "vscale", "w", "640") >= 0);
    QVERIFY(SendCommand(g.graph.get(), "vscale", "h", "480") >= 0);
    // 40 ms after the first picture, since time has to move forward. 640 x 480 has the picture's
    // own 4:3 shape, so keeping the aspect shrinks neither side and both can be compared exactly.
    FramePtr o2 = Filter(g, mark.get(), 40000);
    QVERIFY(o2);
    QCOMPARE(o2->width, 640);
    QCOMPARE(o2->height, 480);
}

// With gpu set the graph neither scales nor converts to RGB: the picture leaves in its own size
// and format, and the 160 x 100 surface has no effect.
void TestGraphs::videoGpu() {
    FramePtr mark = Picture(32, 32, AV_PIX_FMT_YUVA420P, 81, 90, 240);
    VideoGraph g = BuildVideoGraph(VideoArgs(true, mark.get()));
    QVERIFY(!g.vscale);
    QCOMPARE(g.graph->nb_threads, 1);
    QVERIFY(!avfilter_graph_get_filter(g.graph.get(), "vformat"));
    FramePtr o = Filter(g, mark.get(), 0);
    QVERIFY(o);
    QCOMPARE(o->format, int(AV_PIX_FMT_YUV420P));
    QCOMPARE(o->width, 320);
    QCOMPARE(o->height, 240);
    // The mark is opaque, so its luma 81 replaces the black 16 exactly. The second probe at (100,
    // 100) is outside its 32 x 32 area and stays 16.
    QCOMPARE(int(o->data[0][5]), 81); // the mark at 0,0
    QCOMPARE(int(o->data[0][o->linesize[0] * 100 + 100]), 16);
}

void TestGraphs::scaleFlags_data() {
    QTest::addColumn<int>("vquality");
    QTest::addColumn<QString>("flags");
    QTest::newRow("3") << 3 << "neighbor";
    QTest::newRow("2") << 2 << "bilinear";
    QTest::newRow("1") << 1 << "bicubic";
}

void TestGraphs::scaleFlags() {
    QFETCH(int, vquality);
    QFETCH(QString, flags);
    QCOMPARE(ScaleArgs(1280, 720, vquality),
             QString("w=1280:h=720:force_original_aspect_ratio=decrease:flags=%1").arg(flags));
    FramePtr mark = Picture(2, 2, AV_PIX_FMT_YUVA420P, 16, 128, 128, 0);
    VideoGraphArgs a = VideoArgs(false, mark.get());
    a.vquality = vquality;
    VideoGraph g = BuildVideoGraph(a);
    uint8_t* got = nullptr;
    // Reading the option back from the built filter proves that the flags arrived there, beyond
    // the text of the arguments. The string is allocated by FFmpeg and must be freed by the
    // caller.
    QVERIFY(av_opt_get(g.vscale->priv, "flags", 0, &got) >= 0);
    QCOMPARE(QString(reinterpret_cast<char*>(got)), flags);
    av_free(got);
}

void TestGraphs::videoErrors() {
    FramePtr mark = Picture(2, 2, AV_PIX_FMT_YUVA420P, 16, 128, 128, 0);
    VideoGraphArgs a = VideoArgs(false, mark.get());
    a.width = 0; // the decoder never reported a size
    try {
        BuildVideoGraph(a);
        QFAIL("built without a size");
    } catch (const EX& e) {
        QCOMPARE(e.code, 616);
    }
    a = VideoArgs(false, mark.get());
    // -1 is FFmpeg's "no pixel format". The different code, 618 and not 616, tells a fault in the
    // overlay input from one in the picture input.
    a.overlayFormat = -1;
    try {
        BuildVideoGraph(a);
        QFAIL("built without an overlay format");
    } catch (const EX& e) {
        QCOMPARE(e.code, 618);
    }
}

void TestGraphs::overlayData() {
    // The layout Parse() reads: 31 leading bytes, period and margin as 16-bit numbers, 500
    // schedule bytes, then each image behind its 16-bit length, and 32 closing bytes. The images
    // thus start at offset 535.
    QByteArray block(31, 'x');
    block += Be16(10) + Be16(12);
    QByteArray schedule(500, 0);
    // In a schedule byte the high four bits number the image and the low four give the place: A is
    // right bottom, 5 left top, 0 the centre.
    schedule[0] = 0x0A;   // image 0, right bottom
    schedule[1] = 0x15;   // image 1, left top
    schedule[499] = 0x10; // image 1, centred
    block += schedule;
    block += Be16(webpA.size()) + webpA + Be16(webpB.size()) + webpB;
    block += QByteArray(32, 'z');
    OverlaySet o;
    QCOMPARE(o.Parse(block), 0);
    QVERIFY(o.Shows());
    QCOMPARE(o.Period(), 10);
    QCOMPARE(o.Margin(), 12);
    QCOMPARE(int(o.Images()), 2);
    QCOMPARE(o.First()->width, 40);
    QCOMPARE(o.First()->format, int(AV_PIX_FMT_YUVA420P)); // every image in one format

    OverlaySet::Step s = o.For(0, 1280, 720);
    QVERIFY(s.changed);
    QCOMPARE(s.image->width, 40);
    QCOMPARE(s.place, QPoint(1280 - 40 - 12, 720 - 20 - 12));
    s = o.For(0, 1280, 720);
    QVERIFY(!s.changed); // the same second: nothing is sent
    QCOMPARE(s.image->width, 40);
    // Second 9 is still in slot 0 (9 / 10 = 0) with the same image, yet it counts as changed: the
    // flag follows the second asked for, not the image.
    s = o.For(9, 1280, 720);
    QVERIFY(s.changed);
    QCOMPARE(s.image->width, 40);
    s = o.For(10, 1280, 720);
    QCOMPARE(s.image->width, 64);
    QCOMPARE(s.place, QPoint(12, 12));
    // Second 49990 is slot 4999, and 4999 mod 500 is 499, the last schedule byte. Slot 5000 below
    // wraps round to 0.
    s = o.For(4999 * 10, 1280, 720);
    QCOMPARE(s.image->width, 64);
    QCOMPARE(s.place, QPoint((1280 - 64) / 2, (720 - 48) / 2));
    s = o.For(5000 * 10, 1280, 720);
    QCOMPARE(s.image->width, 40); // slot 0 again
}

void TestGraphs::overlayDamaged() {
    QByteArray block(31, 0);
    block += Be16(5) + Be16(0) + QByteArray(500, 0);
    QByteArray broken = webpB;
    // Offset 20 is just past the 12-byte RIFF header and the first 8-byte chunk header, so the
    // data still looks like WebP and fails only when decoded. The good image placed after it is
    // not kept either.
    broken.replace(20, 200, QByteArray(200, char(0xFF)));
    block += Be16(webpA.size()) + webpA + Be16(broken.size()) + broken + Be16(webpA.size()) + webpA;
    block += QByteArray(32, 0);
    OverlaySet o;
    QCOMPARE(o.Parse(block), -1);
    QCOMPARE(int(o.Images()), 1); // the image before the damaged one remains

    // a record running past the end
    QByteArray cut(31, 0);
    cut += Be16(5) + Be16(0) + QByteArray(500, 0) + Be16(60000) + webpA + QByteArray(32, 0);
    // The record claims 60000 bytes, far more than follow. The same object is parsed again, so the
    // count of 0 also shows that a new Parse() drops the images of the one before.
    QCOMPARE(o.Parse(cut), -1);
    QCOMPARE(int(o.Images()), 0);
}

void TestGraphs::overlayGaps() {
    // no image, period 0, a short schedule: a transparent stand-in keeps the graph working
    QByteArray block(31, 0);
    block += Be16(0) + Be16(3) + QByteArray(2, char(0x35));
    OverlaySet o;
    QCOMPARE(o.Parse(block), 0);
    QVERIFY(!o.Shows()); // nothing to show: the video graph leaves the overlay stage out
    // A period of 0 is raised to 1, so finding the slot from the second never divides by zero.
    QCOMPARE(o.Period(), 1);
    QCOMPARE(int(o.Images()), 0);
    QCOMPARE(o.First()->width, 2);
    OverlaySet::Step s = o.For(1, 320, 240); // image 3 of none
    QCOMPARE(s.image->width, 2);
    QCOMPARE(s.place, QPoint(3, 3));
    // The missing entry counts as the value 0, not as a repeat of the first byte: 0x35 would give
    // (3, 3), while 0 means centred, (320 - 2) / 2 = 159 and (240 - 2) / 2 = 119.
    s = o.For(7, 320, 240); // beyond the short schedule: byte 0
    QCOMPARE(s.place, QPoint(159, 119));

    VideoGraph g = BuildVideoGraph(VideoArgs(true, o.First()));
    s = o.For(0, 320, 240);
    FramePtr out = Filter(g, s.image, 0);
    QVERIFY(out);
    QCOMPARE(int(out->data[0][out->linesize[0] * 119 + 159]), 16); // nothing drawn over the picture
}

void TestGraphs::overlayMainFormat_data() {
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    for (const AVPixelFormat same :
         {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_NV12, AV_PIX_FMT_NV21})
        QTest::newRow(av_get_pix_fmt_name(same)) << int(same) << int(same);
    for (const AVPixelFormat other :
         {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8})
        QTest::newRow(av_get_pix_fmt_name(other)) << int(other) << int(AV_PIX_FMT_YUVA420P);
}

void TestGraphs::overlayMainFormat() {
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(OverlayMainFormat(in), out);
    // the overlay filter itself: what comes out of a graph with it
    FramePtr blank = Picture(2, 2, AV_PIX_FMT_YUVA420P, 16, 128, 128, 0);
    // The gpu variant is used because the raster one ends in RGB32, which would hide the format
    // the overlay stage works in.
    VideoGraphArgs a = VideoArgs(true, blank.get());
    a.pixelFormat = in;
    VideoGraph g = BuildVideoGraph(a);
    // The sink knows its format as soon as the graph is configured, so no frame has to be pushed.
    QCOMPARE(av_buffersink_get_format(g.vout), out);
}

void TestGraphs::plainStageSamePictures_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("gpu");
    for (const AVPixelFormat f :
         {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV444P})
        for (const bool gpu : {false, true})
            QTest::newRow(qPrintable(QString("%1 %2").arg(av_get_pix_fmt_name(f), gpu ? "gpu" : "raster")))
                << int(f) << gpu;
}

void TestGraphs::plainStageSamePictures() {
    // A course that shows no watermark: the graph without the overlay stage gives the
    // pictures, byte for byte, that the one with the transparent stand-in gives.
    QFETCH(int, format);
    QFETCH(bool, gpu);
    OverlaySet none;
    // 535 is 31 + 2 + 2 + 500, everything before the first image, and 32 closes the block.
    QCOMPARE(none.Parse(QByteArray(535 + 32, 0)), 0); // a schedule and no image
    QVERIFY(!none.Shows());
    VideoGraphArgs a = VideoArgs(gpu, none.First());
    a.pixelFormat = format;
    a.surfaceWidth = 200; // a scale that is not a whole ratio
    a.surfaceHeight = 150;
    // Both graphs are built from the same arguments apart from the overlay switch, so any
    // difference in the pictures comes from that stage.
    VideoGraph with = BuildVideoGraph(a);
    a.overlay = false;
    VideoGraph without = BuildVideoGraph(a);
    QVERIFY(with.vover && with.voin);
    QVERIFY(!without.vover && !without.voin);
    QCOMPARE(bool(without.vscale), !gpu);
    QVERIFY(avfilter_graph_get_filter(without.graph.get(), "vplain"));
    for (int i = 0; i < 3; ++i) {
        // Noise makes even a slight difference in scaling or conversion visible, which a flat
        // colour could hide. The seed differs for each format and frame.
        FramePtr in = Noise(320, 240, AVPixelFormat(format), quint32(format * 10 + i));
        QVERIFY(in);
        in->pts = i * 40000;
        const OverlaySet::Step step = none.For(0, 320, 240);
        step.image->pts = in->pts;
        QVERIFY(av_buffersrc_add_frame_flags(with.voin, step.image, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0);
        // The one input frame goes into both graphs; KEEP_REF keeps it filled for the second push
        // and for the pointer comparison at the end.
        QVERIFY(av_buffersrc_add_frame_flags(with.vin, in.get(), AV_BUFFERSRC_FLAG_KEEP_REF) >= 0);
        QVERIFY(av_buffersrc_add_frame_flags(without.vin, in.get(), AV_BUFFERSRC_FLAG_KEEP_REF) >= 0);
        FramePtr x = ff::NewFrame(), y = ff::NewFrame();
        QVERIFY(av_buffersink_get_frame(with.vout, x.get()) >= 0);
        QVERIFY(av_buffersink_get_frame(without.vout, y.get()) >= 0);
        QCOMPARE(y->format, x->format);
        QCOMPARE(QSize(y->width, y->height), QSize(x->width, x->height));
        QCOMPARE(y->pts, x->pts);
        const QByteArray px = Planes(x.get()), py = Planes(y.get());
        // Planes() returns an empty array on failure, and two empty arrays would compare equal.
        QVERIFY(!px.isEmpty());
        QVERIFY2(px == py, qPrintable(QString("picture %1 differs").arg(i)));
        // the stage without the overlay passes the decoder's picture on, it copies nothing
        if (gpu && format == AV_PIX_FMT_YUV420P) QCOMPARE(y->data[0], in->data[0]);
    }
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestGraphs)
#include "tst_graphs.moc"
