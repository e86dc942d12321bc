#include "engine/media/MediaFile.h"

#include <QCryptographicHash>

int HeaderLength(int version) {
    switch (version) {
    case 0:
    case 2:
        return 186;
    case 1:
    case 3:
        return 184;
    default:
        return -1;
    }
}

QString MediaFileStem(const QByteArray& id, bool low) {
    QString stem = QString::fromLatin1(id.toHex());
    if (low) stem += QLatin1Char('L');
    return stem;
}

QString MediaFileName(const QByteArray& id, bool low) {
    return MediaFileStem(id, low) + QStringLiteral(".mova");
}

MediaVariant ChooseVariant(const QByteArray& id, const int64_t size[2], const int32_t cdn[2], bool vlow) {
    MediaVariant v;
    v.low = vlow && size[1] != 0;
    const int i = v.low ? 1 : 0;
    v.name = MediaFileName(id, v.low);
    v.mediaSize = size[i];
    v.hostMask = cdn[i];
    return v;
}

namespace {

// Where the identifier and the digest sit, and which bytes the digest covers.
struct Layout {
    int idAt;
    int digestAt;
    int hashFrom;
    int hashTo; // exclusive
};

bool Matches(const QByteArray& h, const QByteArray& id, const Layout& l) {
    if (id.size() != 12 || h.mid(l.idAt, 12) != id) return false;
    const QByteArray digest =
        QCryptographicHash::hash(h.mid(l.hashFrom, l.hashTo - l.hashFrom), QCryptographicHash::Sha256);
    return h.mid(l.digestAt, 32) == digest;
}

} // namespace

MediaHeader CheckHeader(const QByteArray& first, const QByteArray& id) {
    if (first.size() < 184) throw EX(12, 99);
    MediaHeader h;
    h.version = static_cast<uint8_t>(first[0]);
    h.length = HeaderLength(h.version);
    // No file of a version above 3 reaches a course folder whole: the download hosts
    // answer 581 themselves for an item that needs a newer program, and course
    // packages with such files are refused. A version byte above 3 on disk is a
    // damaged header, which Redownload mends; "a newer version" would leave the
    // learner nothing to do.
    if (h.length < 0) throw EX(15, 0);
    // A version with a 186-byte header whose last bytes are missing is as short
    // as a file with fewer than 184 bytes: its digest cannot be read.
    if (first.size() < h.length) throw EX(12, 99);
    const QByteArray bytes = first.left(h.length);
    bool ok = true;
    switch (h.version) {
    case 1:
        ok = Matches(bytes, id, {13, 152, 25, 152});
        break;
    case 2:
        ok = Matches(bytes, id, {15, 154, 0, 154});
        break;
    case 3:
        ok = Matches(bytes, id, {13, 152, 0, 152});
        break;
    default: // version 0 carries nothing to check
        break;
    }
    if (!ok) throw EX(15, 0);
    return h;
}
