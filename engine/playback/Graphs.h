#pragma once
// The two filter graphs of an opened item and the course watermark overlay.
// Everything here runs on the decoder thread, except OverlaySet::Parse, which the
// GUI thread calls through Decoder::SetCourse while no item is open.
//
// Audio:  ain (abuffer) -> atempo -> avolume (volume) -> aformat -> aout (abuffersink)
// Video:  vin (buffer) -> vover:0, voin (buffer) -> vover:1 (overlay), then
//         vover -> vout with the GPU surface, or vover -> vscale -> vformat (rgb32) -> vout.
//         When the course shows no watermark at all, vin -> vplain (format) takes the
//         overlay's place: the same pictures in the same pixel formats, without the
//         overlay filter's copy of every picture (it writes into a copy of each frame
//         the decoder still holds as a reference).
// Builders throw EX with the set-up codes 640-659 (audio) and 610-632, 716 (video).
#include "app/EX.h"
#include "engine/media/Ffmpeg.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <array>
#include <vector>

struct AudioGraphArgs {
    int sampleRate = 0;
    QString sampleFormat; // decoder sample-format name, e.g. "fltp"
    uint64_t channelMask = 0;
    AVRational timeBase{1, 1};
    double tempo = 1.0;
    double volume = 1.0;
    int deviceRate = 0;
    QString deviceFormat; // "s16", "s32", "u8" or "flt"
    int deviceChannels = 0;
};

struct AudioGraph {
    ff::GraphPtr graph;
    AVFilterContext* ain = nullptr;
    AVFilterContext* atempo = nullptr;
    AVFilterContext* avolume = nullptr;
    AVFilterContext* aformat = nullptr;
    AVFilterContext* aout = nullptr;
};
AudioGraph BuildAudioGraph(const AudioGraphArgs& a);

struct VideoGraphArgs {
    int width = 0, height = 0, pixelFormat = 0;
    AVRational sar{0, 1};
    AVRational timeBase{1, 1};
    int overlayWidth = 0, overlayHeight = 0, overlayFormat = 0;
    AVRational overlaySar{0, 1};
    bool overlay = true; // false: no watermark is ever shown, the graph has no overlay stage
    bool gpu = false;
    int surfaceWidth = 0, surfaceHeight = 0;
    int vquality = 1;
};

struct VideoGraph {
    ff::GraphPtr graph;
    AVFilterContext* vin = nullptr;
    AVFilterContext* voin = nullptr;   // none without the overlay stage
    AVFilterContext* vover = nullptr;  // none without the overlay stage
    AVFilterContext* vscale = nullptr; // none with the GPU surface
    AVFilterContext* vout = nullptr;
};
VideoGraph BuildVideoGraph(const VideoGraphArgs& a);

// The argument strings, exposed so that tests can read what the graphs are built with.
QString AudioSourceArgs(const AudioGraphArgs& a);
QString AudioFormatArgs(const AudioGraphArgs& a);
QString VideoSourceArgs(int w, int h, int pixelFormat, AVRational sar, AVRational timeBase);
QString ScaleArgs(int w, int h, int vquality);

// The pixel format in which the overlay stage passes on a main picture of the given
// format: the 4:2:0 formats it blends in as they are, any other converted to YUV 4:2:0
// with alpha (the overlay images' format). The graph without the overlay stage
// converts to the same, so its pictures are those of the graph with it.
int OverlayMainFormat(int pixelFormat);

// Sends one command to a named filter of the graph; returns FFmpeg's code (>= 0 on success).
int SendCommand(AVFilterGraph* graph, const char* target, const char* command, const QString& arg);

// The course watermark: period, margin, 500-slot schedule and the decoded images.
//
// Choices where the course data leaves a gap: without any decodable image a 2 x 2
// fully transparent picture stands in, so the video graph keeps its shape and the
// picture is unchanged; a period below 1 counts as 1; a schedule byte that selects an
// image beyond the list shows the transparent picture for that slot. Every image is
// converted once to 8-bit YUV 4:2:0 with alpha, so that images of different kinds fit
// the one "voin" source.
class OverlaySet final {
public:
    OverlaySet();
    // Replaces the data; returns 0, or -1 when an image record cannot be read or
    // decoded (the images before it remain).
    int Parse(const QByteArray& block);

    // The step for a video frame at `second` on a picture of w x h: whether the place
    // changed (a new second), and the image and place to use.
    struct Step {
        bool changed = false;
        QPoint place;
        AVFrame* image = nullptr;
    };
    Step For(int64_t second, int w, int h);
    void Reset() { lastSecond = -1; }

    const AVFrame* First() const { return images.empty() ? blank.get() : images.front().get(); }
    // Whether some slot of the schedule selects a decoded image. Without one every
    // picture stays as it is, and the video graph leaves the overlay stage out.
    bool Shows() const;
    int Period() const { return period; }
    int Margin() const { return margin; }
    size_t Images() const { return images.size(); }

private:
    int period = 1;
    int margin = 0;
    std::array<uint8_t, 500> schedule{};
    std::vector<ff::FramePtr> images;
    ff::FramePtr blank;
    AVFrame* current = nullptr;
    int64_t lastSecond = -1;
};
