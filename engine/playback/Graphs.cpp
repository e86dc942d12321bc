/*
 * Builds the FFmpeg filter chains for sound and picture, and turns the course's watermark block
 * into images plus a timetable. Both builders allocate a graph, create its filters, link them and
 * configure the whole; a failing step throws EX with its own code. The filter contexts belong to
 * the graph, so the raw pointers returned beside it are valid only while it lives.
 * OverlaySet::Parse loads images and timetable, after which For gives the image and place for a
 * video frame's second.
 */
#include "engine/playback/Graphs.h"

#include "engine/playback/PlaybackRules.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {
// Creates a named filter instance in the graph (code `createCode` when that fails)
// and initialises it with its argument string (code `initCode` with FFmpeg's error).
AVFilterContext* Make(AVFilterGraph* g, const char* filter, const char* name, const QString& args,
                      int createCode, int initCode, int threads = 0) {
    const AVFilter* f = avfilter_get_by_name(filter);
    AVFilterContext* c = f ? avfilter_graph_alloc_filter(g, f, name) : nullptr;
    // An unknown filter name and a failed allocation both end here; neither has an FFmpeg error,
    // so the detail is 0.
    if (!c) throw EX(createCode, 0);
    // Must come before the initialisation, when a filter reads its thread limit; 0 leaves the
    // graph's setting in force.
    if (threads > 0) c->nb_threads = threads;
    const QByteArray a = args.toLatin1();
    const int r = avfilter_init_str(c, args.isEmpty() ? nullptr : a.constData());
    if (r < 0) throw EX(initCode, r);
    return c;
}

void Link(AVFilterContext* a, int pa, AVFilterContext* b, int pb, int code) {
    const int r = avfilter_link(a, pa, b, pb);
    if (r < 0) throw EX(code, r);
}
} // namespace

// The two-string arg call fills the format name and the mask in one pass. A stereo mask of 3 gives
// channel_layout=0x3.
QString AudioSourceArgs(const AudioGraphArgs& a) {
    return QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
        .arg(a.sampleRate)
        .arg(a.sampleFormat, ChannelMaskHex(a.channelMask))
        .arg(a.timeBase.num)
        .arg(a.timeBase.den);
}

// The trailing c marks a channel count, not a layout mask: 2 device channels give 2c, the default
// layout for two.
QString AudioFormatArgs(const AudioGraphArgs& a) {
    return QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
        .arg(a.deviceRate)
        .arg(a.deviceFormat)
        .arg(a.deviceChannels);
}

QString VideoSourceArgs(int w, int h, int pixelFormat, AVRational sar, AVRational timeBase) {
    return QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
        .arg(w)
        .arg(h)
        .arg(pixelFormat)
        .arg(sar.num)
        .arg(sar.den)
        .arg(timeBase.num)
        .arg(timeBase.den);
}

// With "decrease" the size is a box to fit into, not the result: a 1920 x 1080 picture on an 800 x
// 800 surface comes out as 800 x 450.
QString ScaleArgs(int w, int h, int vquality) {
    return QStringLiteral("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
        .arg(w)
        .arg(h)
        .arg(QLatin1String(ScaleFlags(vquality)));
}

AudioGraph BuildAudioGraph(const AudioGraphArgs& a) {
    AudioGraph r;
    // The graph is owned by r from the start, so a throw from any later step also frees the
    // filters already made.
    r.graph.reset(avfilter_graph_alloc());
    if (!r.graph) throw EX(644, 0);
    AVFilterGraph* g = r.graph.get();
    g->nb_threads = 1;
    r.ain = Make(g, "abuffer", "ain", AudioSourceArgs(a), 645, 646);
    r.atempo = Make(g, "atempo", "atempo", QStringLiteral("tempo=%1").arg(Number6(a.tempo)), 647, 648);
    r.avolume = Make(g, "volume", "avolume", QStringLiteral("volume=%1").arg(Number6(a.volume)), 649, 650);
    // Last before the sink, so that format negotiation makes the sound leave in the device's rate,
    // format and channel count, whatever the decoder delivers.
    r.aformat = Make(g, "aformat", "aformat", AudioFormatArgs(a), 651, 652);
    r.aout = Make(g, "abuffersink", "aout", QString(), 653, 654);
    Link(r.ain, 0, r.atempo, 0, 655);
    Link(r.atempo, 0, r.avolume, 0, 656);
    Link(r.avolume, 0, r.aformat, 0, 657);
    Link(r.aformat, 0, r.aout, 0, 658);
    // Formats are negotiated here and converters inserted where neighbours differ; no frame may be
    // fed before this has succeeded.
    const int c = avfilter_graph_config(g, nullptr);
    if (c < 0) throw EX(659, c);
    return r;
}

VideoGraph BuildVideoGraph(const VideoGraphArgs& a) {
    VideoGraph r;
    r.graph.reset(avfilter_graph_alloc());
    if (!r.graph) throw EX(614, 0);
    AVFilterGraph* g = r.graph.get();
    // Thread settings have to be in place before the first filter is added, because filters take
    // them over as they are initialised.
    g->thread_type = AVFILTER_THREAD_SLICE;
    g->nb_threads = a.gpu ? 1 : 4;
    r.vin = Make(g, "buffer", "vin", VideoSourceArgs(a.width, a.height, a.pixelFormat, a.sar, a.timeBase),
                 615, 616);
    AVFilterContext* picture = nullptr; // the overlay stage's output, or what takes its place
    if (a.overlay) {
        // The overlay source shares the main picture's time base, so timestamps on both inputs
        // count in the same unit.
        r.voin =
            Make(g, "buffer", "voin",
                 VideoSourceArgs(a.overlayWidth, a.overlayHeight, a.overlayFormat, a.overlaySar, a.timeBase),
                 617, 618);
        // the overlay filter's instance cannot be created apart from its initialisation here
        r.vover = Make(g, "overlay", "vover", QStringLiteral("x=0:y=0:eval=init"), 620, 620, 1);
        // Pad 0 is the main picture and sets the output size; pad 1 is the image laid over it.
        Link(r.vin, 0, r.vover, 0, 621);
        Link(r.voin, 0, r.vover, 1, 622);
        picture = r.vover;
    } else {
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(OverlayMainFormat(a.pixelFormat)));
        picture =
            Make(g, "format", "vplain", QStringLiteral("pix_fmts=%1").arg(QLatin1String(name)), 620, 620);
        Link(r.vin, 0, picture, 0, 621);
    }
    r.vout = Make(g, "buffersink", "vout", QString(), 623, 624);
    if (a.gpu) {
        // The picture leaves at its decoded size and in the overlay stage's pixel format; nothing
        // here scales it.
        Link(picture, 0, r.vout, 0, 631);
    } else {
        r.vscale =
            Make(g, "scale", "vscale", ScaleArgs(a.surfaceWidth, a.surfaceHeight, a.vquality), 626, 626);
        // Allowing only rgb32 after the scaler makes vscale convert the colours in the same pass
        // as the resize.
        AVFilterContext* vformat = Make(g, "format", "vformat", QStringLiteral("pix_fmts=rgb32"), 716, 627);
        Link(picture, 0, r.vscale, 0, 628);
        Link(r.vscale, 0, vformat, 0, 629);
        Link(vformat, 0, r.vout, 0, 630);
    }
    const int c = avfilter_graph_config(g, nullptr);
    if (c < 0) throw EX(632, c);
    return r;
}

// NV12 stays NV12, for example, while YUV 4:2:2 or 4:4:4 becomes YUVA420P and loses chroma
// resolution.
int OverlayMainFormat(int pixelFormat) {
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVA420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
        return pixelFormat;
    default:
        return AV_PIX_FMT_YUVA420P;
    }
}

// The target may be an instance name or a filter type, and with flags 0 each match receives the
// command. The reply text is discarded.
int SendCommand(AVFilterGraph* graph, const char* target, const char* command, const QString& arg) {
    const QByteArray a = arg.toLatin1();
    return avfilter_graph_send_command(graph, target, command, a.constData(), nullptr, 0, 0);
}

namespace {
// One WebP picture decoded with FFmpeg's decoder on one thread; none on failure.
ff::FramePtr DecodeWebp(const uint8_t* data, int size) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WEBP);
    if (!codec) return {};
    ff::CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return {};
    // With frame threading a decoder may hold its first picture back until more input arrives; on
    // one thread the single packet is enough.
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return {};
    ff::Packet pkt;
    // Allocates the zeroed padding FFmpeg's decoders require after the data, which the bytes
    // inside the block do not have.
    if (av_new_packet(pkt.get(), size) < 0) return {};
    memcpy(pkt->data, data, static_cast<size_t>(size));
    ff::FramePtr frame = ff::NewFrame();
    if (avcodec_send_packet(ctx.get(), pkt.get()) < 0 || avcodec_receive_frame(ctx.get(), frame.get()) < 0)
        return {};
    return frame;
}

// Converts a picture to YUV 4:2:0 with alpha through a one-off graph.
ff::FramePtr ToYuva420(ff::FramePtr in) {
    // A null from a failed decode passes straight through, so Parse needs only one check for both
    // steps.
    if (!in || in->format == AV_PIX_FMT_YUVA420P) return in;
    ff::GraphPtr g(avfilter_graph_alloc());
    if (!g) return {};
    g->nb_threads = 1;
    // The code 1 given to each step below is a placeholder: the catch turns every EX into a null
    // frame.
    try {
        const AVRational sar = in->sample_aspect_ratio.num ? in->sample_aspect_ratio : AVRational{1, 1};
        AVFilterContext* src = Make(g.get(), "buffer", "in",
                                    VideoSourceArgs(in->width, in->height, in->format, sar, {1, 1}), 1, 1);
        AVFilterContext* fmt = Make(g.get(), "format", "fmt", QStringLiteral("pix_fmts=yuva420p"), 1, 1);
        AVFilterContext* sink = Make(g.get(), "buffersink", "out", QString(), 1, 1);
        Link(src, 0, fmt, 0, 1);
        Link(fmt, 0, sink, 0, 1);
        if (avfilter_graph_config(g.get(), nullptr) < 0) return {};
        in->pts = 0;
        // The first call takes over the frame's reference, leaving `in` empty; the null frame
        // marks the end of input, so the sink can deliver without waiting for more.
        if (av_buffersrc_add_frame(src, in.get()) < 0 || av_buffersrc_add_frame(src, nullptr) < 0) return {};
        ff::FramePtr out = ff::NewFrame();
        if (av_buffersink_get_frame(sink, out.get()) < 0) return {};
        return out;
    } catch (const EX&) {
        return {};
    }
}

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
} // namespace

OverlaySet::OverlaySet() {
    blank = ff::NewFrame();
    blank->format = AV_PIX_FMT_YUVA420P;
    blank->width = 2;
    blank->height = 2;
    blank->sample_aspect_ratio = {1, 1};
    if (av_frame_get_buffer(blank.get(), 0) >= 0) {
        // Planes 0 and 3 (luma, alpha) have two rows, the chroma planes one. Alpha 0 makes the
        // picture transparent and 128 is neutral chroma.
        for (int p = 0; p < 4; ++p)
            for (int y = 0; y < (p == 0 || p == 3 ? 2 : 1); ++y)
                memset(blank->data[p] + y * blank->linesize[p], p == 1 || p == 2 ? 128 : 0,
                       static_cast<size_t>(blank->linesize[p]));
    }
}

// Layout: period in bytes 31-32, margin in 33-34, schedule from 35 to 534, then image records of a
// two-byte big-endian length and WebP data. A short block keeps the defaults set below, and an
// empty one returns 0 with no images.
int OverlaySet::Parse(const QByteArray& block) {
    images.clear();
    // It may point into the images just freed, so it must be dropped with them.
    current = nullptr;
    lastSecond = -1;
    period = 1;
    margin = 0;
    schedule.fill(0);
    const auto* d = reinterpret_cast<const uint8_t*>(block.constData());
    const int n = block.size();
    if (n >= 33) period = std::max<int>(1, Be16(d + 31));
    if (n >= 35) margin = Be16(d + 33);
    for (int i = 0; i < 500 && 35 + i < n; ++i)
        schedule[static_cast<size_t>(i)] = d[35 + i];
    // Records may not reach into the last 32 bytes. With 600 bytes the end is 568, so a first
    // record at 535 can hold at most 31 bytes of data.
    const int end = n - 32;
    int at = 535;
    while (at + 2 <= end) {
        const int len = Be16(d + at);
        at += 2;
        if (len == 0 || at + len > end) return -1;
        ff::FramePtr img = ToYuva420(DecodeWebp(d + at, len));
        if (!img) return -1;
        img->sample_aspect_ratio = {1, 1};
        images.push_back(std::move(img));
        at += len;
    }
    return 0;
}

bool OverlaySet::Shows() const {
    for (const uint8_t b : schedule)
        if (static_cast<size_t>(OverlayImageIndex(b)) < images.size()) return true;
    return false;
}

// The place is filled in only when `changed` is set; otherwise it is a default (0, 0) and must not
// be used. A new picture size within the same second is not noticed unless Reset is called first.
OverlaySet::Step OverlaySet::For(int64_t second, int w, int h) {
    Step s;
    if (second != lastSecond || !current) {
        lastSecond = second;
        const uint8_t b = schedule[static_cast<size_t>(ScheduleSlot(second, period))];
        // The unsigned cast makes a negative index huge, so the one bounds check below covers both
        // ends.
        const size_t index = static_cast<size_t>(OverlayImageIndex(b));
        current = index < images.size() ? images[index].get() : blank.get();
        s.changed = true;
        s.place = OverlayPlace(b, margin, w, h, current->width, current->height);
    }
    s.image = current;
    return s;
}
