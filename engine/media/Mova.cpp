// The "mova" demuxer and its opener. This is the one file that fills the fields
// of AVInputFormat that FFmpeg 5.1 marks as not public (read_probe, read_header,
// read_packet, read_seek, read_close, priv_data_size, flags_internal): keep
// every use of them here.
#include "engine/media/Mova.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

constexpr int64_t kMicro = 1000000;
constexpr uint32_t kMaxPacketSize = (1u << 30) - 1;
constexpr int64_t kMaxPackets = (int64_t(1) << 30) - 1; // a packet slot keeps 30 bits of entry number
constexpr int64_t kPositionLimit = int64_t(1) << 32;    // stream positions are 32-bit
constexpr int kIOBufferSize = 131072;
constexpr int kFormatInitCleanup = 1; // FF_FMT_INIT_CLEANUP: read_close also runs after a failed read_header

// The packet list: one 32-bit slot per packet in table order, the frame kind in
// the top two bits and the number of the packet's entry in its stream's index in
// the low 30. Position, time and size live in the index entry only.
struct Mova {
    std::vector<uint32_t> list;
    int64_t cursor = 0;
    int64_t A = 0, V = 0, S = 0, D = 0;
    int64_t audioCount = 0; // audio packets in the list
    bool video = false;
    int reserved = 0;
};

inline int SlotKind(uint32_t slot) {
    return int(slot >> 30);
}
inline uint32_t SlotEntry(uint32_t slot) {
    return slot & 0x3FFFFFFFu;
}

// The context's private data as FFmpeg allocates it: zeroed memory that is freed
// without a destructor, so it only points at the packet list.
struct MovaPriv {
    Mova* m;
};

Mova* Get(const AVFormatContext* s) {
    return static_cast<const MovaPriv*>(s->priv_data)->m;
}

int Close(AVFormatContext* s) {
    auto* priv = static_cast<MovaPriv*>(s->priv_data);
    if (priv) {
        delete priv->m;
        priv->m = nullptr;
    }
    return 0;
}

int Probe(const AVProbeData* p) {
    return p->buf_size >= 4 && std::memcmp(p->buf, "mp4s", 4) == 0 ? AVPROBE_SCORE_MAX : 0;
}

// The error to return when a read came up short: the error the I/O callback
// reported (it is taken, so that the next read starts clean), else the end of
// the stream.
int ShortRead(AVIOContext* pb) {
    const int e = pb->error;
    if (e < 0) {
        pb->error = 0;
        return e;
    }
    return AVERROR_EOF;
}

// A container header or table that ends early: the callback's error, or "exit".
int EndedEarly(AVIOContext* pb) {
    const int e = pb->error;
    return e < 0 ? e : AVERROR_EXIT;
}

int ReadExtradata(AVIOContext* pb, AVCodecParameters* par, int length) {
    if (length == 0) return 0;
    par->extradata = static_cast<uint8_t*>(av_mallocz(size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) return AVERROR(ENOMEM);
    par->extradata_size = length;
    if (avio_read(pb, par->extradata, length) != length) return EndedEarly(pb);
    return 0;
}

void SetTiming(AVStream* st, int64_t count, int64_t S) {
    st->time_base = AVRational{1, int(kMicro)};
    st->pts_wrap_bits = 64; // times never wrap
    st->start_time = 0;
    st->duration = S * kMicro;
    AVRational rate{0, 1};
    av_reduce(&rate.num, &rate.den, count, S, INT32_MAX);
    st->r_frame_rate = st->avg_frame_rate = rate;
}

int ReadHeaderBody(AVFormatContext* s, Mova& m) {
    AVIOContext* pb = s->pb;
    const int64_t streamSize = avio_size(pb); // negative when the source cannot tell
    if (avio_seek(pb, 0, SEEK_SET) < 0) return EndedEarly(pb);
    avio_skip(pb, 4); // magic, checked by the probe
    m.reserved = avio_r8(pb);
    m.video = avio_r8(pb) != 0;
    m.S = avio_rb32(pb);
    m.A = avio_rb32(pb);

    AVStream* ast = avformat_new_stream(s, nullptr);
    if (!ast) return AVERROR(ENOMEM);
    AVCodecParameters* ap = ast->codecpar;
    ap->codec_type = AVMEDIA_TYPE_AUDIO;
    ap->codec_id = AV_CODEC_ID_AAC;
    ap->codec_tag = MKTAG('m', 'p', '4', 'a');
    ap->format = avio_rb16(pb);
    if (int r = ReadExtradata(pb, ap, avio_rb16(pb)); r < 0) return r;
    av_channel_layout_default(&ap->ch_layout, avio_rb16(pb));
    ap->sample_rate = avio_rb16(pb);

    AVStream* vst = nullptr;
    if (m.video) {
        vst = avformat_new_stream(s, nullptr);
        if (!vst) return AVERROR(ENOMEM);
        AVCodecParameters* vp = vst->codecpar;
        vp->codec_type = AVMEDIA_TYPE_VIDEO;
        vp->codec_id = AV_CODEC_ID_H264;
        vp->codec_tag = MKTAG('a', 'v', 'c', '1');
        m.V = avio_rb32(pb);
        vp->format = avio_rb16(pb);
        if (int r = ReadExtradata(pb, vp, avio_rb16(pb)); r < 0) return r;
        vp->width = avio_rb16(pb);
        vp->height = avio_rb16(pb);
    }
    if (pb->eof_reached) return EndedEarly(pb);

    // Counts that the timing rules divide by, or that the stream cannot hold,
    // make a damaged file: fail before anything is allocated for them.
    if (m.A == 0 || m.S == 0) return AVERROR_INVALIDDATA;
    m.D = m.S * kMicro / m.A;
    if (m.D == 0) return AVERROR_INVALIDDATA;
    const int64_t entries = m.A + m.V;
    if (entries > kMaxPackets) return AVERROR_INVALIDDATA;
    const int64_t tableAt = avio_tell(pb);
    // Each table entry takes at least two bytes.
    if (streamSize >= 0 && entries * 2 > streamSize - tableAt) return AVERROR_INVALIDDATA;

    SetTiming(ast, m.A, m.S);
    if (vst) SetTiming(vst, m.V, m.S);
    s->start_time = 0;
    s->duration = m.S * kMicro;

    // Walk the table. Sizes are kept until the first packet position is known.
    const size_t guess = size_t(std::min<int64_t>(entries, 1 << 20));
    m.list.reserve(guess);
    std::vector<uint32_t> sizes;
    sizes.reserve(guess);
    int64_t filled[2] = {0, 0};
    const int64_t limit[2] = {m.A, m.V};
    for (int64_t i = 0; i < entries; ++i) {
        const int d = avio_r8(pb);
        const int nibble = d >> 4;
        const int width = nibble >= 1 && nibble <= 3 ? nibble : 4;
        uint32_t size = 0;
        for (int k = 0; k < width; ++k)
            size = (size << 8) | uint32_t(avio_r8(pb));
        if (pb->eof_reached) return EndedEarly(pb);
        const int kind = d & 15;
        if (kind > kKindKeyFrame) return AVERROR_INVALIDDATA;
        const int which = kind == kKindAudio ? 0 : 1;
        if (filled[which] >= limit[which]) continue;
        // A packet holds at least its flags byte; longer ones do not fit an index entry.
        if (size == 0 || size > kMaxPacketSize) return AVERROR_INVALIDDATA;
        m.list.push_back(uint32_t(kind) << 30 | uint32_t(filled[which]));
        sizes.push_back(size);
        ++filled[which];
    }
    m.audioCount = filled[0];
    if (m.audioCount == 0) return AVERROR_INVALIDDATA;

    // Positions: back to back from the end of the table.
    const int64_t first = avio_tell(pb);
    int64_t end = first;
    for (uint32_t size : sizes)
        end += size;
    if (end > kPositionLimit || (streamSize >= 0 && end > streamSize)) return AVERROR_INVALIDDATA;

    // One index entry per packet. Audio times rise strictly, so entries append.
    // Video packets between two audio packets share a time, and FFmpeg would fold
    // entries of equal time into one: add them with their ordinal as a stand-in
    // time, then write the real times into the entries.
    int64_t pos = first;
    int64_t audioBefore = 0;
    std::vector<int64_t> videoTimes;
    if (vst) videoTimes.reserve(size_t(filled[1]));
    for (size_t i = 0; i < m.list.size(); ++i) {
        const uint32_t slot = m.list[i];
        const int kind = SlotKind(slot);
        int r;
        if (kind == kKindAudio) {
            r = av_add_index_entry(ast, pos, audioBefore * m.D, int(sizes[i]), int(i), 0);
            ++audioBefore;
        } else {
            r = av_add_index_entry(vst, pos, int64_t(SlotEntry(slot)), int(sizes[i]), 0, kind);
            videoTimes.push_back(audioBefore * m.D);
        }
        if (r < 0) return r;
        pos += sizes[i];
    }
    for (size_t j = 0; j < videoTimes.size(); ++j) {
        auto* e = const_cast<AVIndexEntry*>(avformat_index_get_entry(vst, int(j)));
        if (!e) return AVERROR_BUG;
        e->timestamp = videoTimes[j];
    }
    return 0;
}

int ReadHeader(AVFormatContext* s) {
    auto* priv = static_cast<MovaPriv*>(s->priv_data);
    int r;
    try {
        priv->m = new Mova;
        r = ReadHeaderBody(s, *priv->m);
    } catch (const std::bad_alloc&) {
        r = AVERROR(ENOMEM);
    }
    if (r < 0) Close(s);
    return r;
}

int ReadPacket(AVFormatContext* s, AVPacket* pkt) {
    Mova* m = Get(s);
    if (!m || m->cursor >= int64_t(m->list.size())) return AVERROR_EOF;
    const uint32_t slot = m->list[size_t(m->cursor)];
    const int kind = SlotKind(slot);
    const int index = kind == kKindAudio ? 0 : 1;
    const AVIndexEntry* e = avformat_index_get_entry(s->streams[index], int(SlotEntry(slot)));
    if (!e) return AVERROR_BUG;
    const int64_t pos = e->pos, time = e->timestamp;
    const int size = e->size & 0x3FFFFFFF; // a signed 30-bit field: read its bits

    AVIOContext* pb = s->pb;
    // After a failed read the I/O layer stays at its end until it is positioned again.
    if (avio_tell(pb) != pos || pb->eof_reached) {
        const int64_t at = avio_seek(pb, pos, SEEK_SET);
        if (at < 0) return int(at);
        if (at != pos) return AVERROR(EAGAIN);
    }
    // The stored packet is read whole, flags byte included, so that a packet longer
    // than the I/O buffer goes straight into the packet's own buffer.
    const int got = av_get_packet(pb, pkt, size);
    if (got < size) {
        av_packet_unref(pkt);
        if (got < 0 && got != AVERROR_EOF && pb->error == 0 && !pb->eof_reached) return got; // out of memory
        return ShortRead(pb);
    }
    const int flags = pkt->data[0];
    pkt->data += 1; // the padding after the payload stays in place
    pkt->size -= 1;
    ++m->cursor;
    pkt->stream_index = index;
    pkt->flags = (kind != kKindFrame ? AV_PKT_FLAG_KEY : 0) | flags;
    pkt->pts = pkt->dts = time;
    pkt->pos = pos;
    return 0;
}

int ReadSeek(AVFormatContext* s, int /*stream index: not used*/, int64_t timestamp, int flags) {
    Mova* m = Get(s);
    if (!m) return AVERROR_BUG;
    const AVStream* ast = s->streams[0];
    SeekView v;
    v.count = int64_t(m->list.size());
    v.kind = [m](int64_t i) { return SlotKind(m->list[size_t(i)]); };
    v.audioCount = m->audioCount;
    v.audioAt = [ast](int64_t k) -> int64_t {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(ast), int(k));
        return e ? e->min_distance : 0;
    };
    v.video = m->video;
    v.A = m->A;
    v.S = m->S;
    v.D = m->D;
    m->cursor = ChooseSeekPacket(v, timestamp, flags, m->cursor);
    return 0;
}

AVInputFormat MakeFormat() {
    AVInputFormat f{};
    f.name = "mova";
    f.long_name = "Quorvel mp4s packet container";
    f.flags = AVFMT_NO_BYTE_SEEK | AVFMT_SEEK_TO_PTS;
    f.extensions = "mova";
    f.priv_data_size = sizeof(MovaPriv);
    f.flags_internal = kFormatInitCleanup;
    f.read_probe = Probe;
    f.read_header = ReadHeader;
    f.read_packet = ReadPacket;
    f.read_seek = ReadSeek;
    f.read_close = Close;
    return f;
}

const AVInputFormat kMova = MakeFormat();

} // namespace

const AVInputFormat* MovaFormat() {
    return &kMova;
}

int OpenMediaStream(AVIOContext* pb, ff::FormatPtr& ctx) {
    ctx.reset();
    // The candidates, ours first so that it wins a tie.
    const AVInputFormat* candidates[] = {MovaFormat(), av_find_input_format("mov"),
                                         av_find_input_format("aac"), av_find_input_format("h264")};
    std::vector<uint8_t> buf;
    const AVInputFormat* best = nullptr;
    int bestScore = 0;
    // Probe with a growing prefix until one demuxer is sure, as FFmpeg's own probe does.
    for (int want = 2048;; want *= 2) {
        buf.assign(size_t(want) + AVPROBE_PADDING_SIZE, 0);
        if (avio_seek(pb, 0, SEEK_SET) < 0) return pb->error < 0 ? pb->error : AVERROR(EIO);
        const int got = avio_read(pb, buf.data(), want);
        if (got < 0 && got != AVERROR_EOF) return got;
        const int n = std::max(got, 0);
        std::fill(buf.begin() + n, buf.end(), 0);
        AVProbeData pd{"", buf.data(), n, nullptr};
        best = nullptr;
        bestScore = 0;
        for (const AVInputFormat* f : candidates) {
            if (!f || !f->read_probe) continue;
            const int score = f->read_probe(&pd);
            if (score > bestScore) best = f, bestScore = score;
        }
        if (bestScore >= AVPROBE_SCORE_RETRY || n < want || want >= (1 << 20)) break;
    }
    if (avio_seek(pb, 0, SEEK_SET) < 0) return pb->error < 0 ? pb->error : AVERROR(EIO);
    pb->error = 0;
    if (!best) return AVERROR_INVALIDDATA;

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return AVERROR(ENOMEM);
    raw->pb = pb;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int r = avformat_open_input(&raw, "", best, nullptr); // frees raw on failure
    if (r < 0) return r;
    ctx.reset(raw);
    return 0;
}

int64_t MovaCursor(const AVFormatContext* ctx) {
    if (!ctx || ctx->iformat != MovaFormat() || !ctx->priv_data) return -1;
    const Mova* m = Get(ctx);
    return m ? m->cursor : -1;
}

int64_t SecondsAvailable(const AVStream* audio, int64_t bytes, int64_t& cursor, int64_t duration) {
    const int64_t n = avformat_index_get_entries_count(const_cast<AVStream*>(audio));
    const auto seconds = [audio](int64_t i) -> int64_t {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(audio), int(i));
        if (!e || e->timestamp <= 0) return 0;
        return av_rescale_rnd(e->timestamp, audio->time_base.num, audio->time_base.den, AV_ROUND_DOWN);
    };
    for (int64_t i = std::clamp<int64_t>(cursor, 0, n); i < n; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(audio), int(i));
        if (e && e->pos >= bytes) {
            cursor = std::max<int64_t>(i - 1, 0);
            return seconds(cursor);
        }
    }
    return duration;
}

std::optional<ClipPacket> ParseClipPacket(const uint8_t* data, int size, int flags) {
    const auto at = [data, size](int i) { return i < size ? int(data[i]) : 0; };
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0)
        return ClipPacket{at(4), at(5)};
    if (flags & 0x20) return ClipPacket{at(0), at(1)};
    return std::nullopt;
}

int64_t ClipWindowStart(const ClipPacket& c, int sampleRate, int64_t clipSamples) {
    const int64_t start = int64_t(c.half) * (sampleRate / 2) + int64_t(c.block) * 1024;
    const int64_t last = std::max<int64_t>(clipSamples - 1024, 0);
    return std::clamp<int64_t>(start, 0, last);
}

int64_t ChooseSeekPacket(const SeekView& v, int64_t T, int mode, int64_t c) {
    if (v.count <= 0 || v.D <= 0) return 0;
    const int64_t k = std::max<int64_t>(T, 0) / v.D;
    if (!v.video) return std::min(k, v.count);
    if (v.audioCount <= 0 || v.S <= 0) return 0;
    const int64_t g =
        std::clamp<int64_t>(v.audioAt(std::min({k, v.A - 1, v.audioCount - 1})), 0, v.count - 1);
    int64_t b = -1;
    for (int64_t i = g; i >= 0; --i)
        if (v.kind(i) == kKindSeekPoint) {
            b = i;
            break;
        }
    int64_t f = v.count;
    for (int64_t i = g; i < v.count; ++i)
        if (v.kind(i) == kKindSeekPoint) {
            f = i;
            break;
        }
    const int64_t P = (v.A / v.S) * 5;
    int64_t choice;
    if (mode == kSeekBack)
        choice = c < P || f < c - P ? f : b;
    else if (mode == kSeekForward)
        choice = b >= 0 && b > c + P ? b : f;
    else if (mode == kSeekAtOrBefore)
        choice = b;
    else
        choice = g - b < f - g ? b : f;
    if (choice == -1)
        choice = f;
    else if (v.count >= 100 && choice > v.count - 100 && b >= 0)
        choice = b;
    return choice;
}

// ---- custom I/O for tools, tests, benchmarks and fuzzing ----

struct MediaStreamIO::Source {
    QFile file;
    QByteArray bytes;
    bool inMemory = false;
    bool knownSize = true;
    int64_t offset = 0; // where the media stream starts in the file
    int64_t size = 0;   // bytes of the media stream
    int64_t pos = 0;

    static int Read(void* opaque, uint8_t* buf, int n) {
        auto* s = static_cast<Source*>(opaque);
        const int64_t left = s->size - s->pos;
        if (left <= 0) return AVERROR_EOF;
        const int want = int(std::min<int64_t>(n, left));
        int64_t got;
        if (s->inMemory) {
            std::memcpy(buf, s->bytes.constData() + s->pos, size_t(want));
            got = want;
        } else {
            if (!s->file.seek(s->offset + s->pos)) return AVERROR(EIO);
            got = s->file.read(reinterpret_cast<char*>(buf), want);
            if (got < 0) return AVERROR(EIO);
            if (got == 0) return AVERROR_EOF;
        }
        s->pos += got;
        return int(got);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<Source*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return s->knownSize ? s->size : AVERROR(ENOSYS);
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += s->pos;
            break;
        case SEEK_END:
            if (!s->knownSize) return AVERROR(ENOSYS);
            offset += s->size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        s->pos = offset;
        return offset;
    }
};

MediaStreamIO::~MediaStreamIO() = default;

namespace {
ff::IOPtr MakeIO(void* opaque, int (*read)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int)) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    if (!buffer) return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, kIOBufferSize, 0, opaque, read, nullptr, seek);
    if (!io) av_free(buffer);
    return ff::IOPtr(io);
}
} // namespace

std::unique_ptr<MediaStreamIO> MediaStreamIO::OpenFile(const QString& path, int64_t offset) {
    std::unique_ptr<MediaStreamIO> io(new MediaStreamIO);
    io->src = std::make_unique<Source>();
    io->src->file.setFileName(path);
    if (!io->src->file.open(QIODevice::ReadOnly)) return nullptr;
    io->src->offset = offset;
    io->src->size = std::max<int64_t>(io->src->file.size() - offset, 0);
    io->io = MakeIO(io->src.get(), &Source::Read, &Source::Seek);
    if (!io->io) return nullptr;
    return io;
}

std::unique_ptr<MediaStreamIO> MediaStreamIO::FromBytes(QByteArray bytes, bool knownSize) {
    std::unique_ptr<MediaStreamIO> io(new MediaStreamIO);
    io->src = std::make_unique<Source>();
    io->src->bytes = std::move(bytes);
    io->src->inMemory = true;
    io->src->knownSize = knownSize;
    io->src->size = io->src->bytes.size();
    io->io = MakeIO(io->src.get(), &Source::Read, &Source::Seek);
    if (!io->io) return nullptr;
    return io;
}
