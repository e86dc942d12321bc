#pragma once
// Writing media files: the header of each version and the "mp4s" container.
// Used by quorvel-pack, folder import and by the tests that need files of a given shape.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// A header of `version` (0..3) for item `id` (12 raw bytes): the identifier and
// the digest where the version puts them, random opaque bytes elsewhere.
QByteArray MakeHeader(int version, const QByteArray& id);

struct MovaParams {
    uint32_t seconds = 0; // S
    uint8_t reserved = 0;
    int sampleFormat = 0;
    QByteArray audioExtradata;
    int channels = 0;
    int sampleRate = 0;
    bool video = false;
    int pixelFormat = 0;
    QByteArray videoExtradata;
    int width = 0;
    int height = 0;
    // Counts written into the container header; by default those of the packets.
    std::optional<uint32_t> audioCount, videoCount;
};

struct MovaEntry {
    int kind = 0;        // 0 audio, 1 frame, 2 key frame and seek point, 3 key frame
    uint8_t flags = 0;   // the stored flags byte
    QByteArray payload;  // bytes after the flags byte
    int sizeNibble = -1; // descriptor high nibble; -1 picks the narrowest width
};

// Bytes of the size field a descriptor high nibble announces.
int SizeWidth(int nibble);

// The container header and the packet table, without the packet data.
QByteArray ContainerHead(const MovaParams& p, const std::vector<MovaEntry>& packets, QString* error);
// Writes the container (head, then every packet) to out. False with a reason on failure.
bool WriteContainer(QIODevice& out, const MovaParams& p, const std::vector<MovaEntry>& packets,
                    QString* error);
// The container in memory.
QByteArray Container(const MovaParams& p, const std::vector<MovaEntry>& packets);

// Where each video packet goes among the audio packets. boundaries[c] is the real
// time at which the first c audio packets have played (the start of audio packet
// c; the last element is the end of the audio), ascending. For video packet i (in
// decode order, real time videoTimes[i]) the answer is the number of audio
// packets stored before it: the c whose boundary is nearest its time (a tie goes
// to the later one), never less than the answer for the packet before it.
std::vector<int64_t> InterleaveSlots(const std::vector<int64_t>& boundaries,
                                     const std::vector<int64_t>& videoTimes);
