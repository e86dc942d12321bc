// Demuxing speed of the "mova" container against FFmpeg's MP4 demuxer on the same
// packets. Both read through the same custom I/O (MediaStreamIO) and hand every
// packet to nothing; FFmpeg's MP4 demuxer on its own file protocol is shown too.
//   bench_demux FILE.mova FILE.mp4 [ROUNDS]
#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// Drain adds to the counters without clearing them, so each pass needs a fresh Result. The two
// times stay 0 when the file cannot be opened.
struct Result {
    double seconds = 0; // wall time
    double cpu = 0;     // processor time of this process: less disturbed by other work on the machine
    int64_t packets = 0, bytes = 0;
    int64_t indexEntries = 0;
};

using Clock = std::chrono::steady_clock;

// The clock counts all threads of the process from its start, so only the difference of two calls
// is useful. 2 s and 500000000 ns give 2.5.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reads packets of all streams until av_read_frame fails. Only the end of the file counts as
// success; a read error makes the whole pass fail, so a half-read file never enters the medians.
bool Drain(AVFormatContext* ctx, Result& r) {
    ff::Packet pkt;
    int e;
    while ((e = av_read_frame(ctx, pkt.get())) >= 0) {
        ++r.packets;
        r.bytes += pkt->size;
        // av_read_frame fills the packet without freeing what it held, so the payload has to be
        // released before the next read.
        pkt.Unref();
    }
    // Counted after the loop, because a demuxer may still add index entries while it reads.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        r.indexEntries += avformat_index_get_entries_count(ctx->streams[i]);
    return e == AVERROR_EOF;
}

// Through custom I/O from `offset`, the demuxer chosen by OpenMediaStream.
bool ViaCustomIO(const QString& path, int64_t offset, Result& r) {
    // Started before the file is opened, so that reading the header and building the index are
    // part of the figure.
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    auto io = MediaStreamIO::OpenFile(path, offset);
    if (!io) return false;
    ff::FormatPtr ctx;
    if (OpenMediaStream(io->get(), ctx) < 0) return false;
    const bool ok = Drain(ctx.get(), r);
    // Closed before the clocks are read, so that freeing the index counts too. The context reads
    // through io and must go first; on the early returns the order of declaration sees to that.
    ctx.reset();
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = CpuSeconds() - c0;
    return ok;
}

// FFmpeg's own way: its file protocol and probing.
bool ViaFfmpeg(const QString& path, Result& r) {
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to release here. On success
    // ctx owns it from the next line on.
    if (avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return false;
    ff::FormatPtr ctx(raw);
    const bool ok = Drain(ctx.get(), r);
    ctx.reset();
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = CpuSeconds() - c0;
    return ok;
}

// Sorts its own copy, so the caller's rounds keep their order. An even count gives the upper of
// the two middle values: of 4 it takes the third smallest. The list must not be empty, which main
// ensures with at least one round.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A high-water mark, which never falls during the life of the process. Linux gives it in KiB.
long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_demux FILE.mova FILE.mp4 [ROUNDS]\n");
        return 2;
    }
    const QString mova = QString::fromLocal8Bit(argv[1]);
    const QString mp4 = QString::fromLocal8Bit(argv[2]);
    // atoi turns text that is no number into 0, which becomes one round.
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    QFile f(mova);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    // The cast keeps a first byte of 128 or more from turning into a negative version.
    const int version = static_cast<uint8_t>(f.read(1).at(0));
    // The length is also the offset at which ViaCustomIO starts reading, past the header. A
    // negative one ends the program before anything is timed.
    const int length = HeaderLength(version);
    f.close();
    if (length < 0) return 1;

    std::vector<double> tMova, tMp4, tFfmpeg, cMova, cMp4, cFfmpeg;
    Result rMova, rMp4, rFfmpeg;
    long rssAfterMova = 0;
    // One warm-up round each, then the rounds side by side.
    for (int i = -1; i < rounds; ++i) {
        Result a, b, c;
        if (!ViaCustomIO(mova, length, a) || !ViaCustomIO(mp4, 0, b) || !ViaFfmpeg(mp4, c)) {
            std::fprintf(stderr, "bench_demux: a file could not be read to its end\n");
            return 1;
        }
        if (i < 0) {
            // By now all three passes of the warm-up have run, so this peak covers them together.
            rssAfterMova = PeakRssKiB();
            continue;
        }
        tMova.push_back(a.seconds);
        tMp4.push_back(b.seconds);
        tFfmpeg.push_back(c.seconds);
        cMova.push_back(a.cpu);
        cMp4.push_back(b.cpu);
        cFfmpeg.push_back(c.cpu);
        rMova = a, rMp4 = b, rFfmpeg = c;
    }
    const double mMova = Median(tMova), mMp4 = Median(tMp4), mFfmpeg = Median(tFfmpeg);
    const double pMova = Median(cMova), pMp4 = Median(cMp4), pFfmpeg = Median(cFfmpeg);
    std::printf("packets        mova %lld   mp4 %lld\n", static_cast<long long>(rMova.packets),
                static_cast<long long>(rMp4.packets));
    std::printf("payload bytes  mova %lld   mp4 %lld\n", static_cast<long long>(rMova.bytes),
                static_cast<long long>(rMp4.bytes));
    std::printf("open + demux to null, median of %d rounds:   wall time        processor time\n", rounds);
    std::printf("  mova (custom I/O)                         %8.1f ms        %8.1f ms\n", mMova * 1e3,
                pMova * 1e3);
    std::printf("  MP4 demuxer (custom I/O)                  %8.1f ms        %8.1f ms\n", mMp4 * 1e3,
                pMp4 * 1e3);
    std::printf("  MP4 demuxer (file protocol)               %8.1f ms        %8.1f ms\n", mFfmpeg * 1e3,
                pFfmpeg * 1e3);
    std::printf(
        "ratio mova / MP4, same custom I/O:    wall %.3f   processor %.3f  (below 1: mova is faster)\n",
        mMova / mMp4, pMova / pMp4);
    std::printf("ratio mova / MP4 on its file protocol: wall %.3f   processor %.3f\n", mMova / mFfmpeg,
                pMova / pFfmpeg);
    std::printf("index: %lld entries, %zu + 4 bytes per packet (FFmpeg's entry + the packet list slot)\n",
                static_cast<long long>(rMova.indexEntries), sizeof(AVIndexEntry));
    std::printf("peak RSS after the warm-up round: %ld KiB\n", rssAfterMova);
    // The times compare only if both files held the same packets, so a difference in packet count
    // or payload makes the program fail even though the figures were printed.
    return rMova.packets == rMp4.packets && rMova.bytes == rMp4.bytes ? 0 : 1;
}
