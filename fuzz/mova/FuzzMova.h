#pragma once
// The fuzz entry for media files: header check, then the "mova" demuxer on the
// media stream (open, every packet, seeks, availability, clip windows).
#include <cstddef>
#include <cstdint>

// Returns the number of packets read, or -1 when the header or the container
// was refused. Never crashes, whatever the bytes.
int FuzzMediaFile(const uint8_t* data, size_t size);
