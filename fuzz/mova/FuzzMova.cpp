/*
 * Reads a media file from raw bytes: the header is checked and cut off, the rest is opened from
 * memory, its packets are read up to a limit, and then seeks and availability sums are tried on
 * the same open stream. Header bytes double as test parameters, so one input picks both the stream
 * and what is done with it. A result outside its range traps.
 */
#include "fuzz/mova/FuzzMova.h"

#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"

#include <cstring>

namespace {
constexpr size_t kMaxInput = 16 << 20;
constexpr int kMaxPackets = 200000;

// Reads 8 bytes in the machine's own byte order, or gives 0 when the input ends before at + 8. The
// copy by memcpy allows for an offset that is not aligned.
int64_t Int64At(const uint8_t* data, size_t size, size_t at) {
    int64_t v = 0;
    if (at + 8 <= size) std::memcpy(&v, data + at, 8);
    return v;
}
} // namespace

int FuzzMediaFile(const uint8_t* data, size_t size) {
    // The static initialiser runs once per process, however often this is called.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    if (size > kMaxInput) return -1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    static const QByteArray id = QByteArray::fromHex("0123456789abcdef01234567");
    int length = 0;
    try {
        length = CheckHeader(bytes.left(kHeaderReadSize), id).length;
    } catch (const EX& e) {
        if (e.code != 15) return -1;
        length = HeaderLength(data[0]); // a digest the fuzzer cannot forge: read the stream anyway
    }
    const QByteArray media = bytes.mid(length);
    // Only our container: FFmpeg's own demuxers are not what this target explores.
    if (media.size() < 4 || std::memcmp(media.constData(), "mp4s", 4) != 0) return -1;
    // Opaque header byte 1 decides whether the stream tells its size.
    const bool knownSize = (data[1] & 1) == 0;
    // This QByteArray constructor copies the bytes, so the stream does not lean on the input
    // buffer.
    auto io = MediaStreamIO::FromBytes(QByteArray(media.constData(), media.size()), knownSize);
    if (!io) return -1;
    ff::FormatPtr ctx;
    if (OpenMediaStream(io->get(), ctx) < 0) return -1;

    AVStream* audio = ctx->streams[0];
    const int rate = audio->codecpar->sample_rate;
    int packets = 0;
    ff::Packet pkt;
    while (packets < kMaxPackets && av_read_frame(ctx.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == 0)
            if (const auto c = ParseClipPacket(pkt.get())) {
                const int64_t start = ClipWindowStart(*c, rate, int64_t(5) * rate);
                // The window is 5 * rate samples and a clip takes 1024. At rate 205 that is 1025,
                // so a start of 0 or 1 fits; at 204 it is 1020 and no start could pass the upper
                // bound.
                if (start < 0 || (rate >= 205 && start + 1024 > int64_t(5) * rate)) __builtin_trap();
            }
        ++packets;
        pkt.Unref();
    }

    // Seeks to times taken from the opaque header bytes, in each mode.
    const int stream = int(ctx->nb_streams) - 1;
    const int modes[] = {kSeekNearest, kSeekBack, kSeekForward};
    for (int i = 0; i < 6; ++i) {
        // The times come from offsets 2, 10, 18, 26, 34 and 42, and i % 3 gives each mode two of
        // them.
        const int64_t t = Int64At(data, size, 2 + 8 * size_t(i));
        if (av_seek_frame(ctx.get(), stream, t, modes[i % 3]) < 0) continue;
        const int64_t cursor = MovaCursor(ctx.get());
        if (cursor < 0) __builtin_trap();
        if (av_read_frame(ctx.get(), pkt.get()) >= 0) pkt.Unref();
    }

    int64_t cursor = 0;
    const int64_t duration = ctx->duration / AV_TIME_BASE;
    // The last count comes from the input, so it may be negative or far beyond the stream's size.
    for (int64_t bytesOnDisk : {int64_t(0), int64_t(media.size() / 3), int64_t(media.size() / 2),
                                int64_t(media.size()), Int64At(data, size, 60)}) {
        const int64_t s = SecondsAvailable(audio, bytesOnDisk, cursor, duration);
        if (s < 0 || s > duration) __builtin_trap();
    }
    return packets;
}
