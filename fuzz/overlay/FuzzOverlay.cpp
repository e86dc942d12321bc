/*
 * Parses bytes as a watermark block and asks the resulting OverlaySet for an image and a place at
 * several seconds and picture sizes, trapping when an answer breaks its rules. The set keeps state
 * between calls of For, which is why each case starts with Reset. The checks also run after a
 * refused block, so Parse must leave a period, a margin and a first image behind even then.
 */
#include "fuzz/overlay/FuzzOverlay.h"

#include "engine/playback/Graphs.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {
constexpr size_t kMaxInput = 1 << 20;

void Check(bool promise) {
    if (!promise) __builtin_trap();
}
} // namespace

int FuzzOverlay(const uint8_t* data, size_t size) {
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    if (size > kMaxInput) return -1;
    OverlaySet overlay;
    const int parsed = overlay.Parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    Check(overlay.Period() >= 1 && overlay.Margin() >= 0);
    Check(overlay.First() != nullptr);
    const struct { int w, h; } pictures[] = {{1920, 1080}, {640, 360}, {64, 36}, {2, 2}};
    const int64_t seconds[] = {0, 1, 2, 59, 499, 500, 4999, int64_t(overlay.Period()) * 499, INT64_MAX};
    for (const auto& picture : pictures)
        for (const int64_t second : seconds) {
            // Without the reset, a case with the same image and place as the one before could
            // report no change and fail the next check.
            overlay.Reset();
            const OverlaySet::Step step = overlay.For(second, picture.w, picture.h);
            Check(step.changed && step.image != nullptr);
            Check(step.image->width > 0 && step.image->height > 0 &&
                  step.image->format == AV_PIX_FMT_YUVA420P);
            // Negative when the image is larger than the picture: an image 100 wide on a picture
            // 64 wide gives -36, and the place is then not checked on that axis.
            const int freeW = picture.w - step.image->width, freeH = picture.h - step.image->height;
            // Placed by the schedule byte: at the margin, centred or at the far side.
            if (freeW >= 0 && overlay.Margin() <= freeW)
                Check(step.place.x() >= 0 && step.place.x() <= freeW);
            if (freeH >= 0 && overlay.Margin() <= freeH)
                Check(step.place.y() >= 0 && step.place.y() <= freeH);
            // The same second again keeps the place.
            Check(!overlay.For(second, picture.w, picture.h).changed);
        }
    return parsed < 0 ? -1 : int(overlay.Images());
}
