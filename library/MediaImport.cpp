/*
 * Turns one source file into one course media file, and takes a still picture from a video. Sound
 * and picture are judged separately: AAC and H.264 streams that meet the copy conditions are taken
 * over packet by packet, others run through a decoder and an encoder. Both ways end in the same
 * packet lists in memory, timed in microseconds, with a running byte count that stops the work
 * early once the limit is passed. The target file is created only after the source has been read
 * to its end, the coders have been flushed with a null input, and the packets have been ordered
 * along the sound.
 */
#include "library/MediaImport.h"

#include "engine/media/Ffmpeg.h"
#include "engine/media/MediaFile.h"
#include "engine/media/MovaWriter.h"
#include "engine/media/Mova.h"
#include "library/FolderRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <algorithm>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// A text of the folder import in the learner's language (the English text where no
// catalogue is loaded, as in the library tool). Safe on any thread.
QString Tr(const char* text) {
    return QCoreApplication::translate("FolderImport", text);
}


// Lets a unique_ptr release the scaler through the library's own function, on each early return
// too.
struct SwsFreer {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
struct FifoFreer {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFreer>;

QString FfError(int e) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(e, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The common clock of the packet lists. Source streams tick at their own rates: 90000 ticks of
// 1/90000 s become 1000000 here.
constexpr AVRational kMicro{1, 1000000};

// A packet of the output, on the microsecond clock: pts for audio, dts for video.
struct OutPacket {
    QByteArray data;
    int64_t time = 0;
    int64_t duration = 0;
    bool key = false;
};

// The packets gathered for one file, with the running byte count that the
// container's positions must hold.
struct Gathered {
    // Kept in order of arrival, which for video is decode order; Convert relies on it when it lays
    // the packets out.
    std::vector<OutPacket> audio, video;
    int64_t bytes = 0;
    int64_t limit = FolderRules::kMediaLimit;
    // Copies the payload, so the caller can release the packet at once. The packet is added even
    // when it passes the limit; false then tells the caller to stop.
    bool Add(std::vector<OutPacket>& list, const AVPacket* p, AVRational tb, bool useDts) {
        OutPacket o;
        o.data = QByteArray(reinterpret_cast<const char*>(p->data), p->size);
        // Copied video may hold B-frames, whose presentation times jump back and forth, while
        // decode times rise. The presentation time serves where no decode time is given.
        int64_t ts = useDts && p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        // A packet without a time follows on from the one before: after one at 40000 lasting 20000
        // it is placed at 60000. The first gets 0.
        o.time = ts == AV_NOPTS_VALUE ? (list.empty() ? 0 : list.back().time + list.back().duration)
                                      : av_rescale_q(ts, tb, kMicro);
        o.duration = p->duration > 0 ? av_rescale_q(p->duration, tb, kMicro) : 0;
        o.key = p->flags & AV_PKT_FLAG_KEY;
        bytes += p->size + 1 + 5; // payload, flags byte, widest table entry
        list.push_back(std::move(o));
        return bytes <= limit;
    }
};

// Takes every packet the encoder has ready into `list`; `fits` turns false once one
// would pass what the media format can hold. 0, or the encoder's error.
int DrainEncoder(AVCodecContext* enc, Gathered& out, std::vector<OutPacket>& list, bool useDts, bool& fits) {
    ff::Packet p;
    for (;;) {
        const int r = avcodec_receive_packet(enc, p.get());
        // Two normal ends: the encoder wants more input, or it has been flushed and is empty.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        // Only ever set to false here, so a caller can pass the same flag through many calls and
        // test it once afterwards.
        if (!out.Add(list, p.get(), enc->time_base, useDts)) fits = false;
        p.Unref();
    }
}

const AVStream* VideoStream(AVFormatContext* ctx) {
    const int vi = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi < 0) return nullptr;
    const AVStream* vs = ctx->streams[vi];
    // Cover art in a music file is stored as a video stream. Returning null for it makes such a
    // file count as sound only.
    return vs->disposition & AV_DISPOSITION_ATTACHED_PIC ? nullptr : vs;
}

// Returns null with the reason in `error`. The stream must stay open for as long as its packets
// are fed to the decoder.
ff::CodecPtr OpenDecoder(const AVStream* st, QString& error) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        error = Tr(QT_TRANSLATE_NOOP("FolderImport", "no decoder for %1")).arg(avcodec_get_name(st->codecpar->codec_id));
        return nullptr;
    }
    ff::CodecPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), st->codecpar);
    // Tells the decoder the clock of its packets; Convert reads the frames' times on that same
    // stream clock.
    dec->pkt_timebase = st->time_base;
    // As many threads as the machine has, as ffmpeg's command line does: a frame-
    // threaded decoder (VP9, H.264) held to two kept the encoder waiting for pictures.
    dec->thread_count = 0;
    if (const int r = avcodec_open2(dec.get(), codec, nullptr); r < 0) {
        error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the %1 decoder does not open: %2")).arg(codec->name, FfError(r));
        return nullptr;
    }
    return dec;
}

// Re-encodes decoded pictures as H.264 (4:2:0, even sizes, no B-frames so that
// decode order is presentation order, which the container's timing assumes).
class VideoEncoder {
public:
    // Must succeed before Send or Context is used. The output size is fixed here, from the
    // decoder's size at opening; Send scales pictures of other sizes to it.
    bool Open(const AVCodecContext* dec, AVRational frameRate, QString& error) {
        // Asked for by name first, since the preset and quality options set below are those of
        // libx264; another H.264 encoder is the fallback.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) {
            error = Tr(QT_TRANSLATE_NOOP("FolderImport", "no H.264 encoder is installed"));
            return false;
        }
        enc.reset(avcodec_alloc_context3(codec));
        // Clearing the lowest bit rounds down to an even number, 853 to 852, because 4:2:0 halves
        // both sides. 0xFFFE is the largest even size in 16 bits. A side of 1 becomes 0 and is
        // refused below.
        width = std::min(dec->width & ~1, 0xFFFE);
        height = std::min(dec->height & ~1, 0xFFFE);
        if (width <= 0 || height <= 0) {
            error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the picture has no size"));
            return false;
        }
        enc->width = width;
        enc->height = height;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        // Each picture carries its own time in microseconds, so sources with an uneven frame rate
        // keep their timing.
        enc->time_base = kMicro;
        if (frameRate.num > 0 && frameRate.den > 0) enc->framerate = frameRate;
        // Rounded up: 30000/1001 gives 30, so the longest distance between key frames is 60
        // pictures, about two seconds. An unknown rate counts as 25.
        const int fps = frameRate.num > 0 && frameRate.den > 0 ? (frameRate.num + frameRate.den - 1) / frameRate.den
                                                               : 25;
        enc->gop_size = std::clamp(fps * 2, 2, 600);
        enc->max_b_frames = 0;
        // Puts the stream's parameter sets into the extradata, where Convert picks them up for the
        // container.
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        enc->sample_aspect_ratio = dec->sample_aspect_ratio;
        av_opt_set(enc->priv_data, "preset", MediaImport::kX264Preset, 0);
        av_opt_set_int(enc->priv_data, "crf", MediaImport::kX264Crf, 0);
        if (const int r = avcodec_open2(enc.get(), codec, nullptr); r < 0) {
            error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the H.264 encoder does not open: %1")).arg(FfError(r));
            return false;
        }
        return true;
    }
    const AVCodecContext* Context() const { return enc.get(); }

    // One decoded picture (null: the end), its time in microseconds.
    int Send(const AVFrame* in, int64_t time, Gathered& out, bool& fits) {
        if (in && in->format == AV_PIX_FMT_YUV420P && in->width == width && in->height == height) {
            // The encoder's own form already: no conversion.
            ff::Frame f;
            // A new reference to the same pixels: time and type can be set on it without touching
            // the decoder's frame.
            if (const int r = av_frame_ref(f.get(), in); r < 0) return r;
            // Two pictures both timed 40000 go out as 40000 and 40001.
            if (time <= lastTime) time = lastTime + 1;
            lastTime = time;
            f->pts = time;
            // Clears the type the source picture had; the encoder would otherwise read it as a
            // request for that type.
            f->pict_type = AV_PICTURE_TYPE_NONE;
            if (const int r = avcodec_send_frame(enc.get(), f.get()); r < 0) return r;
        } else if (in) {
            // The scaler fits one input form only, so it is made again when format or size changes
            // within the stream.
            if (!sws || in->format != lastFormat || in->width != lastW || in->height != lastH) {
                sws.reset(sws_getContext(in->width, in->height, AVPixelFormat(in->format), width, height,
                                         AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
                lastFormat = in->format;
                lastW = in->width;
                lastH = in->height;
                if (!sws) return AVERROR(EINVAL);
            }
            // A new frame for each picture, because the encoder may still hold a reference to the
            // one before.
            ff::Frame f;
            f->format = AV_PIX_FMT_YUV420P;
            f->width = width;
            f->height = height;
            if (const int r = av_frame_get_buffer(f.get(), 0); r < 0) return r;
            sws_scale(sws.get(), in->data, in->linesize, 0, in->height, f->data, f->linesize);
            if (time <= lastTime) time = lastTime + 1; // strictly rising, as the encoder wants
            lastTime = time;
            f->pts = time;
            if (const int r = avcodec_send_frame(enc.get(), f.get()); r < 0) return r;
        } else if (const int r = avcodec_send_frame(enc.get(), nullptr); r < 0) {
            return r;
        }
        // Emptied after each picture, so that the encoder has room for the next.
        return Drain(out, fits);
    }

private:
    int Drain(Gathered& out, bool& fits) { return DrainEncoder(enc.get(), out, out.video, true, fits); }
    ff::CodecPtr enc;
    SwsPtr sws;
    int width = 0, height = 0;
    int lastFormat = -1, lastW = 0, lastH = 0;
    // The lowest value, so that the first picture keeps its time even when that is negative.
    int64_t lastTime = INT64_MIN;
};

// Re-encodes decoded sound as AAC (stereo or mono, 48 kHz or 44.1 kHz), through
// a sample queue that hands the encoder whole frames of its size.
class AudioEncoder {
public:
    bool Open(int sourceRate, int sourceChannels, QString& error) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) {
            error = Tr(QT_TRANSLATE_NOOP("FolderImport", "no AAC encoder is installed"));
            return false;
        }
        enc.reset(avcodec_alloc_context3(codec));
        // 44100 stays as it is; other rates, such as 22050 or 96000, are resampled to 48000.
        enc->sample_rate = sourceRate == 44100 ? 44100 : 48000;
        // Mono stays mono; sources with more than two channels are mixed down to stereo by the
        // resampler.
        av_channel_layout_default(&enc->ch_layout, sourceChannels == 1 ? 1 : 2);
        enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        enc->bit_rate = MediaImport::kAacBitRate;
        // One tick is one sample, which lets Encode use its sample count as the time.
        enc->time_base = AVRational{1, enc->sample_rate};
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int r = avcodec_open2(enc.get(), codec, nullptr); r < 0) {
            error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the AAC encoder does not open: %1")).arg(FfError(r));
            return false;
        }
        // 4096 is only the starting size; the queue grows when more is written.
        fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, enc->ch_layout.nb_channels, 4096));
        return bool(fifo);
    }
    const AVCodecContext* Context() const { return enc.get(); }

    // Decoded samples (null: the end).
    int Send(const AVFrame* in, Gathered& out, bool& fits) {
        if (in) {
            // Made from the first decoded frame, which states the real sample format, rate and
            // layout.
            if (!swr) {
                SwrContext* s = nullptr;
                if (const int r = swr_alloc_set_opts2(&s, &enc->ch_layout, enc->sample_fmt, enc->sample_rate,
                                                      const_cast<AVChannelLayout*>(&in->ch_layout), AVSampleFormat(in->format),
                                                      in->sample_rate, 0, nullptr);
                    r < 0)
                    return r;
                swr.reset(s);
                if (const int r = swr_init(swr.get()); r < 0) return r;
            }
            if (const int r = Convert(const_cast<const uint8_t**>(in->extended_data), in->nb_samples); r < 0) return r;
        } else if (swr) {
            // Fetches the samples the resampler still holds back; without this the last moments of
            // sound would be lost.
            if (const int r = Convert(nullptr, 0); r < 0) return r;
        }
        return Encode(in == nullptr, out, fits);
    }
    // `count` samples of silence.
    int Silence(int64_t count, Gathered& out, bool& fits) {
        while (count > 0) {
            const int n = int(std::min<int64_t>(count, 4096));
            std::vector<float> zeros(size_t(n), 0.0f);
            // All planes point at the same zeros, which works because the queue only reads them.
            std::vector<void*> planes(size_t(enc->ch_layout.nb_channels), zeros.data());
            if (av_audio_fifo_write(fifo.get(), planes.data(), n) < n) return AVERROR(ENOMEM);
            count -= n;
            if (const int r = Encode(false, out, fits); r < 0) return r;
        }
        return 0;
    }

private:
    int Convert(const uint8_t** data, int samples) {
        // An upper bound that includes samples held back from earlier calls; swr_convert returns
        // the number really written.
        const int room = swr_get_out_samples(swr.get(), samples);
        if (room <= 0) return 0;
        uint8_t** planes = nullptr;
        if (av_samples_alloc_array_and_samples(&planes, nullptr, enc->ch_layout.nb_channels, room,
                                               AV_SAMPLE_FMT_FLTP, 0) < 0)
            return AVERROR(ENOMEM);
        const int n = swr_convert(swr.get(), planes, room, data, samples);
        int r = n;
        if (n > 0 && av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(planes), n) < n) r = AVERROR(ENOMEM);
        // The first plane's pointer owns the sample memory of all planes, and `planes` is the
        // array of pointers, so two frees are needed, in this order.
        av_freep(&planes[0]);
        av_freep(&planes);
        return r < 0 ? r : 0;
    }
    int Encode(bool last, Gathered& out, bool& fits) {
        const int size = enc->frame_size > 0 ? enc->frame_size : 1024;
        // With frames of 1024, a queue of 2500 samples gives two frames and keeps 452 for the next
        // call. Only the last call sends a shorter frame.
        while (av_audio_fifo_size(fifo.get()) >= size || (last && av_audio_fifo_size(fifo.get()) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo.get()));
            ff::Frame f;
            f->nb_samples = n;
            f->format = enc->sample_fmt;
            f->sample_rate = enc->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &enc->ch_layout);
            if (const int r = av_frame_get_buffer(f.get(), 0); r < 0) return r;
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(f->data), n);
            f->pts = samples;
            samples += n;
            if (const int r = avcodec_send_frame(enc.get(), f.get()); r < 0) return r;
            if (const int r = Drain(out, fits); r < 0) return r;
        }
        if (last) {
            // An encoder that has been flushed already answers with end of file, which is no
            // failure.
            if (const int r = avcodec_send_frame(enc.get(), nullptr); r < 0 && r != AVERROR_EOF) return r;
            return Drain(out, fits);
        }
        return 0;
    }
    int Drain(Gathered& out, bool& fits) { return DrainEncoder(enc.get(), out, out.audio, false, fits); }
    ff::CodecPtr enc;
    ff::SwrPtr swr;
    FifoPtr fifo;
    int64_t samples = 0;
};

// Copies the bytes, so the result outlives the stream it came from. No extradata gives an empty
// array.
QByteArray Extradata(const AVCodecParameters* p) {
    return QByteArray(reinterpret_cast<const char*>(p->extradata), p->extradata ? p->extradata_size : 0);
}
QByteArray Extradata(const AVCodecContext* c) {
    return QByteArray(reinterpret_cast<const char*>(c->extradata), c->extradata ? c->extradata_size : 0);
}

// Receives every frame the decoder has and hands it on.
template <typename Use> int DrainDecoder(AVCodecContext* dec, Use&& use) {
    ff::Frame f;
    for (;;) {
        const int r = avcodec_receive_frame(dec, f.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        if (const int u = use(f.get()); u < 0) return u;
        f.Unref();
    }
}

QString TooLarge() {
    return Tr(QT_TRANSLATE_NOOP("FolderImport", "its media would be larger than 2 GB, more than a course media "
                                                "file can hold; split it into shorter parts"));
}

} // namespace

namespace MediaImport {

bool HasVideo(const QString& source) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(source).constData(), nullptr, nullptr) < 0) return false;
    // Takes ownership only after a successful open, because avformat_open_input frees its context
    // itself when it fails.
    ff::FormatPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return false;
    return VideoStream(ctx.get()) != nullptr;
}

// Picks copying or encoding for each stream, gathers the packets, flushes the coders, orders the
// packets along the sound and writes the file. Failure is told by `error` and cancelling by
// `cancelled`; neither leaves a target file made here in place. `progress` gets the share done and
// whether anything is being encoded.
MediaImportResult Convert(const QString& source, const QString& target, const QByteArray& id,
                          const std::function<void(double, bool)>& progress, const std::atomic<bool>* cancel,
                          qint64 limit) {
    MediaImportResult result;
    // A caller can lower the limit but not raise it above what the format holds.
    limit = std::min<qint64>(limit, FolderRules::kMediaLimit);
    const auto fail = [&](const QString& why) {
        result.error = why;
        return result;
    };
    AVFormatContext* raw = nullptr;
    if (const int r = avformat_open_input(&raw, QFile::encodeName(source).constData(), nullptr, nullptr); r < 0)
        return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be opened as media: %1")).arg(FfError(r)));
    ff::FormatPtr src(raw);
    if (const int r = avformat_find_stream_info(src.get(), nullptr); r < 0)
        return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be read as media: %1")).arg(FfError(r)));
    const int ai = av_find_best_stream(src.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVStream* as = ai >= 0 ? src->streams[ai] : nullptr;
    const AVStream* vs = VideoStream(src.get());
    if (!as && !vs) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "holds neither sound nor picture")));
    result.video = vs != nullptr;

    // The sample rate must fit 16 bits: AAC at 96000 Hz is above 65535 and so is encoded anew. A
    // stream without extradata is encoded too, since the written file needs it to set up a
    // decoder.
    const bool copyAudio = as && as->codecpar->codec_id == AV_CODEC_ID_AAC && as->codecpar->sample_rate > 0 &&
                           as->codecpar->sample_rate <= 0xFFFF && as->codecpar->extradata_size > 0;
    const bool copyVideo = vs && vs->codecpar->codec_id == AV_CODEC_ID_H264 && vs->codecpar->width <= 0xFFFF &&
                           vs->codecpar->height <= 0xFFFF && vs->codecpar->extradata_size > 0;
    // False for a video without sound even when its picture is copied, since its silent track has
    // to be encoded.
    result.copied = copyAudio && (!vs || copyVideo);

    QString why;
    ff::CodecPtr audioDec, videoDec;
    AudioEncoder audioEnc;
    VideoEncoder videoEnc;
    if (as && !copyAudio) {
        audioDec = OpenDecoder(as, why);
        if (!audioDec) return fail(why);
    }
    if (vs && !copyVideo) {
        videoDec = OpenDecoder(vs, why);
        if (!videoDec) return fail(why);
        if (!videoEnc.Open(videoDec.get(), av_guess_frame_rate(src.get(), const_cast<AVStream*>(vs), nullptr),
                           why))
            return fail(why);
    }
    // Also opened when there is no sound at all: the container is laid out along sound packets, so
    // a silent stereo track is made.
    if (!as || !copyAudio) {
        const int rate = as ? as->codecpar->sample_rate : 48000;
        const int channels = as ? as->codecpar->ch_layout.nb_channels : 2;
        if (!audioEnc.Open(rate, channels, why)) return fail(why);
    }

    for (unsigned i = 0; i < src->nb_chapters; ++i) {
        const AVChapter* c = src->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        // To the nearest whole second: a chapter at 61.2 s is marked at 61. A negative start
        // becomes 0 below.
        const int64_t start = av_rescale_q(c->start, c->time_base, AVRational{1, 1});
        MediaMark m;
        m.name = title ? QString::fromUtf8(title->value) : QStringLiteral("Chapter %1").arg(i + 1);
        m.seconds = int(std::clamp<int64_t>(start, 0, INT32_MAX));
        result.marks.push_back(m);
    }

    // Zero stands for an unknown length; it turns off the progress reports and the trimming of the
    // end.
    const int64_t total = src->duration > 0 ? src->duration : 0;
    Gathered g;
    g.limit = limit;
    bool fits = true;
    int64_t lastVideoTime = 0;
    ff::Packet pkt;
    int r = 0;
    int64_t sinceReport = 0;
    const auto report = [&](const AVPacket* p, const AVStream* st) {
        // Reports on every 50th packet that has a time; the counter comes last in the test, so
        // packets without a time are not counted.
        if (!progress || total <= 0 || p->pts == AV_NOPTS_VALUE || ++sinceReport < 50) return;
        sinceReport = 0;
        // Some sources do not start their clock at 0; without taking the start off, the share
        // would be too high from the first packet.
        const int64_t start = src->start_time == AV_NOPTS_VALUE ? 0 : src->start_time;
        const double share = double(av_rescale_q(p->pts, st->time_base, AVRational{1, AV_TIME_BASE}) - start) /
                             double(total);
        // Held at 0.99, as the file is still to be written; 1.0 is reported once that has
        // succeeded.
        progress(std::clamp(share, 0.0, 0.99), !result.copied);
    };
    int coded = 0;
    while (fits && (r = av_read_frame(src.get(), pkt.get())) >= 0) {
        // Nothing has been written at this point, so a cancelled run has no file to remove.
        if (cancel && cancel->load(std::memory_order_acquire)) {
            result.cancelled = true;
            return result;
        }
        const AVStream* st = src->streams[pkt->stream_index];
        if (st == as) {
            report(pkt.get(), st);
            if (copyAudio) {
                fits = g.Add(g.audio, pkt.get(), st->time_base, false);
            } else if (avcodec_send_packet(audioDec.get(), pkt.get()) >= 0) {
                coded = DrainDecoder(audioDec.get(), [&](AVFrame* f) { return audioEnc.Send(f, g, fits); });
            }
        } else if (st == vs) {
            report(pkt.get(), st);
            if (copyVideo) {
                fits = g.Add(g.video, pkt.get(), st->time_base, true);
            } else if (avcodec_send_packet(videoDec.get(), pkt.get()) >= 0) {
                coded = DrainDecoder(videoDec.get(), [&](AVFrame* f) {
                    const int64_t ts = f->best_effort_timestamp;
                    // A picture without a time is placed 40 ms after the last, the spacing of 25
                    // pictures a second.
                    lastVideoTime = ts == AV_NOPTS_VALUE ? lastVideoTime + 40000 : av_rescale_q(ts, st->time_base, kMicro);
                    return videoEnc.Send(f, lastVideoTime, g, fits);
                });
            }
        }
        pkt.Unref();
        if (coded < 0) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be encoded: %1")).arg(FfError(coded)));
    }
    // Tested before the read result: when the limit ends the loop, `r` still holds a successful
    // read and would be reported as a file that breaks off.
    if (!fits) return fail(TooLarge());
    if (r != AVERROR_EOF) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "breaks off while reading: %1")).arg(FfError(r)));
    // The ends of the decoders and encoders.
    if (audioDec) {
        // A null packet makes the decoder give out the frames it still holds. Only after these
        // have gone to the encoder may that be flushed in turn.
        avcodec_send_packet(audioDec.get(), nullptr);
        coded = DrainDecoder(audioDec.get(), [&](AVFrame* f) { return audioEnc.Send(f, g, fits); });
        if (coded >= 0) coded = audioEnc.Send(nullptr, g, fits);
    }
    if (coded >= 0 && videoDec) {
        avcodec_send_packet(videoDec.get(), nullptr);
        coded = DrainDecoder(videoDec.get(), [&](AVFrame* f) {
            const int64_t ts = f->best_effort_timestamp;
            lastVideoTime = ts == AV_NOPTS_VALUE ? lastVideoTime + 40000 : av_rescale_q(ts, vs->time_base, kMicro);
            return videoEnc.Send(f, lastVideoTime, g, fits);
        });
        if (coded >= 0) coded = videoEnc.Send(nullptr, 0, g, fits);
    }
    if (coded >= 0 && !as) {
        // A silent track as long as the pictures.
        int64_t end = 0;
        for (const OutPacket& o : g.video)
            end = std::max(end, o.time + std::max<int64_t>(o.duration, 0));
        if (total > 0) end = std::max(end, total);
        // Microseconds to samples: 2500000 at 48000 Hz makes 120000 samples of silence.
        coded = audioEnc.Silence(av_rescale(end, audioEnc.Context()->sample_rate, 1000000), g, fits);
        if (coded >= 0) coded = audioEnc.Send(nullptr, g, fits);
    }
    if (coded < 0) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be encoded: %1")).arg(FfError(coded)));
    if (!fits) return fail(TooLarge());
    // The layout below reads the first and last sound packets, so an empty list must not get past
    // here.
    if (g.audio.empty()) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "holds no sound that can be read")));
    if (vs && g.video.empty()) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "holds no picture that can be read")));

    // Lay the packets out on the sound's clock, as quorvel-pack make does.
    const int64_t t0 = g.audio.front().time;
    std::vector<int64_t> boundaries;
    boundaries.reserve(g.audio.size() + 1);
    // The start of each sound packet, never earlier than the one before: 0, 21333, 21000 becomes
    // 0, 21333, 21333. The end of the last packet is added after the loop, so there is one
    // boundary more than packets.
    for (const OutPacket& o : g.audio)
        boundaries.push_back(std::max(o.time - t0, boundaries.empty() ? 0 : boundaries.back()));
    boundaries.push_back(boundaries.back() + std::max<int64_t>(g.audio.back().duration, 0));
    std::vector<int64_t> videoTimes;
    int64_t end = boundaries.back();
    for (const OutPacket& o : g.video) {
        videoTimes.push_back(o.time - t0);
        end = std::max(end, o.time - t0 + o.duration);
    }
    // The source's stated length cuts off a last picture that would run past it, but the end never
    // falls before the end of the sound.
    if (total > 0 && (copyAudio || !vs)) end = std::max<int64_t>(std::min(end, total), boundaries.back());
    // Rounded up to whole seconds, at least 1: an end at 2000001 microseconds gives 3.
    const int64_t seconds = std::max<int64_t>((end + 999999) / 1000000, 1);
    if (int64_t(g.audio.size()) > seconds * 1000000) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "has too many sound packets")));
    // For each picture packet, the index of the sound packet it is written before; the number of
    // sound packets stands for the place after the last one.
    const std::vector<int64_t> placed = InterleaveSlots(boundaries, videoTimes);

    MovaParams p;
    p.seconds = uint32_t(seconds);
    if (copyAudio) {
        const AVCodecParameters* ap = as->codecpar;
        // A negative format means that the source does not state one.
        p.sampleFormat = ap->format >= 0 ? ap->format : AV_SAMPLE_FMT_FLTP;
        p.audioExtradata = Extradata(ap);
        p.channels = ap->ch_layout.nb_channels;
        p.sampleRate = ap->sample_rate;
    } else {
        // Taken from the encoder, not from the source, because rate and channels may have been
        // changed on the way.
        const AVCodecContext* c = audioEnc.Context();
        p.sampleFormat = c->sample_fmt;
        p.audioExtradata = Extradata(c);
        p.channels = c->ch_layout.nb_channels;
        p.sampleRate = c->sample_rate;
    }
    if (vs) {
        p.video = true;
        if (copyVideo) {
            const AVCodecParameters* vp = vs->codecpar;
            p.pixelFormat = vp->format >= 0 ? vp->format : AV_PIX_FMT_YUV420P;
            p.videoExtradata = Extradata(vp);
            p.width = vp->width;
            p.height = vp->height;
        } else {
            const AVCodecContext* c = videoEnc.Context();
            p.pixelFormat = c->pix_fmt;
            p.videoExtradata = Extradata(c);
            p.width = c->width;
            p.height = c->height;
        }
    }
    std::vector<MovaEntry> entries;
    entries.reserve(g.audio.size() + g.video.size());
    size_t v = 0;
    // Adds the pictures due before sound packet `upTo`. `v` only moves forward, so each picture
    // goes in once and in decode order. The payloads are moved, not copied, which matters with up
    // to 2 GB in memory.
    const auto addVideo = [&](size_t upTo) {
        for (; v < g.video.size() && size_t(placed[v]) <= upTo; ++v)
            entries.push_back({g.video[v].key ? kKindSeekPoint : kKindFrame, 0, std::move(g.video[v].data), -1});
    };
    for (size_t k = 0; k < g.audio.size(); ++k) {
        addVideo(k);
        entries.push_back({kKindAudio, 0, std::move(g.audio[k].data), -1});
    }
    addVideo(g.audio.size());
    g.audio.clear();
    g.video.clear();

    if (cancel && cancel->load(std::memory_order_acquire)) {
        result.cancelled = true;
        return result;
    }
    // Built once before the file exists, so that parameters the container cannot hold and a size
    // over the limit are found without writing anything.
    const QByteArray head = ContainerHead(p, entries, &why);
    if (head.isEmpty()) return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "does not fit a course media file: %1")).arg(why));
    int64_t mediaSize = head.size();
    // One byte beside each payload, as in Gathered::Add; the table is already part of the head
    // here, so this sum replaces the running estimate.
    for (const MovaEntry& e : entries)
        mediaSize += e.payload.size() + 1;
    if (mediaSize > limit) return fail(TooLarge());

    // The target is a new file in the import's work folder, which is moved into place
    // as a whole at the end (and removed on any failure): no synchronised save here,
    // which would wait for the disk on every file.
    QFile file(target);
    // NewOnly makes opening fail when the target exists, so a file that was there before is
    // neither overwritten nor removed by the failure path below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be written: %2")).arg(target, file.errorString()));
    const QByteArray header = MakeHeader(kCurrentVersion, id);
    // The header has to come first, and the chain stops at the first failure. The flush brings out
    // write errors while the file can still be removed.
    const bool written = file.write(header) == header.size() && WriteContainer(file, p, entries, &why) && file.flush();
    if (!written) {
        // Read before the file is removed, since removing resets the file's error text.
        const QString error = why.isEmpty() ? file.errorString() : why;
        file.remove();
        return fail(Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be written: %2")).arg(target, error));
    }
    file.close();
    result.mediaSize = mediaSize;
    result.durationMs = std::max<int64_t>(end / 1000, 1);
    if (progress) progress(1.0, !result.copied);
    return result;
}

// Seeks to a point early in the video, decodes until one picture comes out, scales it down and
// saves it as JPEG. False when any of this fails, or when the file has no picture stream.
bool SaveFrame(const QString& source, const QString& targetJpeg) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(source).constData(), nullptr, nullptr) < 0) return false;
    ff::FormatPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return false;
    const AVStream* vs = VideoStream(ctx.get());
    if (!vs) return false;
    QString why;
    ff::CodecPtr dec = OpenDecoder(vs, why);
    if (!dec) return false;
    const int64_t duration = ctx->duration > 0 ? ctx->duration : 0;
    // A third of the way in, at most 10 seconds: 4 s for a video of 12 s, 10 s for one of an hour.
    // An unknown length takes the start.
    const int64_t at = std::min<int64_t>(duration / 3, 10 * int64_t(AV_TIME_BASE));
    // Backward, so that reading resumes at a key frame, from which the decoder can start.
    if (at > 0) av_seek_frame(ctx.get(), -1, at, AVSEEK_FLAG_BACKWARD);
    ff::Packet pkt;
    ff::Frame frame;
    bool got = false;
    // Packets of other streams count as well, so a stream that never yields a picture ends the
    // search after 2000 reads.
    for (int packets = 0; !got && packets < 2000; ++packets) {
        const int r = av_read_frame(ctx.get(), pkt.get());
        if (r < 0) {
            // At the end of the file the decoder is flushed, and the receive below gets one last
            // chance at a picture it held back.
            avcodec_send_packet(dec.get(), nullptr);
        } else if (pkt->stream_index != vs->index) {
            pkt.Unref();
            continue;
        } else {
            avcodec_send_packet(dec.get(), pkt.get());
            pkt.Unref();
        }
        got = avcodec_receive_frame(dec.get(), frame.get()) >= 0;
        if (r < 0) break;
    }
    if (!got || frame->width <= 0 || frame->height <= 0) return false;
    // Only ever made smaller: 1920 x 1080 becomes 640 x 360, while a width of 320 stays. The
    // height is at least 1, even for a very flat picture.
    const int w = std::min(frame->width, 640);
    const int h = std::max(1, int(int64_t(frame->height) * w / frame->width));
    SwsPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_RGB24,
                              SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws) return false;
    QImage image(w, h, QImage::Format_RGB888);
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its rows to multiples of four bytes: at a width of 639 a row has 1917 bytes of
    // pixels but takes 1920, so the scaler needs the real row length.
    int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, stride);
    QFile out(targetJpeg);
    if (out.open(QIODevice::WriteOnly) && image.save(&out, "JPEG", 85) && out.flush()) return true;
    // Removes a picture that was only partly written, so that false goes with no broken file.
    out.remove();
    return false;
}

} // namespace MediaImport
