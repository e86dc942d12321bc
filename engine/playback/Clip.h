#pragma once
// The built-in audio clip that clip packets stand for: resampled once per sample
// rate, and cut into 1024-sample frames of the audio decoder's own format.
#include "engine/media/Ffmpeg.h"

#include <QByteArray>
#include <vector>

constexpr int kClipWindow = 1024;

// The clip (signed 16-bit mono at 8 kHz) as float mono at `rate`, in a buffer of
// 6 x rate samples (zeros after the clip's end). All zeros when it cannot be converted.
std::vector<float> ResampleClip(const QByteArray& pcm, int rate);

// A frame of 1024 samples with the given format, rate and channel layout in which
// every channel carries the window: each plane of planar float points at its own
// copy, packed float gets it interleaved, other formats are converted (the converter
// is kept in `convert` for the next call with the same parameters). Throws
// std::bad_alloc when memory runs out; an empty frame when conversion is impossible.
ff::Frame MakeClipFrame(const float* window, AVSampleFormat format, int rate, const AVChannelLayout& layout,
                        ff::SwrPtr& convert);
