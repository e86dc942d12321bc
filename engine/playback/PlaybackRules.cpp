/*
 * Holds the arithmetic and choices of playback as functions without state: watermark place and
 * slot, filter argument text, device sample format, frame dropping, waiting, resuming and picture
 * layout. Results depend on the arguments alone. ApplySampleSetting has to run before
 * NormaliseSampleFormat, which fills in the sample size the former leaves open.
 */
#include "engine/playback/PlaybackRules.h"

#include <algorithm>
#include <cmath>

// Without an edge bit an axis is centred and the margin ignored; the left and top bits win over
// right and bottom. For b = 0x06, margin 20 and a 200 x 100 image on 1280 x 720, the place is
// (1060, 20).
QPoint OverlayPlace(uint8_t b, int margin, int pictureW, int pictureH, int imageW, int imageH) {
    const int freeW = pictureW - imageW;
    const int freeH = pictureH - imageH;
    int x = freeW / 2;
    if (b & 0x01)
        x = margin;
    else if (b & 0x02)
        x = freeW - margin;
    int y = freeH / 2;
    if (b & 0x04)
        y = margin;
    else if (b & 0x08)
        y = freeH - margin;
    return {x, y};
}

// The schedule repeats after 500 periods, and the result always fits its 500-entry array. With
// period 10, second 25 gives slot 2 and second 5010 gives slot 1.
int ScheduleSlot(int64_t second, int period) {
    if (period < 1) period = 1;
    if (second < 0) second = 0;
    return static_cast<int>((second / period) % 500);
}

QString ChannelMaskHex(uint64_t mask) {
    return QString::number(mask, 16).toUpper();
}

// QString::number ignores the locale, so FFmpeg gets a decimal point, not a comma.
QString Number6(double v) {
    return QString::number(v, 'g', 6);
}

const char* ScaleFlags(int vquality) {
    switch (vquality) {
    case 3:
        return "neighbor";
    case 2:
        return "bilinear";
    default:
        return "bicubic";
    }
}

void ApplySampleSetting(QAudioFormat& format, const QString& asample) {
    if (asample == QLatin1String("Int16")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
    } else if (asample == QLatin1String("Int32")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(32);
    } else if (asample == QLatin1String("Float")) {
        format.setSampleType(QAudioFormat::Float);
    } else if (asample == QLatin1String("UInt8")) {
        format.setSampleType(QAudioFormat::UnSignedInt);
    }
}

// The returned name and the adjusted size must agree, as the name sets what the audio graph
// outputs. Signed 24-bit, for example, becomes 16-bit "s16".
QString NormaliseSampleFormat(QAudioFormat& format) {
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        if (format.sampleSize() != 32) {
            format.setSampleSize(16);
            return QStringLiteral("s16");
        }
        return QStringLiteral("s32");
    case QAudioFormat::UnSignedInt:
        format.setSampleSize(8);
        return QStringLiteral("u8");
    case QAudioFormat::Float:
        format.setSampleSize(32);
        return QStringLiteral("flt");
    default:
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
        return QStringLiteral("s16");
    }
}

bool DropVideoFrame(double n, double rate, bool firstFrame, int queued) {
    if (n == 0 || firstFrame) return false;
    // At rate 2 the remainder is 1 for every even n, so half the frames go; at rate 1 it stays 0
    // and only a short queue drops.
    return std::fmod(n + 1, rate) >= 1 || queued <= 3;
}

int RoomWaitMs(int missing, int bytesPerSecond, int limit) {
    if (missing <= 0) return 0;
    if (bytesPerSecond <= 0) return limit;
    // Rounds up so the wait is not too short: 1000 bytes at 192000 per second give 6 ms. 64 bits
    // keep the product from overflowing.
    const int64_t ms = (int64_t(missing) * 1000 + bytesPerSecond - 1) / bytesPerSecond;
    return static_cast<int>(std::clamp<int64_t>(ms, 1, std::max(limit, 1)));
}

bool UseResume(int position, int available, int duration, bool chosen) {
    if (chosen) return position < available;
    // With a duration of 600, a stored position of 569 is used but 570 is not.
    return position < available && duration - position > 30;
}

QRect LetterboxRect(int pictureW, int pictureH, const QRect& target) {
    const int tw = target.width();
    const int th = target.height();
    if (pictureW <= 0 || pictureH <= 0 || tw <= 0 || th <= 0) return target;
    int w = tw;
    int h = static_cast<int>(static_cast<int64_t>(tw) * pictureH / pictureW);
    // A 4:3 picture in 1920 x 1080 would need height 1440, so the height is fitted instead: 1440 x
    // 1080 at x = 240.
    if (h > th) {
        h = th;
        w = static_cast<int>(static_cast<int64_t>(th) * pictureW / pictureH);
    }
    return {target.x() + (tw - w) / 2, target.y() + (th - h) / 2, w, h};
}

ImageGeometry ImagePageGeometry(int W, int H, int pictureW, int pictureH) {
    const int f = std::max(W, H) / 60;
    const int g = std::min(W, H);
    const int t = g / 3;
    // For 1920 x 1080, g is 1080 and t is 360: a centred square of 720 at (600, 180).
    const QRect square((W + t - g) / 2, (H + t - g) / 2, g - t, g - t);
    ImageGeometry r;
    if (pictureW <= 0 || pictureH <= 0) {
        r.background = r.picture = square;
        return r;
    }
    r.picture = LetterboxRect(pictureW, pictureH, square);
    // Covering W + 2f x H + 2f: the side that falls short of it is the one fitted.
    const int64_t tw = W + 2 * f, th = H + 2 * f;
    int64_t w = tw, h = th;
    // Compares aspect ratios by cross-multiplying; rounding up below avoids an uncovered pixel
    // line.
    if (tw * pictureH >= th * pictureW)
        h = (tw * pictureH + pictureW - 1) / pictureW;
    else
        w = (th * pictureW + pictureH - 1) / pictureH;
    r.background = QRect(static_cast<int>((W - w) / 2), static_cast<int>((H - h) / 2), static_cast<int>(w),
                         static_cast<int>(h));
    return r;
}
