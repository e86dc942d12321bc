#pragma once
// Packed media files for the playback tests: made from ffmpeg's test sources with
// quorvel-pack, and copies of them whose packet payloads were overwritten.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace packed {

inline QString PackTool() {
    return QStringLiteral(QUORVEL_BINARY_DIR "/tools/pack/quorvel-pack");
}

// ffmpeg arguments (without the output) for `seconds` of a 25 fps test picture with a
// key frame every second and a 440 Hz tone: H.264 and AAC in MP4.
inline QStringList AvSource(int seconds, const QString& size = QStringLiteral("320x240")) {
    return {"-f",        "lavfi",
            "-i",        QString("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds),
            "-f",        "lavfi",
            "-i",        QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
            "-map",      "0:v",
            "-map",      "1:a",
            "-c:v",      "libx264",
            "-preset",   "ultrafast",
            "-pix_fmt",  "yuv420p",
            "-g",        "25",
            "-c:a",      "aac",
            "-b:a",      "64k",
            "-ac",       "2",
            "-ar",       "48000",
            "-shortest", "-f",
            "mp4"};
}

// Encodes ffmpegArgs into dir/mp4 and packs it as dir/<hexId>.mova (extra `pack`
// options go to quorvel-pack make).
inline bool Make(const QString& dir, const QStringList& ffmpegArgs, const QString& mp4, const QString& hexId,
                 const QStringList& pack = {}) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + ffmpegArgs + QStringList{dir + "/" + mp4});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    QProcess q;
    q.start(PackTool(),
            QStringList{"make", dir + "/" + mp4, dir + "/" + hexId + ".mova", "--id", hexId} + pack);
    return q.waitForFinished(60000) && q.exitCode() == 0;
}

enum class Streams { All, Video };

// Overwrites the payload of every packet (of the video stream only, with
// Streams::Video) of a packed file with bytes from a generator seeded with `seed`.
// The header, the packet table and the flags byte before each payload stay, so the
// file opens as before and only the decoders see the damage. False when quorvel-pack
// cannot list the packets or the file cannot be written.
inline bool OverwritePayloads(const QString& path, const QString& hexId, Streams which, quint32 seed) {
    QProcess inspect;
    inspect.start(PackTool(), {"inspect", path, "--id", hexId});
    if (!inspect.waitForFinished(60000) || inspect.exitCode() != 0) return false;
    const QJsonObject doc = QJsonDocument::fromJson(inspect.readAllStandardOutput()).object();
    const int header = doc.value("header").toObject().value("length").toInt();
    const QJsonArray packets = doc.value("packets").toArray();
    QFile f(path);
    if (header <= 0 || packets.isEmpty() || !f.open(QIODevice::ReadWrite)) return false;
    QByteArray all = f.readAll();
    QRandomGenerator random(seed);
    for (const QJsonValue& v : packets) {
        const QJsonObject p = v.toObject();
        if (which == Streams::Video && p.value("stream").toInt() != 1) continue;
        const qint64 from = header + qint64(p.value("pos").toDouble()) + 1; // past the flags byte
        const qint64 to = from + qint64(p.value("size").toDouble());
        if (to > all.size()) return false;
        for (qint64 i = from; i < to; ++i)
            all[int(i)] = char(random.bounded(256));
    }
    return f.seek(0) && f.write(all) == all.size();
}

} // namespace packed
