#include "engine/playback/Decoder.h"

#include "app/Config.h"
#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"
#include "engine/playback/Clip.h"
#include "engine/playback/PlaybackRules.h"
#include "engine/stream/Downloader.h"
#include "engine/stream/StreamIO.h"
#include "resources/Resources.h"

#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

static_assert(Decoder::kSeekExact == kSeekAtOrBefore, "an exact seek starts at the seek point before");

namespace {
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (hi > lo && v > hi ? hi : v);
}
} // namespace

Decoder::Decoder() {
    av_log_set_level(AV_LOG_QUIET);
    qRegisterMetaType<AVFrame*>("AVFrame*");
    qRegisterMetaType<MediaItem>("MediaItem");
    QuorvelInitResources();
    QFile pcm(QStringLiteral(":/file/aud.pcm"));
    if (pcm.open(QIODevice::ReadOnly)) clip = pcm.readAll();
    downloader = std::make_unique<Downloader>(file);
    // The download thread asks for the available seconds after each chunk.
    connect(
        downloader.get(), &Downloader::Downloaded, this, [this] { Downloaded(); }, Qt::DirectConnection);
    connect(
        &player, &Player::Paint, this, [this](AVFrame* f) { ShowFrame(f); }, Qt::DirectConnection);
    connect(
        &player, &Player::Error, this,
        [this](int code, int detail, const QString& text) { ReportError(code, detail, text); },
        Qt::DirectConnection);
    player.SetFailureHook([this] {
        stop.store(true, std::memory_order_release);
        Wake();
    });
    start(QThread::TimeCriticalPriority);
}

Decoder::~Decoder() {
    Stop(true);
    player.Halt();
}

void Decoder::run() {
    WarmUp();
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(taskLock);
            taskReady.wait(lock, [this] { return quitting || !tasks.empty(); });
            if (quitting) return;
            task = std::move(tasks.front());
            tasks.pop_front();
            // A run begins with the stop flag clear; clearing it under the task lock
            // keeps a Stop that comes in between from being undone.
            stop.store(false, std::memory_order_release);
            stopAsked.store(false, std::memory_order_release);
        }
        Run(task.item, task.position, task.chosen);
        pending.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void Decoder::WarmUp() {
    // One-time costs that would otherwise fall on the first item's start: the sound
    // server connection behind the device query, and the codecs' shared tables, which
    // are built when a decoder of the kind is first opened.
    if (!QAudioDeviceInfo::defaultOutputDevice().isNull())
        QAudioDeviceInfo::defaultOutputDevice().preferredFormat();
    for (const AVCodecID id : {AV_CODEC_ID_AAC, AV_CODEC_ID_H264}) {
        const AVCodec* codec = avcodec_find_decoder(id);
        if (!codec) continue;
        ff::CodecPtr ctx(avcodec_alloc_context3(codec));
        if (ctx) {
            ctx->thread_count = 1;
            avcodec_open2(ctx.get(), codec, nullptr);
        }
    }
}

void Decoder::ShowFrame(AVFrame* f) {
    // Nobody listening would leave the frame without an owner.
    if (isSignalConnected(QMetaMethod::fromSignal(&Decoder::Paint)))
        emit Paint(f);
    else
        av_frame_free(&f);
}

int Decoder::SetCourse(const QString& dir, const QString& mediaPrefix, const QByteArray& overlayData) {
    folder.setPath(dir);
    downloader->SetPrefix(mediaPrefix);
    return overlay.Parse(overlayData);
}

void Decoder::Open(const MediaItem& item, int from) {
    pending.fetch_add(1, std::memory_order_acq_rel);
    int position = std::max(0, from);
    if (from < 0 && Config::Get().pcont && QSqlDatabase::contains() && QSqlDatabase::database().isOpen()) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
        q.addBindValue(item.id);
        if (q.exec() && q.next()) position = q.value(0).toInt();
    }
    {
        std::lock_guard<std::mutex> lock(taskLock);
        tasks.push_back({item, position, from >= 0});
    }
    taskReady.notify_one();
}

bool Decoder::Play(int mode) {
    if (stop.load(std::memory_order_acquire)) return false;
    if (!player.Running() && mode == 0) return false;
    if (mode == -1) mode = player.Playing() ? 0 : 1;
    player.SetPlaying(mode != 0);
    if (mode != 0) Wake(); // the decoder may be waiting at the start after the end
    return mode != 0;
}

void Decoder::Wake() {
    // Taking the lock orders the flag written before it with the waiter's check of it.
    { std::lock_guard<std::mutex> lock(taskLock); }
    taskReady.notify_all();
}

void Decoder::SetRate(double factor) {
    rate.store(factor, std::memory_order_relaxed);
    rateChanged.store(true, std::memory_order_release);
}

void Decoder::SetGain(double factor) {
    gain.store(factor, std::memory_order_relaxed);
    gainChanged.store(true, std::memory_order_release);
}

void Decoder::Resize(int width, int height) {
    surfaceWidth.store(width, std::memory_order_relaxed);
    surfaceHeight.store(height, std::memory_order_relaxed);
    resizePending.store(true, std::memory_order_release);
}

void Decoder::Seek(int second, int mode) {
    if (seekPending.load(std::memory_order_acquire) || !opened.load(std::memory_order_acquire)) return;
    if (second > available.load(std::memory_order_acquire)) return;
    seekTarget.store(second, std::memory_order_relaxed);
    seekMode.store(mode, std::memory_order_relaxed);
    seekPending.store(true, std::memory_order_release);
    player.Clear();
    Wake();
}

void Decoder::Stop(bool wait) {
    {
        // Items opened before the stop and not yet begun are closed with it: a run that
        // began later would clear the flag and play an item the user has already left.
        std::lock_guard<std::mutex> lock(taskLock);
        pending.fetch_sub(static_cast<int>(tasks.size()), std::memory_order_acq_rel);
        tasks.clear();
        stopAsked.store(true, std::memory_order_release);
        stop.store(true, std::memory_order_release);
    }
    taskReady.notify_all(); // a run held at the start of its item ends
    player.Halt();
    if (wait) {
        {
            std::lock_guard<std::mutex> lock(taskLock);
            quitting = true;
        }
        taskReady.notify_one();
        QThread::wait();
        std::lock_guard<std::mutex> lock(taskLock); // run() left under it: its end happens before this
    }
}

int Decoder::Downloaded() {
    std::lock_guard<std::mutex> lock(indexLock);
    if (!indexStream || !opened.load(std::memory_order_acquire))
        return available.load(std::memory_order_acquire);
    const int64_t bytes = downloader->OnDisk() - headerLength;
    const int t = static_cast<int>(SecondsAvailable(indexStream, bytes, indexCursor, duration.load()));
    if (t > available.load(std::memory_order_acquire)) {
        available.store(t, std::memory_order_release);
        emit Downloading(t);
    }
    return available.load(std::memory_order_acquire);
}

bool Decoder::OutputDrained() const {
    const bool drained = player.Count() == 0 || !player.Running();
    if (drained) drainedForRead = true;
    return drained;
}

void Decoder::ReportLoading(double fraction, const QString& text) {
    emit Loading(fraction, text);
}

void Decoder::StoreError(const EX& error) {
    if (!stored) stored = error;
}

void Decoder::ReportError(int code, int detail, const QString& text) {
    // A run reports its first error only: an output device that fails as a failed item
    // closes would otherwise add a second.
    if (!errorReported.exchange(true, std::memory_order_acq_rel)) emit Error(code, detail, text);
}

void Decoder::RaiseStored() {
    if (stored) throw *stored;
}

void Decoder::Run(const MediaItem& item, int position, bool chosen) {
    seekPending.store(false, std::memory_order_release);
    seeked = false;
    audioFrom = videoFrom = AV_NOPTS_VALUE;
    {
        std::lock_guard<std::mutex> lock(indexLock);
        indexCursor = 0;
    }
    frameCounter = 0;
    framesDecoded = 0;
    framesDropped = 0;
    drainedForRead = false;
    atEnd = AtEnd::No;
    anyDecoded = false;
    lastDecodeError = 0;
    soundSinceRewind = pictureSinceRewind = false;
    lastSecond = -1;
    available.store(-1, std::memory_order_release);
    duration.store(-1, std::memory_order_release);
    stored.reset();
    errorReported.store(false, std::memory_order_release); // before this run's output starts
    emit Playing(-1);
    try {
        OpenRun(item, position, chosen);
        Loop();
    } catch (const EX& e) {
        if (!stop.load(std::memory_order_acquire)) ReportError(e.code, e.detail, e.text);
    } catch (const std::bad_alloc&) {
        if (!stop.load(std::memory_order_acquire)) ReportError(600, AVERROR(ENOMEM), QString());
    }
    CloseRun();
}

void Decoder::OpenRun(const MediaItem& item, int position, bool chosen) {
    const Config& cfg = Config::Get();
    const MediaVariant v = ChooseVariant(item.id, item.size, item.cdn, cfg.vlow);
    file.setFileName(folder.filePath(v.name));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EX(11, static_cast<int>(file.error()));

    bool ready = downloader->Open(MediaFileStem(item.id, v.low), v.mediaSize, v.hostMask);
    while (!ready) {
        if (stop.load(std::memory_order_acquire) || downloader->Error() != 0)
            throw EX(downloader->Error(), downloader->Detail());
        emit Loading(0, downloader->Message());
        QThread::msleep(50);
        ready = downloader->Ready();
    }

    QByteArray first(kHeaderReadSize, 0);
    int fileError = 0;
    const int64_t n = downloader->ReadAt(0, first.data(), first.size(), &fileError);
    if (n < 0) throw EX(12, fileError);
    first.truncate(static_cast<int>(n));
    const MediaHeader header = CheckHeader(first, item.id);
    headerLength = header.length;
    mediaSize = v.mediaSize;
    if (stop.load(std::memory_order_acquire)) throw EX(0, 0);

    streamIO = std::make_unique<StreamIO>(*downloader, *this);
    streamIO->Begin(headerLength, mediaSize);
    auto* buffer = static_cast<unsigned char*>(av_malloc(Downloader::kLowWater));
    if (!buffer) throw EX(601, 0);
    io.reset(avio_alloc_context(buffer, Downloader::kLowWater, 0, streamIO.get(), &StreamIO::Read, nullptr,
                                &StreamIO::Seek));
    if (!io) {
        av_free(buffer);
        throw EX(601, 0);
    }
    int r = OpenMediaStream(io.get(), format);
    if (r < 0) {
        RaiseStored();
        throw EX(r == AVERROR(ENOMEM) ? 600 : 602, r);
    }
    // Our container's header states every codec parameter and the frame rate, so the
    // stream information needs no packet: waiting for the first time stamp of each
    // stream would read ahead and decode a whole key frame before the first picture.
    if (format->iformat == MovaFormat()) format->max_ts_probe = 0;
    r = avformat_find_stream_info(format.get(), nullptr);
    if (r < 0) {
        RaiseStored();
        throw EX(603, r);
    }
    RaiseStored();
    duration.store(format->duration > 0 ? static_cast<int>(format->duration / 1000000) : 0);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (stop.load(std::memory_order_acquire)) throw EX(0, 0);
        AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !videoCtx)
            SetupVideo(s);
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !audioCtx)
            SetupAudio(s);
    }
    // The audio device is the clock: a stream without audio cannot play.
    if (!audioCtx) throw EX(640, 0);
    if (stop.load(std::memory_order_acquire)) throw EX(0, 0);
    {
        std::lock_guard<std::mutex> lock(indexLock);
        indexStream = audioStream;
        opened.store(true, std::memory_order_release);
    }
    emit Started(item, videoCtx ? videoCtx->width : 0, videoCtx ? videoCtx->height : 0);

    if (UseResume(position, Downloaded(), duration.load(), chosen)) {
        seekTarget.store(position, std::memory_order_relaxed);
        // A chosen second is met exactly; a resume lands on the picture before it.
        seekMode.store(chosen ? kSeekExact : 0, std::memory_order_relaxed);
        if (position != 0) seekPending.store(true, std::memory_order_release);
    }
}

void Decoder::CloseRun() {
    player.Halt();
    downloader->Stop();
    {
        std::lock_guard<std::mutex> lock(indexLock);
        opened.store(false, std::memory_order_release);
        indexStream = nullptr;
    }
    file.close();
    audioGraph = AudioGraph();
    videoGraph = VideoGraph();
    audioCtx.reset();
    videoCtx.reset();
    audioStream = videoStream = nullptr;
    format.reset(); // closes the input; the custom I/O goes after it
    io.reset();
    streamIO.reset();
    packet.Unref();
    audioFrame.Unref();
    videoFrame.Unref();
    overlay.Reset();
}

void Decoder::SetupAudio(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw EX(640, 0);
    audioCtx.reset(avcodec_alloc_context3(codec));
    if (!audioCtx) throw EX(641, 0);
    audioCtx->thread_count = 1;
    int r = avcodec_parameters_to_context(audioCtx.get(), stream->codecpar);
    if (r < 0) throw EX(642, r);
    audioCtx->pkt_timebase = stream->time_base;
    r = avcodec_open2(audioCtx.get(), codec, nullptr);
    if (r < 0) throw EX(643, r);
    audioStream = stream;

    const int channels = audioCtx->ch_layout.nb_channels > 0 ? audioCtx->ch_layout.nb_channels : 2;
    const AudioChoice out = ChooseAudioOutput(channels);
    const Config& cfg = Config::Get();
    AudioGraphArgs a;
    a.sampleRate = audioCtx->sample_rate;
    const char* name = av_get_sample_fmt_name(audioCtx->sample_fmt);
    a.sampleFormat = QString::fromLatin1(name ? name : "none");
    if (audioCtx->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
        a.channelMask = audioCtx->ch_layout.u.mask;
    } else {
        AVChannelLayout def;
        av_channel_layout_default(&def, channels);
        a.channelMask = def.u.mask;
    }
    a.timeBase = stream->time_base;
    a.tempo = rate.load();
    a.volume = (cfg.aamp + 1) * gain.load();
    a.deviceRate = out.format.sampleRate();
    a.deviceFormat = out.sampleFormat;
    a.deviceChannels = out.format.channelCount();
    audioGraph = BuildAudioGraph(a);
    rateChanged.store(false, std::memory_order_relaxed);
    gainChanged.store(false, std::memory_order_relaxed);
    player.Start(out.device, out.format);
}

void Decoder::SetupVideo(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw EX(610, 0);
    videoCtx.reset(avcodec_alloc_context3(codec));
    if (!videoCtx) throw EX(611, 0);
    int r = avcodec_parameters_to_context(videoCtx.get(), stream->codecpar);
    if (r < 0) throw EX(612, r);
    videoCtx->thread_type = FF_THREAD_FRAME;
    videoCtx->thread_count = 1;
    videoCtx->pkt_timebase = stream->time_base;
    r = avcodec_open2(videoCtx.get(), codec, nullptr);
    if (r < 0) throw EX(613, r);
    videoStream = stream;

    const Config& cfg = Config::Get();
    gpu = cfg.vgpu;
    const AVFrame* image = overlay.First();
    VideoGraphArgs a;
    a.width = videoCtx->width;
    a.height = videoCtx->height;
    a.pixelFormat = videoCtx->pix_fmt != AV_PIX_FMT_NONE ? videoCtx->pix_fmt : stream->codecpar->format;
    a.sar =
        stream->codecpar->sample_aspect_ratio.den ? stream->codecpar->sample_aspect_ratio : AVRational{0, 1};
    a.timeBase = stream->time_base;
    a.overlayWidth = image->width;
    a.overlayHeight = image->height;
    a.overlayFormat = image->format;
    a.overlaySar = image->sample_aspect_ratio.den ? image->sample_aspect_ratio : AVRational{1, 1};
    a.overlay = overlay.Shows();
    a.gpu = gpu;
    const int sw = surfaceWidth.load(std::memory_order_acquire);
    const int sh = surfaceHeight.load(std::memory_order_acquire);
    a.surfaceWidth = sw > 0 ? sw : a.width;
    a.surfaceHeight = sh > 0 ? sh : a.height;
    a.vquality = cfg.vquality;
    videoGraph = BuildVideoGraph(a);
    resizePending.store(false, std::memory_order_relaxed);
}

void Decoder::PrepareClip(int sampleRate) {
    if (sampleRate <= 0 || sampleRate == clipRate) return;
    clipBuffer = ResampleClip(clip, sampleRate);
    clipRate = sampleRate;
    clipConvert.reset();
}

void Decoder::ResetIO() {
    // FFmpeg's I/O context marks itself at end of file after a callback error such as
    // "try again" and reads nothing more until a successful seek: clear that state.
    AVIOContext* pb = io.get();
    avio_flush(pb);
    avio_seek(pb, avio_tell(pb), SEEK_SET);
    pb->eof_reached = 0;
    pb->error = 0;
}

void Decoder::DoSeek() {
    SeekTo(seekTarget.load(std::memory_order_relaxed), seekMode.load(std::memory_order_relaxed));
    seekPending.store(false, std::memory_order_release);
    RaiseStored();
}

void Decoder::SeekTo(int target, int mode) {
    audioFrom = videoFrom = AV_NOPTS_VALUE;
    if (!videoCtx) {
        const AVRational tb = audioStream->time_base;
        const int64_t ts = Clamp(int64_t(target) * tb.den / tb.num, 0, audioStream->duration);
        av_seek_frame(format.get(), audioStream->index, ts, AVSEEK_FLAG_ANY);
    } else {
        const AVRational tb = videoStream->time_base;
        const int64_t ts = Clamp(int64_t(target) * tb.den / tb.num, 0, videoStream->duration);
        // Other containers know the seek point before a time as FFmpeg's backward seek.
        const bool ours = format->iformat == MovaFormat();
        av_seek_frame(format.get(), videoStream->index, ts,
                      mode == kSeekExact && !ours ? AVSEEK_FLAG_BACKWARD : mode);
        // Decoding starts at the seek point before the target; what comes before the
        // target is decoded (pictures depend on it) but neither played nor shown.
        if (mode == kSeekExact) audioFrom = videoFrom = int64_t(target) * AV_TIME_BASE;
        avcodec_flush_buffers(videoCtx.get());
        player.Clear();
        player.SetFirstFrame();
    }
    avcodec_flush_buffers(audioCtx.get());
    avformat_flush(format.get());
    ResetIO();
    frameCounter = 0;
    seeked = true;
    lastSecond = -1; // the landing is reported even on the second it left
}

void Decoder::Rewind() {
    // To the start, paused: what is still queued belongs to the end.
    player.Clear();
    SeekTo(0, 0);
    soundSinceRewind = pictureSinceRewind = false;
    RaiseStored();
}

bool Decoder::StartReady() const {
    // The start's first sound was decoded (its second reported) and, with video, its
    // first picture queued: the paused output shows where Play will begin.
    return soundSinceRewind && (pictureSinceRewind || !videoCtx);
}

void Decoder::ReachedEnd() {
    // Nothing decodable in the whole item: rewinding would only read it again, at once.
    if (!anyDecoded) {
        RaiseStored();
        throw EX(604, lastDecodeError);
    }
    if (atEnd == AtEnd::No) {
        player.WaitDrain();
        emit Playing(-2);
        if (stop.load(std::memory_order_acquire)) return;
        if (player.Running()) player.SetPlaying(false);
    }
    // A seek asked for meanwhile goes first: the run carries on from there, paused.
    if (seekPending.load(std::memory_order_acquire)) {
        atEnd = AtEnd::No;
        return;
    }
    // After a first end the start is queued for the paused output; an end met again
    // before that (nothing at the start is decodable) rewinds once more and holds.
    const bool canRewind = available.load(std::memory_order_acquire) >= 0;
    if (canRewind) Rewind();
    atEnd = atEnd == AtEnd::No && canRewind ? AtEnd::Rewinding : AtEnd::Held;
}

void Decoder::WaitForPlay() {
    std::unique_lock<std::mutex> lock(taskLock);
    taskReady.wait(lock, [this] {
        return stop.load(std::memory_order_acquire) || seekPending.load(std::memory_order_acquire) ||
               player.Playing();
    });
}

void Decoder::Loop() {
    const Config& cfg = Config::Get();
    while (!stop.load(std::memory_order_acquire)) {
        if (atEnd != AtEnd::No) {
            if (seekPending.load(std::memory_order_acquire) || player.Playing()) {
                atEnd = AtEnd::No; // Play or Seek: the run goes on
            } else if (atEnd == AtEnd::Held || StartReady()) {
                atEnd = AtEnd::Held;
                WaitForPlay();
                continue;
            }
        }
        if (seekPending.load(std::memory_order_acquire)) DoSeek();
        if (resizePending.load(std::memory_order_acquire) && videoCtx && !gpu) {
            int r = SendCommand(videoGraph.graph.get(), "vscale", "w",
                                QString::number(surfaceWidth.load(std::memory_order_relaxed)));
            if (r < 0) throw EX(702, r);
            r = SendCommand(videoGraph.graph.get(), "vscale", "h",
                            QString::number(surfaceHeight.load(std::memory_order_relaxed)));
            if (r < 0) throw EX(703, r);
            resizePending.store(false, std::memory_order_relaxed);
        }
        const bool newRate = rateChanged.exchange(false, std::memory_order_acq_rel);
        const bool newGain = gainChanged.exchange(false, std::memory_order_acq_rel);
        if (newRate) {
            const int r = SendCommand(audioGraph.graph.get(), "atempo", "tempo", Number6(rate.load()));
            if (r < 0) throw EX(704, r);
        }
        if (newGain) {
            const int r = SendCommand(audioGraph.graph.get(), "avolume", "volume",
                                      Number6((cfg.aamp + 1) * gain.load()));
            if (r < 0) throw EX(705, r);
        }

        const int r = av_read_frame(format.get(), packet.get());
        if (r == AVERROR(EAGAIN)) {
            ResetIO();
            continue;
        }
        if (r == AVERROR_EOF) {
            ReachedEnd();
            continue;
        }
        if (r < 0) {
            if (stop.load(std::memory_order_acquire)) break;
            RaiseStored();
            throw EX(706, r);
        }
        if (audioStream && packet->stream_index == audioStream->index)
            DecodeAudio(packet.get());
        else if (videoStream && packet->stream_index == videoStream->index)
            DecodeVideo(packet.get());
        packet.Unref();
    }
}

void Decoder::DecodeAudio(AVPacket* pkt) {
    AVFrame* frame = audioFrame.get();
    ff::Frame clipFrame;
    if (const auto c = ParseClipPacket(pkt)) {
        // The clip is resampled at the first clip packet of a new rate (once per rate),
        // so that opening an item does not wait for it.
        PrepareClip(audioCtx->sample_rate);
        const int64_t start =
            ClipWindowStart(*c, audioCtx->sample_rate, static_cast<int64_t>(clipBuffer.size()));
        if (clipBuffer.size() < 1024) return;
        clipFrame = MakeClipFrame(clipBuffer.data() + start, audioCtx->sample_fmt, audioCtx->sample_rate,
                                  audioCtx->ch_layout, clipConvert);
        frame = clipFrame.get();
        if (frame->nb_samples == 0) return;
        frame->pts = pkt->pts;
    } else {
        int r = avcodec_send_packet(audioCtx.get(), pkt);
        if (r >= 0) r = avcodec_receive_frame(audioCtx.get(), frame);
        if (r < 0) {
            if (r != AVERROR(EAGAIN)) lastDecodeError = r;
            return;
        }
    }
    const AVRational tb = audioStream->time_base;
    if (audioFrom != AV_NOPTS_VALUE && pkt->pts != AV_NOPTS_VALUE) {
        if (av_rescale_q(pkt->pts, tb, AV_TIME_BASE_Q) < audioFrom) {
            anyDecoded = true;
            av_frame_unref(audioFrame.get());
            return;
        }
        audioFrom = AV_NOPTS_VALUE;
    }
    anyDecoded = soundSinceRewind = true;
    const int second = pkt->pts == AV_NOPTS_VALUE ? lastSecond : static_cast<int>(pkt->pts * tb.num / tb.den);
    if (second != lastSecond) {
        lastSecond = second;
        emit Playing(second, seeked);
        seeked = false;
    }
    const int added = av_buffersrc_add_frame_flags(audioGraph.ain, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(audioFrame.get());
    if (added < 0) return;
    for (;;) {
        ff::Frame out;
        if (av_buffersink_get_frame(audioGraph.aout, out.get()) < 0) break;
        player.Push(out.Release());
    }
}

void Decoder::DecodeVideo(AVPacket* pkt) {
    AVFrame* frame = videoFrame.get();
    int got = avcodec_send_packet(videoCtx.get(), pkt);
    if (got >= 0) got = avcodec_receive_frame(videoCtx.get(), frame);
    if (got < 0) {
        if (got != AVERROR(EAGAIN)) lastDecodeError = got;
        return;
    }
    anyDecoded = true;
    if (videoFrom != AV_NOPTS_VALUE) {
        const int64_t t =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (t != AV_NOPTS_VALUE && av_rescale_q(t, videoStream->time_base, AV_TIME_BASE_Q) < videoFrom) {
            av_frame_unref(frame);
            return;
        }
        videoFrom = AV_NOPTS_VALUE;
    }
    const double n = frameCounter;
    frameCounter += 1;
    framesDecoded++;
    // While the output is still filling (start, seek, resume) a short queue is not a
    // sign of running dry, and no picture is dropped for it.
    // The same holds after the reader let the queue run empty before a read.
    if (drainedForRead) {
        drainedForRead = false;
        player.Refill();
    }
    const int queued = player.Primed() ? player.Count() : Player::QueueLimit;
    if (!(n == 0 || player.FirstFrame()) && DropVideoFrame(n, rate.load(), false, queued)) {
        framesDropped++;
        av_frame_unref(frame);
        return;
    }
    const AVRational tb = videoStream->time_base;
    const int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    frame->pts = ts;
    if (videoGraph.vover) {
        const int64_t second = ts == AV_NOPTS_VALUE ? 0 : ts * tb.num / tb.den;
        const OverlaySet::Step step = overlay.For(second, frame->width, frame->height);
        if (step.changed) {
            int r = SendCommand(videoGraph.graph.get(), "vover", "x", QString::number(step.place.x()));
            if (r < 0) throw EX(710, r);
            r = SendCommand(videoGraph.graph.get(), "vover", "y", QString::number(step.place.y()));
            if (r < 0) throw EX(711, r);
        }
        step.image->pts = ts;
        if (av_buffersrc_add_frame_flags(videoGraph.voin, step.image, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            throw EX(712, 1);
    }
    const int added = av_buffersrc_add_frame_flags(videoGraph.vin, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(frame);
    if (added < 0) throw EX(713, 1);
    ff::Frame out;
    if (av_buffersink_get_frame(videoGraph.vout, out.get()) >= 0) {
        player.Push(out.Release());
        pictureSinceRewind = true;
    }
}
