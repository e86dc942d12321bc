#pragma once
// The fuzz entry for the course watermark block (the group's "overlay" data):
// the player's reading of it (period, margin, schedule, WebP images) and the
// image and place it gives for video frames at many seconds and picture sizes.
#include <cstddef>
#include <cstdint>

// Returns the number of images read, or -1 when the block was refused. Traps when
// a step has no image or places a fitting image outside the picture.
int FuzzOverlay(const uint8_t* data, size_t size);
