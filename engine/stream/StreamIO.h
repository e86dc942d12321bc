#pragma once
// FFmpeg custom-I/O callbacks over the media file that the streaming source fills.
// The decoder makes one StreamIO per run, calls Begin once the header is checked,
// and hands Read and Seek with the StreamIO as opaque pointer to avio_alloc_context
// (buffer of Downloader::kLowWater bytes, read-only, no write callback).
// Both callbacks run on the decoder thread. They never throw: a failure stores the
// error in the reader and returns FFmpeg's exit code (AVERROR_EXIT).
#include <cstdint>

class Downloader;
class StreamReader;

class StreamIO final {
public:
    StreamIO(Downloader& source, StreamReader& reader) : source(source), reader(reader) {}
    StreamIO(const StreamIO&) = delete;
    StreamIO& operator=(const StreamIO&) = delete;

    // One media stream: header length and media size of the open file; position 0.
    void Begin(int headerLength, int64_t mediaSize);
    // The media-stream read position (stream position 0 = first byte after the header).
    int64_t Position() const { return pos; }

    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

private:
    int ReadSome(uint8_t* buffer, int size);
    int Fail(int code, int detail);

    Downloader& source;
    StreamReader& reader;
    int headerLength = 0;
    int64_t mediaSize = 0;
    int64_t pos = 0;
};
