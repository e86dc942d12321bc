/*
 * Builds what the header check and the "mova" demuxer read: a versioned file header, and a
 * container made of stream parameters, a table of packet sizes and kinds, then the packet bytes.
 * WriteContainer takes the whole head from ContainerHead before it writes any output, and
 * Container runs the same path into memory. The table stores no positions, so packets must follow
 * in table order. InterleaveSlots works separately, placing video times among audio packets.
 */
#include "engine/media/MovaWriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <algorithm>

namespace {

QByteArray RandomBytes(int n) {
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Big-endian, as the demuxer reads its fields; bits above the given width are dropped.
void Put(QByteArray& out, uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

int NarrowestNibble(uint64_t size) {
    if (size < (1u << 8)) return 1;
    if (size < (1u << 16)) return 2;
    if (size < (1u << 24)) return 3;
    return 4;
}

} // namespace

// The identifier must have at least 12 bytes, or the digest lands at the wrong offset. An unknown
// version gives an empty array.
QByteArray MakeHeader(int version, const QByteArray& id) {
    QByteArray h;
    switch (version) {
    case 0:
        h = char(0) + RandomBytes(185);
        break;
    case 1:
    case 3:
        h = char(version) + RandomBytes(12) + id.left(12) + RandomBytes(127);
        // Version 3 hashes all 152 bytes so far; version 1 skips the first 25 (version, random
        // bytes, identifier).
        h += QCryptographicHash::hash(version == 3 ? h : h.mid(25), QCryptographicHash::Sha256);
        break;
    case 2:
        h = char(2) + QByteArray(2, '\0') + RandomBytes(12) + id.left(12) + RandomBytes(127);
        h += QCryptographicHash::hash(h, QCryptographicHash::Sha256);
        break;
    default:
        break;
    }
    return h;
}

// Must agree with the demuxer's table walk: 0 and 4 to 15 all mean four bytes.
int SizeWidth(int nibble) {
    return nibble >= 1 && nibble <= 3 ? nibble : 4;
}

QByteArray ContainerHead(const MovaParams& p, const std::vector<MovaEntry>& packets, QString* error) {
    uint32_t a = 0, v = 0;
    for (const MovaEntry& e : packets)
        (e.kind == 0 ? a : v) += 1;
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    if (p.audioExtradata.size() > 0xFFFF || p.videoExtradata.size() > 0xFFFF)
        return fail(QStringLiteral("extradata longer than 65535 bytes"));
    QByteArray out("mp4s");
    Put(out, p.reserved, 1);
    Put(out, p.video ? 1 : 0, 1);
    Put(out, p.seconds, 4);
    // A count set by the caller replaces the real one, so head and table can disagree.
    Put(out, p.audioCount.value_or(a), 4);
    Put(out, uint16_t(p.sampleFormat), 2);
    Put(out, uint64_t(p.audioExtradata.size()), 2);
    out += p.audioExtradata;
    Put(out, uint16_t(p.channels), 2);
    Put(out, uint16_t(p.sampleRate), 2);
    if (p.video) {
        Put(out, p.videoCount.value_or(v), 4);
        Put(out, uint16_t(p.pixelFormat), 2);
        Put(out, uint64_t(p.videoExtradata.size()), 2);
        out += p.videoExtradata;
        Put(out, uint16_t(p.width), 2);
        Put(out, uint16_t(p.height), 2);
    }
    for (const MovaEntry& e : packets) {
        // The stored size includes the flags byte: a 255-byte payload of kind 1 gives 256, hence
        // the entry 21 01 00 in hexadecimal.
        const uint64_t size = uint64_t(e.payload.size()) + 1;
        const int nibble = e.sizeNibble >= 0 ? e.sizeNibble & 15 : NarrowestNibble(size);
        const int width = SizeWidth(nibble);
        if (width < 4 && size >= (uint64_t(1) << (8 * width)))
            return fail(QStringLiteral("a packet of %1 bytes does not fit a %2-byte size field")
                            .arg(size)
                            .arg(width));
        if (size > (1u << 30) - 1) return fail(QStringLiteral("a packet of %1 bytes is too long").arg(size));
        Put(out, uint64_t(nibble << 4 | (e.kind & 15)), 1);
        Put(out, size, width);
    }
    return out;
}

bool WriteContainer(QIODevice& out, const MovaParams& p, const std::vector<MovaEntry>& packets,
                    QString* error) {
    QString why;
    const QByteArray head = ContainerHead(p, packets, &why);
    // A successful head is never empty, since it starts with the magic.
    if (head.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    bool ok = out.write(head) == head.size();
    for (size_t i = 0; ok && i < packets.size(); ++i) {
        const char flags = char(packets[i].flags);
        ok = out.write(&flags, 1) == 1 && out.write(packets[i].payload) == packets[i].payload.size();
    }
    if (!ok && error) *error = out.errorString();
    return ok;
}

QByteArray Container(const MovaParams& p, const std::vector<MovaEntry>& packets) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteContainer(buffer, p, packets, nullptr)) return {};
    return bytes;
}

// Returns, per video time, how many audio packets precede it. Boundaries must be ascending. With
// 0, 100, 200, time 140 gives 1, while 150 is a tie and gives 2.
std::vector<int64_t> InterleaveSlots(const std::vector<int64_t>& boundaries,
                                     const std::vector<int64_t>& videoTimes) {
    std::vector<int64_t> placed;
    placed.reserve(videoTimes.size());
    const int64_t last = int64_t(boundaries.size()) - 1; // the number of audio packets
    int64_t least = 0;
    for (int64_t t : videoTimes) {
        int64_t c = 0;
        if (last > 0) {
            c = std::lower_bound(boundaries.begin(), boundaries.end(), t) - boundaries.begin();
            if (c > last) c = last;
            if (c > 0 && t - boundaries[size_t(c - 1)] < boundaries[size_t(c)] - t) --c;
        }
        // Slots never go back, which keeps video in its given order: 120 after 150 gets 2, not 1.
        c = std::max(c, least);
        placed.push_back(c);
        least = c;
    }
    return placed;
}
