#pragma once
// The fuzz entry for a lesson's captions file: read as the player reads it (WebVTT
// or SRT by its first line, and by each reader on its own), clipped to media
// durations, looked up at many moments, turned into the caption's rich text, and
// searched as the contents' search does (the file's own words, and its last line
// as a term typed by the learner).
#include <cstddef>
#include <cstdint>

// Returns the number of cues read, or -1 when the file holds none. Traps when a
// reading breaks one of its own promises.
int FuzzCaptions(const uint8_t* data, size_t size);
