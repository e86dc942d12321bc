#pragma once
// Owners for FFmpeg objects, shared by all engine code (media file, streaming
// source, decoder, filter graphs). Every FFmpeg object the engine allocates lives
// in one of these, so no error path frees anything by hand. Add an owner here
// when a new kind of FFmpeg object is needed; keep each one a few lines.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}
#include <memory>

namespace ff {

struct FormatCloser {
    // Closes an opened input, or frees a context that was only allocated. The
    // custom I/O of an opened input is not freed here: destroy the IOPtr after this.
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
struct IOFreer {
    // The buffer may have been replaced by FFmpeg since allocation; free the current one.
    void operator()(AVIOContext* p) const {
        av_freep(&p->buffer);
        avio_context_free(&p);
    }
};
struct SwrFreer {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFreer>;
using IOPtr = std::unique_ptr<AVIOContext, IOFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
// A frame with one owner that is handed along (queues, signals); Frame below is
// the copyable form.
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

inline FramePtr NewFrame() {
    return FramePtr(av_frame_alloc());
}
// A new reference to the same picture or samples (no copy).
inline FramePtr RefFrame(const AVFrame* f) {
    return FramePtr(av_frame_clone(f));
}

// An owned AVPacket: copying adds a reference to the same data, moving hands the
// packet over, the destructor frees it.
class Packet final {
public:
    Packet() : p(av_packet_alloc()) {
        if (!p) throw std::bad_alloc();
    }
    Packet(const Packet& o) : Packet() {
        if (av_packet_ref(p, o.p) < 0) throw std::bad_alloc();
    }
    Packet(Packet&& o) noexcept : Packet() { av_packet_move_ref(p, o.p); }
    Packet& operator=(Packet o) noexcept {
        std::swap(p, o.p);
        return *this;
    }
    ~Packet() { av_packet_free(&p); }

    AVPacket* get() const { return p; }
    AVPacket* operator->() const { return p; }
    void Unref() { av_packet_unref(p); }

private:
    AVPacket* p;
};

// An owned AVFrame, with the same rules as Packet.
class Frame final {
public:
    Frame() : f(av_frame_alloc()) {
        if (!f) throw std::bad_alloc();
    }
    Frame(const Frame& o) : Frame() {
        if (av_frame_ref(f, o.f) < 0) throw std::bad_alloc();
    }
    Frame(Frame&& o) noexcept : Frame() { av_frame_move_ref(f, o.f); }
    Frame& operator=(Frame o) noexcept {
        std::swap(f, o.f);
        return *this;
    }
    ~Frame() { av_frame_free(&f); }

    AVFrame* get() const { return f; }
    AVFrame* operator->() const { return f; }
    // Hands the frame to a receiver that frees it itself (the Paint signal, say).
    AVFrame* Release() {
        AVFrame* out = f;
        f = av_frame_alloc();
        if (!f) throw std::bad_alloc();
        return out;
    }
    void Unref() { av_frame_unref(f); }

private:
    AVFrame* f;
};

} // namespace ff
