#pragma once
// The media stream reader: the "mova" demuxer for our "mp4s" packet container,
// the opener that picks it (or one of FFmpeg's MP4/QuickTime, raw AAC and raw
// H.264 demuxers for streams in those forms), and the rules built on its index:
// seconds available from the bytes on disk, clip packets, the seek choice.
#include "engine/media/Ffmpeg.h"
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

// Our input format ("mova"). FFmpeg 5.1 keeps no registry we can add to, so
// OpenMediaStream hands it to avformat_open_input itself.
const AVInputFormat* MovaFormat();

// Opens the media stream read through pb (custom I/O; the caller keeps it alive
// until the context is closed, then frees it). The first bytes are probed: "mp4s"
// opens with MovaFormat(); MP4/QuickTime, raw AAC and raw H.264 open with
// FFmpeg's demuxers; anything else fails. Returns 0 and fills ctx, or an FFmpeg
// error code (AVERROR_INVALIDDATA when no demuxer accepts the stream, AVERROR_EXIT
// for a table that ends early). Stream information is not searched here.
int OpenMediaStream(AVIOContext* pb, ff::FormatPtr& ctx);

// The packet cursor of a context opened with MovaFormat() (the number of the
// next packet read_packet delivers), or -1 for any other context.
int64_t MovaCursor(const AVFormatContext* ctx);

// Seconds available when `bytes` of the media stream are on disk (file size
// minus header length). Walks the audio stream's index from `cursor` (kept by
// the caller, 0 for a new item) to the first entry at or beyond `bytes`, keeps
// the entry before it as the new cursor and answers that entry's time in whole
// seconds; answers `duration` (seconds) when no entry reaches that far.
int64_t SecondsAvailable(const AVStream* audio, int64_t bytes, int64_t& cursor, int64_t duration);

// A clip packet: an audio packet that stands for 1024 samples of the built-in clip.
struct ClipPacket {
    int half = 0;  // h: half-second index
    int block = 0; // b: block of 1024 samples
};
// Recognises both forms: payload starting with four zero bytes (h, b in payload
// bytes 4 and 5) or bit 0x20 in the packet flags (h, b in payload bytes 0 and 1).
// Bytes missing from a short payload count as 0.
std::optional<ClipPacket> ParseClipPacket(const uint8_t* data, int size, int flags);
inline std::optional<ClipPacket> ParseClipPacket(const AVPacket* pkt) {
    return ParseClipPacket(pkt->data, pkt->size, pkt->flags);
}
// First sample of the clip window, h × (rate / 2) + b × 1024, bounded so that the
// 1024-sample window lies inside a clip of clipSamples samples (0 if it is shorter).
int64_t ClipWindowStart(const ClipPacket& c, int sampleRate, int64_t clipSamples);

// The seek rule of the container, free of FFmpeg so that it can be tested alone.
constexpr int kSeekNearest = 0;
constexpr int kSeekBack = 1;
constexpr int kSeekForward = 16;
// The seek point at or before the target (f only when there is none): where a seek
// that lands exactly starts decoding, dropping what comes before the target. Not
// among FFmpeg's seek flags that change the call itself (unlike byte seeking).
constexpr int kSeekAtOrBefore = 8;
// Frame kinds of table entries (0 is an audio packet).
constexpr int kKindAudio = 0;
constexpr int kKindFrame = 1;
constexpr int kKindSeekPoint = 2;
constexpr int kKindKeyFrame = 3;

struct SeekView {
    int64_t count = 0;                       // packets in the packet list
    std::function<int(int64_t)> kind;        // frame kind of packet i
    int64_t audioCount = 0;                  // audio packets in the list
    std::function<int64_t(int64_t)> audioAt; // table number of audio packet k
    bool video = false;                      // a video stream is present
    int64_t A = 0, S = 0, D = 0;             // counts and packet duration from the container header
};
// The packet number a seek to time T (microseconds) with mode m moves the
// cursor c to. The answer is in [0, count]; count means the end of the stream.
int64_t ChooseSeekPacket(const SeekView& v, int64_t T, int mode, int64_t c);

// Custom I/O over a media file from a given offset (the header length), or over
// bytes in memory: for tools, tests, benchmarks and fuzzing. The decoder uses
// the streaming source's callbacks instead.
class MediaStreamIO final {
public:
    // Reads `path` from `offset`; returns nullptr when the file cannot be opened.
    static std::unique_ptr<MediaStreamIO> OpenFile(const QString& path, int64_t offset);
    // Reads a copy of `bytes`; without knownSize the stream does not tell its size.
    static std::unique_ptr<MediaStreamIO> FromBytes(QByteArray bytes, bool knownSize = true);
    ~MediaStreamIO();
    AVIOContext* get() const { return io.get(); }

private:
    MediaStreamIO() = default;
    struct Source;
    std::unique_ptr<Source> src;
    ff::IOPtr io;
};
