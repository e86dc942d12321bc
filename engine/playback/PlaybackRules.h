#pragma once
// Pure rules of the playback engine: no state, no threads, each covered by a table test.
#include <QAudioFormat>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>

// Overlay: the image index a schedule byte selects (its high nibble).
inline int OverlayImageIndex(uint8_t b) {
    return b >> 4;
}

// Overlay: where the image goes on a picture. Bit 0 left (x = M), bit 1 right
// (x = free width - M), neither centred; bit 2 top (y = M), bit 3 bottom, neither
// centred. Bit 0 wins over bit 1, bit 2 over bit 3. Free size = picture - image;
// halves round toward zero.
QPoint OverlayPlace(uint8_t b, int margin, int pictureW, int pictureH, int imageW, int imageH);

// Overlay: the schedule slot for a media second with a period of P seconds per
// slot; the schedule repeats every 500 slots. A period below 1 counts as 1.
int ScheduleSlot(int64_t second, int period);

// Audio graph: a channel mask as the hexadecimal text after "0x" (3 -> "3", 1551 -> "60F").
QString ChannelMaskHex(uint64_t mask);

// Filter arguments and commands: a double with up to 6 significant digits.
QString Number6(double v);

// Video graph: the scale algorithm for the "vquality" setting.
const char* ScaleFlags(int vquality);

// Audio output: the device format's sample type normalised to one the audio graph
// can produce. Adjusts type and size in place and returns the FFmpeg sample-format
// name for "aformat": "s16", "s32", "u8" or "flt".
QString NormaliseSampleFormat(QAudioFormat& format);

// Audio output: applies the "asample" setting text to a format's sample type and size.
void ApplySampleSetting(QAudioFormat& format, const QString& asample);

// Decoder: whether video frame number n (0-based since the last open or seek) is
// dropped before filtering at the given speed, with `queued` entries in the output
// queue. The first frame and the first frame after a seek are always kept.
bool DropVideoFrame(double n, double rate, bool firstFrame, int queued);

// Audio output: how long to wait, in whole milliseconds, for a device that plays
// `bytesPerSecond` to take `missing` more bytes: rounded up, at least 1 (0 when
// nothing is missing), at most `limit`.
int RoomWaitMs(int missing, int bytesPerSecond, int limit);

// Decoder: whether a stored resume position is used: it must lie inside the
// available part and more than 30 seconds before the end. A position the learner
// chose (a place found in what was said) is no resume: it is used wherever it lies
// inside the available part.
bool UseResume(int position, int available, int duration, bool chosen = false);

// Surfaces: the rectangle a picture of size `picture` takes inside `target`, the
// aspect ratio kept and the rest left black (centred, halves toward zero).
QRect LetterboxRect(int pictureW, int pictureH, const QRect& target);

// Image page geometry for a page of W x H and a picture of pictureW x pictureH:
// the sharp picture fitted into the page's middle square (two thirds of the
// shorter side), the blurred background covering the page with a small margin;
// both keep the picture's aspect ratio. A picture without a size takes the square.
struct ImageGeometry {
    QRect background;
    QRect picture;
};
ImageGeometry ImagePageGeometry(int W, int H, int pictureW, int pictureH);
