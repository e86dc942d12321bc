/*
 * Serves FFmpeg's reads and seeks from a file that may still be downloading. Seek only moves the
 * position; the next Read does the waiting, polling the source until enough bytes are on disk.
 * Begin must run before either callback, since both rely on the sizes it stores. Positions exclude
 * the header, which is added back only when the file is read.
 */
#include "engine/stream/StreamIO.h"

#include "app/Config.h"
#include "engine/stream/Downloader.h"
#include "engine/stream/StreamReader.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <QThread>

#include <algorithm>
#include <cerrno>

namespace {
constexpr int64_t kMiB = 1048576;
constexpr int kPollMs = 50;
} // namespace

void StreamIO::Begin(int headerLength, int64_t mediaSize) {
    this->headerLength = headerLength;
    this->mediaSize = mediaSize;
    pos = 0;
}

int StreamIO::Read(void* opaque, uint8_t* buffer, int size) {
    return static_cast<StreamIO*>(opaque)->ReadSome(buffer, size);
}

int64_t StreamIO::Seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<StreamIO*>(opaque);
    if (io->reader.StopRequested()) return io->Fail(0, 0);
    if (whence & AVSEEK_SIZE) return io->mediaSize;
    if (offset < 0) return AVERROR(EINVAL);
    // The offset is taken as absolute, whatever whence holds. A target beyond the bytes on disk is
    // accepted here.
    io->pos = offset;
    return 0;
}

int StreamIO::Fail(int code, int detail) {
    reader.StoreError(EX(code, detail));
    return AVERROR_EXIT;
}

int StreamIO::ReadSome(uint8_t* buffer, int size) {
    if (reader.StopRequested()) return Fail(0, 0);
    if (source.OnDisk() - pos < Downloader::kLowWater) {
        // Let the output play what it holds before the reader blocks on the network.
        while (!reader.OutputDrained()) {
            if (reader.StopRequested()) return Fail(0, 0);
            QThread::msleep(kPollMs);
        }
        const int64_t start = source.OnDisk();
        const int64_t remaining = headerLength + mediaSize - start;
        const int64_t shortfall = std::max<int64_t>(pos - start, 0);
        // After a seek past the downloaded part, the gap is added to the read-ahead: with pcache
        // 4, 7 MiB on disk and pos at 10 MiB, want is 4 + 3 = 7 MiB.
        const int64_t want = std::clamp(Config::Get().pcache, 1, 100) * kMiB + shortfall;
        const int64_t target = std::min(remaining, want);
        for (;;) {
            if (reader.StopRequested()) return Fail(0, 0);
            if (reader.SeekPending()) break;
            const int64_t got = source.OnDisk() - start;
            // Tested before the error, so data that already suffices is still played. It also
            // keeps a target of 0, a complete file, from reaching the division below.
            if (got >= target) break;
            if (const int error = source.Error(); error != 0) return Fail(error, source.Detail());
            reader.ReportLoading(static_cast<double>(got) / static_cast<double>(target), source.Message());
            QThread::msleep(kPollMs);
        }
        reader.ReportLoading(1, {});
        if (reader.SeekPending()) return AVERROR(EAGAIN);
    }
    // The stream ends at the item's size even when the file is longer (a copy written
    // by an older build from a host that sent more).
    const int64_t left = mediaSize - pos;
    if (left <= 0) return AVERROR_EOF;
    int fileError = 0;
    const int64_t got = source.ReadAt(headerLength + pos, reinterpret_cast<char*>(buffer),
                                      std::min<int64_t>(size, left), &fileError);
    if (got < 0) return Fail(12, fileError);
    pos += got;
    return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}
