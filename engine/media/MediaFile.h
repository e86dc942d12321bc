#pragma once
// The media file of one course item: its name and variant, and the header that
// precedes the media stream. Pure rules, no I/O: callers read the bytes.
#include "app/EX.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

// Header bytes the check reads from file offset 0 (the longest header).
constexpr int kHeaderReadSize = 186;
// The version a new, empty file is requested and treated as.
constexpr int kCurrentVersion = 3;

// Header length of a version: 186 for 0 and 2, 184 for 1 and 3, -1 for any other.
int HeaderLength(int version);

// File name stem: the item identifier (raw bytes) in lower-case hexadecimal, then
// "L" for the low-complexity variant. The downloader appends ".mova" itself.
QString MediaFileStem(const QByteArray& id, bool low);
// The full file name: stem + ".mova".
QString MediaFileName(const QByteArray& id, bool low);

// What playback of an item uses: the variant chosen from the item's size and
// host-mask pairs and the `vlow` setting.
struct MediaVariant {
    bool low = false;
    QString name;          // full file name, "….mova"
    int64_t mediaSize = 0; // bytes of the media stream (header not included)
    int32_t hostMask = 0;
};
// The low variant is used when `vlow` is on and the item's low size is not zero.
MediaVariant ChooseVariant(const QByteArray& id, const int64_t size[2], const int32_t cdn[2], bool vlow);

struct MediaHeader {
    int version = 0;
    int length = 0; // the media stream starts at this file offset
};

// Checks the first bytes of a media file (up to kHeaderReadSize of them) against
// the item identifier (12 raw bytes). Throws EX(12, 99) when too few bytes were
// read, EX(15, 0) on an identifier or digest mismatch and for a version above 3
// (damage: no such file is ever written whole, see CheckHeader).
MediaHeader CheckHeader(const QByteArray& first, const QByteArray& id);
