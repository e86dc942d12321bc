#pragma once
// Turning one video or audio file into a course media file (header and container),
// for folder import. Streams that are H.264 and AAC already are copied packet for
// packet; other codecs are decoded and encoded again (H.264 through libx264, AAC
// through FFmpeg's own encoder); a video without sound gets a silent sound track,
// because the player's clock is the sound. Runs on the caller's thread (the import
// worker); no Qt widgets, no database.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct MediaMark {
    QString name;
    int seconds = 0;
};

struct MediaImportResult {
    QString error;          // why nothing was written (in English, one line); empty on success
    bool cancelled = false; // the cancel flag stopped it; nothing was written
    bool video = false;     // the file has a picture stream (a video item); otherwise audio
    bool copied = false;    // every stream was copied, nothing encoded
    qint64 durationMs = 0;
    qint64 mediaSize = 0; // bytes after the header: the item's "size"
    std::vector<MediaMark> marks;
};

namespace MediaImport {

// Encoder settings for streams that are encoded (the benchmark hands the same ones
// to ffmpeg).
inline constexpr const char* kX264Preset = "veryfast";
inline constexpr int kX264Crf = 23;
inline constexpr int kAacBitRate = 128000;

// Whether `source` has a picture stream (cover art does not count).
bool HasVideo(const QString& source);

// Reads `source` and writes the media file `target` for item `id` (12 bytes).
// `progress` (may be empty) gets the share done, 0 to 1, now and then, and whether
// anything is being encoded (rather than copied); `cancel`
// (may be null) is polled between packets. Nothing is left at `target` unless it
// succeeds. A file whose media would not fit the container's 32-bit positions is
// refused.
// `limit` is the largest media stream accepted (the container's bound unless a test
// asks for less).
MediaImportResult Convert(const QString& source, const QString& target, const QByteArray& id,
                          const std::function<void(double, bool)>& progress, const std::atomic<bool>* cancel,
                          qint64 limit = 0x7FFFFFFF);

// Saves a frame from about a third into the video (at most 10 s in) as a JPEG
// picture of at most 640 pixels across. False when there is no picture to take.
bool SaveFrame(const QString& source, const QString& targetJpeg);

} // namespace MediaImport
