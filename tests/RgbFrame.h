#pragma once
// Test pictures for the video surfaces and the player area: a decoded frame of one
// colour in the raster surface's format (RGB32), as the decoder hands frames over.
// The caller owns the frame until it gives it to a surface.
#include "engine/media/Ffmpeg.h"

#include <QColor>
#include <cstdint>

inline AVFrame* RgbFrame(int width, int height, QRgb colour) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < width; ++x)
            row[x] = colour;
    }
    return frame;
}
