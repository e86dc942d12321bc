/*
 * Turns 8 kHz 16-bit mono PCM into floats at the decoder's rate, then builds audio frames from
 * 1024-sample windows of them. Decoder::DecodeAudio passes a pointer into the resampled buffer as
 * the window, so kClipWindow floats must be readable from it. The converter outlives the call and
 * its parameters are not compared here, so the caller resets it when they change.
 */
#include "engine/playback/Clip.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

std::vector<float> ResampleClip(const QByteArray& pcm, int rate) {
    // Clamping a negative rate to 0 keeps the unsigned product from wrapping to a huge size; 48000
    // gives 288000 samples.
    std::vector<float> out(static_cast<size_t>(6) * std::max(rate, 0), 0.0f);
    if (pcm.size() < 2 || rate <= 0) return out;
    SwrContext* raw = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, rate, &mono, AV_SAMPLE_FMT_S16, 8000, 0,
                            nullptr) < 0)
        return out;
    ff::SwrPtr swr(raw);
    if (swr_init(swr.get()) < 0) return out;
    const auto* in = reinterpret_cast<const uint8_t*>(pcm.constData());
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const int room = static_cast<int>(out.size());
    // Input is counted in two-byte samples, so an odd last byte is ignored.
    const int got = swr_convert(swr.get(), &dst, room, &in, pcm.size() / 2);
    if (got < 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return out;
    }
    if (got < room) {
        auto* tail = reinterpret_cast<uint8_t*>(out.data() + got);
        swr_convert(swr.get(), &tail, room - got, nullptr, 0); // the resampler's delayed samples
    }
    return out;
}

ff::Frame MakeClipFrame(const float* window, AVSampleFormat format, int rate, const AVChannelLayout& layout,
                        ff::SwrPtr& convert) {
    ff::Frame f;
    AVFrame* fr = f.get();
    fr->format = format;
    fr->sample_rate = rate;
    if (layout.nb_channels <= 0 || av_channel_layout_copy(&fr->ch_layout, &layout) < 0)
        av_channel_layout_default(&fr->ch_layout, 1);
    // Read back from the frame, because the mono fallback may differ from the given layout.
    const int channels = fr->ch_layout.nb_channels;
    fr->nb_samples = kClipWindow;
    // Allocation depends on the format, layout and sample count set above.
    if (av_frame_get_buffer(fr, 0) < 0) throw std::bad_alloc();
    if (format == AV_SAMPLE_FMT_FLTP) {
        // extended_data reaches every plane, while data holds only the first eight.
        for (int c = 0; c < channels; ++c)
            std::memcpy(fr->extended_data[c], window, kClipWindow * sizeof(float));
        return f;
    }
    if (format == AV_SAMPLE_FMT_FLT) {
        auto* d = reinterpret_cast<float*>(fr->data[0]);
        // With two channels, window[5] lands in d[10] and d[11].
        for (int i = 0; i < kClipWindow; ++i)
            for (int c = 0; c < channels; ++c)
                d[i * channels + c] = window[i];
        return f;
    }
    // Other formats: the window on every channel as planar float, then converted
    // without rematrixing (a mono-to-many rematrix would lower the level).
    ff::Frame planar;
    planar->format = AV_SAMPLE_FMT_FLTP;
    planar->sample_rate = rate;
    if (av_channel_layout_copy(&planar->ch_layout, &fr->ch_layout) < 0) throw std::bad_alloc();
    planar->nb_samples = kClipWindow;
    if (av_frame_get_buffer(planar.get(), 0) < 0) throw std::bad_alloc();
    for (int c = 0; c < channels; ++c)
        std::memcpy(planar->extended_data[c], window, kClipWindow * sizeof(float));
    // Rate and layout match on both sides, so only the sample format changes.
    if (!convert) {
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &fr->ch_layout, format, rate, &fr->ch_layout, AV_SAMPLE_FMT_FLTP, rate,
                                0, nullptr) < 0)
            return ff::Frame();
        convert.reset(raw);
        if (swr_init(convert.get()) < 0) {
            // Dropping the uninitialised context lets the next call try again.
            convert.reset();
            return ff::Frame();
        }
    }
    if (swr_convert(convert.get(), fr->extended_data, kClipWindow,
                    const_cast<const uint8_t**>(planar->extended_data), kClipWindow) < 0)
        return ff::Frame();
    return f;
}
