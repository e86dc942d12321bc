// quorvel-pack end to end: files made from MP4/M4A sources read back through the
// engine's reader packet for packet, and the JSON and number outputs of the tool.
#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same item id in the two forms needed here: hex digits for the tool's --id and the 12 raw
// bytes for CheckHeader. kId is built from kHex, so the order of these two lines matters.
const QString kHex = QStringLiteral("0123456789abcdef01234567");
const QByteArray kId = QByteArray::fromHex(kHex.toLatin1());

// A code of -1 stands for a run that did not end normally, so it equals none of the exit codes the
// tests expect.
struct Run {
    int code = -1;
    QByteArray out, err;
};

// Runs the packer and waits up to a minute. A tool that does not start or hangs comes back with
// code -1 and empty output, which fails the caller's check and does not block the test run.
Run Tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUORVEL_PACK), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process to end before QProcess is destroyed.
        p.waitForFinished();
        return r;
    }
    // The exit code means nothing after a crash, so the exit status is looked at first.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Needs an ffmpeg program on the PATH; if there is none, this returns false and initTestCase
// fails. -y makes it overwrite without asking, which would otherwise wait for input.
bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// This constructor copies the data, so the result stays valid after the packet is unreferenced.
QByteArray Bytes(const AVPacket* p) {
    return QByteArray(reinterpret_cast<const char*>(p->data), p->size);
}
QByteArray Extradata(const AVCodecParameters* p) {
    // A stream without extradata gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(p->extradata), p->extradata ? p->extradata_size : 0);
}

struct SourcePacket {
    QByteArray data;
    int64_t time; // µs: pts for audio, dts for video
    bool key;
};

// The source as the packer reads it: the best audio and video streams in decode order.
struct Source {
    // Packets stay in the order they were read, so they can be compared with the made file one by
    // one.
    std::vector<SourcePacket> audio, video;
    QByteArray audioExtradata, videoExtradata;
    int64_t duration = 0;
    bool ok = false;
};

// Reads the source with plain FFmpeg, independently of the packer, and so supplies the expected
// values for roundTrip and inspect. ok stays false when the file cannot be opened or has no audio
// packet.
Source ReadSource(const QString& path) {
    Source s;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return s;
    // Takes ownership once the open has succeeded, so the later returns close the file; a failed
    // avformat_open_input leaves nothing to free.
    ff::FormatPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return s;
    const int ai = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int vi = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    s.audioExtradata = Extradata(ctx->streams[ai]->codecpar);
    // Video is optional: a negative stream number leaves the video part empty.
    if (vi >= 0) s.videoExtradata = Extradata(ctx->streams[vi]->codecpar);
    s.duration = ctx->duration;
    ff::Packet pkt;
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        const AVStream* st = ctx->streams[pkt->stream_index];
        // Both streams are converted to microseconds, since their own time bases differ and the
        // times are subtracted from each other later. Video uses dts, which follows decode order,
        // while pts may jump back and forth where frames are reordered.
        const AVRational us{1, 1000000};
        if (pkt->stream_index == ai)
            s.audio.push_back({Bytes(pkt.get()), av_rescale_q(pkt->pts, st->time_base, us), true});
        else if (pkt->stream_index == vi)
            s.video.push_back({Bytes(pkt.get()), av_rescale_q(pkt->dts, st->time_base, us),
                               bool(pkt->flags & AV_PKT_FLAG_KEY)});
        pkt.Unref();
    }
    s.ok = !s.audio.empty();
    return s;
}

// ctx is declared after io and so is destroyed first, while its I/O still exists.
struct Read {
    MediaHeader header;
    std::unique_ptr<MediaStreamIO> io;
    ff::FormatPtr ctx;
};

// Opens a made file in two steps: the first bytes are checked as the header, then the container is
// opened from behind it. Packet positions therefore count from the end of the header, not from the
// start of the file.
bool OpenMade(const QString& path, Read& r) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    r.header = CheckHeader(f.read(kHeaderReadSize), kId);
    // The header length depends on the version, so it is taken from the parsed header. Files
    // without a header are opened with 0 in opensOtherForms.
    r.io = MediaStreamIO::OpenFile(path, r.header.length);
    return r.io && OpenMediaStream(r.io->get(), r.ctx) == 0;
}

// A copy of what the reader delivered for one packet, plus the kind, which comes from the stream's
// index and not from the packet.
struct Delivered {
    int stream;
    int64_t pts, pos;
    int size, flags, kind;
    QByteArray data;
};

// Reads to the end and pairs the n-th packet of a stream with the n-th entry of its index. A read
// error stops the loop just as the end does, so callers have to compare the number of packets too.
std::vector<Delivered> ReadAll(AVFormatContext* ctx) {
    std::vector<Delivered> out;
    ff::Packet pkt;
    int ordinal[2] = {0, 0};
    while (av_read_frame(ctx, pkt.get()) >= 0) {
        const AVIndexEntry* e =
            avformat_index_get_entry(ctx->streams[pkt->stream_index], ordinal[pkt->stream_index]++);
        // The low two bits of the index flags hold the kind; -1 marks a packet with no index
        // entry.
        out.push_back({pkt->stream_index, pkt->pts, pkt->pos, pkt->size, pkt->flags, e ? e->flags & 3 : -1,
                       Bytes(pkt.get())});
        pkt.Unref();
    }
    return out;
}

// Text that is no JSON object gives an empty one, so a check on any of its values fails without a
// crash.
QJsonObject Json(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Source files are made once with ffmpeg; the tests then run the packer on them and read the
// results through the engine. Everything is written to a temporary folder, below QUORVEL_TEST_TMP
// if that is set and otherwise in the system's place, and QTemporaryDir removes it at the end.
class TestPack : public QObject {
    Q_OBJECT
    QTemporaryDir tmp{QString::fromLocal8Bit(qgetenv("QUORVEL_TEST_TMP")).isEmpty()
                          ? QDir::tempPath() + QStringLiteral("/tst_pack-XXXXXX")
                          : QString::fromLocal8Bit(qgetenv("QUORVEL_TEST_TMP")) +
                                QStringLiteral("/tst_pack-XXXXXX")};
    QString clip, tone, flac, mpeg4;

    QString Path(const QString& name) const { return tmp.filePath(name); }

    // Makes a media file; returns the tool's summary.
    QJsonObject Make(const QString& in, const QString& out, const QStringList& extra = {}) {
        // Adds the id that OpenMade expects. A failed run yields an empty object, so callers test
        // isEmpty() before they rely on the output file.
        const Run r = Tool(QStringList{"make", in, out, "--id", kHex} + extra);
        if (r.code != 0) qWarning("make failed: %s", r.err.constData());
        return r.code == 0 ? Json(r.out) : QJsonObject();
    }

private slots:
    // A failure here makes QtTest skip the remaining tests, so they may take the four sources for
    // granted.
    void initTestCase() {
        av_log_set_level(AV_LOG_QUIET);
        QVERIFY(tmp.isValid());
        clip = Path("clip.mp4");
        tone = Path("tone.m4a");
        flac = Path("tone.mkv");
        mpeg4 = Path("mpeg4.mp4");
        // Three seconds at 25 frames per second with a key frame at least every 25 frames, and
        // stereo sound at 48 kHz. inspect, clips, seekCommand and availableCommand have numbers
        // that depend on these settings.
        QVERIFY(
            Ffmpeg({"-f",        "lavfi",      "-i",        "testsrc2=size=320x180:rate=25:duration=3",
                    "-f",        "lavfi",      "-i",        "sine=frequency=440:sample_rate=48000:duration=3",
                    "-map",      "0:v",        "-map",      "1:a",
                    "-c:v",      "libx264",    "-preset",   "veryfast",
                    "-pix_fmt",  "yuv420p",    "-g",        "25",
                    "-c:a",      "aac",        "-b:a",      "64k",
                    "-ac",       "2",          "-ar",       "48000",
                    "-movflags", "+faststart", "-shortest", clip}));
        // Mono at 44.1 kHz without a picture: the audio-only case, also with a different packet
        // duration from the clip's.
        QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "1",
                        "-c:a", "aac", tone}));
        // These last two hold codecs the packer refuses; the Matroska file also serves as a
        // container the engine refuses.
        QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "flac", flac}));
        QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i",
                        "sine=duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", mpeg4}));
    }

    // Streams that are not our container open with FFmpeg's MP4/QuickTime, raw AAC
    // or raw H.264 demuxer through the same custom I/O; other forms are refused.
    void opensOtherForms_data() {
        // An empty format name marks a file that must be refused.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("MP4") << "clip.mp4"
                             << "mov,mp4,m4a,3gp,3g2,mj2";
        QTest::newRow("M4A") << "tone.m4a"
                             << "mov,mp4,m4a,3gp,3g2,mj2";
        QTest::newRow("raw AAC") << "tone.aac"
                                 << "aac";
        QTest::newRow("raw H.264") << "clip.h264"
                                   << "h264";
        QTest::newRow("Matroska") << "tone.mkv"
                                  << "";
    }
    void opensOtherForms() {
        QFETCH(QString, file);
        QFETCH(QString, format);
        // The raw streams are copied out of the two MP4 sources by whichever row runs first and
        // are shared by the others.
        if (!QFile::exists(Path("tone.aac"))) {
            QVERIFY(Ffmpeg({"-i", tone, "-c", "copy", "-f", "adts", Path("tone.aac")}));
            // MP4 stores H.264 with length prefixes. The filter turns them into the start codes
            // that a raw H.264 stream needs.
            QVERIFY(Ffmpeg({"-i", clip, "-map", "0:v", "-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f",
                            "h264", Path("clip.h264")}));
        }
        auto io = MediaStreamIO::OpenFile(Path(file), 0);
        QVERIFY(io);
        ff::FormatPtr ctx;
        const int r = OpenMediaStream(io->get(), ctx);
        if (format.isEmpty()) {
            QCOMPARE(r, AVERROR_INVALIDDATA);
            QVERIFY(!ctx);
            return;
        }
        QCOMPARE(r, 0);
        QCOMPARE(QString::fromLatin1(ctx->iformat->name), format);
        // There is no packet cursor outside the mova demuxer, and -1 says so.
        QCOMPARE(MovaCursor(ctx.get()), int64_t(-1));
        ff::Packet pkt;
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(av_read_frame(ctx.get(), pkt.get()), 0);
            QVERIFY(pkt->size > 0);
            pkt.Unref();
        }
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("version");
        // Covers the four header versions with the same source; the audio-only row uses version 3
        // alone.
        for (int v = 0; v <= 3; ++v)
            QTest::addRow("video, version %d", v) << "clip" << v;
        QTest::newRow("audio only") << "tone" << 3;
    }
    void roundTrip() {
        QFETCH(QString, source);
        QFETCH(int, version);
        const QString in = source == QLatin1String("clip") ? clip : tone;
        const QString out = Path(QStringLiteral("%1-%2.mova").arg(source).arg(version));
        const QJsonObject made = Make(in, out, {"--version", QString::number(version)});
        QVERIFY(!made.isEmpty());
        const Source src = ReadSource(in);
        QVERIFY(src.ok);

        QCOMPARE(made["version"].toInt(), version);
        QCOMPARE(made["header"].toInt(), HeaderLength(version));
        // Nothing may follow the container. media_size is read as a double, because toInt() gives
        // 0 for numbers beyond the int range.
        QCOMPARE(QFileInfo(out).size(), qint64(made["header"].toInt() + made["media_size"].toDouble()));
        // The duration is rounded up to whole seconds: 3,000,000 µs stays 3 s, 3,000,001 µs
        // becomes 4.
        const int64_t S = (src.duration + 999999) / 1000000;
        QCOMPARE(qint64(made["seconds"].toInt()), qint64(S));
        QCOMPARE(made["audio_packets"].toInt(), int(src.audio.size()));
        QCOMPARE(made["video_packets"].toInt(), int(src.video.size()));

        Read r;
        QVERIFY(OpenMade(out, r));
        QCOMPARE(r.header.version, version);
        AVFormatContext* ctx = r.ctx.get();
        QCOMPARE(QByteArray(ctx->iformat->name), QByteArray("mova"));
        const bool video = !src.video.empty();
        QCOMPARE(int(ctx->nb_streams), video ? 2 : 1);
        QCOMPARE(ctx->duration, S * 1000000);
        QCOMPARE(Extradata(ctx->streams[0]->codecpar), src.audioExtradata);
        if (video) QCOMPARE(Extradata(ctx->streams[1]->codecpar), src.videoExtradata);

        const int64_t A = int64_t(src.audio.size());
        // The spacing follows from the rounded duration and the packet count, so it is close to a
        // packet's real length but not equal to it. That is why pts below is compared with a × D
        // and not with the source's time.
        const int64_t D = S * 1000000 / A;
        const std::vector<Delivered> got = ReadAll(ctx);
        QCOMPARE(got.size(), src.audio.size() + src.video.size());
        // Packets seen so far per stream; they serve both as the position in the source lists and,
        // for a, as the factor in the expected times.
        size_t a = 0, v = 0;
        // Video times are measured from the first audio packet, whose own time need not be 0.
        const int64_t t0 = src.audio.front().time;
        // At 48 kHz this is about 21,333 µs. It is used for the placement check only, where D
        // would hide the error caused by rounding S.
        const double real = 1024.0 * 1e6 / ctx->streams[0]->codecpar->sample_rate; // one AAC packet
        for (const Delivered& d : got) {
            if (d.stream == 0) {
                QCOMPARE(d.data, src.audio[a].data);
                QCOMPARE(d.pts, int64_t(a) * D);
                QCOMPARE(d.kind, 0);
                QVERIFY(d.flags & AV_PKT_FLAG_KEY);
                ++a;
            } else {
                QCOMPARE(d.data, src.video[v].data);
                QCOMPARE(d.pts, int64_t(a) * D); // the time of the next audio packet
                QCOMPARE(bool(d.flags & AV_PKT_FLAG_KEY), src.video[v].key);
                // The packer marks key frames as seek points and the rest as plain frames. The
                // check that follows leaves out frames before the first and after the last audio
                // packet, which have no nearer place to go; the extra microsecond allows for
                // rounded times.
                QCOMPARE(d.kind, src.video[v].key ? kKindSeekPoint : kKindFrame);
                // The audio stored before the frame lasts as long as the frame's real time, to half a packet.
                if (a > 0 && int64_t(a) < A)
                    QVERIFY2(std::abs(double(a) * real - double(src.video[v].time - t0)) <= real / 2 + 1,
                             qPrintable(QStringLiteral("video %1 after %2 audio packets").arg(v).arg(a)));
                ++v;
            }
            const AVIndexEntry* e = nullptr;
            // The counter has already moved past this packet, hence the minus 1.
            const int ordinal = int(d.stream == 0 ? a - 1 : v - 1);
            e = avformat_index_get_entry(ctx->streams[d.stream], ordinal);
            QVERIFY(e);
            QCOMPARE(e->pos, d.pos);
            QCOMPARE(e->timestamp, d.pts);
            QCOMPARE(int(e->size), d.size + 1);
        }
        // With the loop above, this shows that the index has no entries beyond the packets
        // delivered.
        QCOMPARE(avformat_index_get_entries_count(ctx->streams[0]), int(A));
        if (video) QCOMPARE(avformat_index_get_entries_count(ctx->streams[1]), int(src.video.size()));
    }

    // Checks the tool's JSON twice: the stream fields against the settings and the source file,
    // the packet list against what the engine reads from the same file.
    void inspect() {
        const QString out = Path("inspect.mova");
        QVERIFY(!Make(clip, out).isEmpty());
        const Run run = Tool({"inspect", out, "--id", kHex});
        QCOMPARE(run.code, 0);
        const QJsonObject j = Json(run.out);
        QCOMPARE(j["header"].toObject()["version"].toInt(), 3);
        QCOMPARE(j["header"].toObject()["length"].toInt(), 184);
        const QJsonArray streams = j["streams"].toArray();
        QCOMPARE(streams.size(), 2);
        const Source src = ReadSource(clip);
        const QJsonObject as = streams[0].toObject(), vs = streams[1].toObject();
        QCOMPARE(as["codec"].toString(), QStringLiteral("aac"));
        QCOMPARE(as["tag"].toString(), QStringLiteral("mp4a"));
        QCOMPARE(as["time_base"].toArray(), (QJsonArray{1, 1000000}));
        QCOMPARE(as["sample_format"].toString(), QStringLiteral("fltp"));
        QCOMPARE(as["channels"].toInt(), 2);
        QCOMPARE(as["sample_rate"].toInt(), 48000);
        QCOMPARE(as["extradata"].toString().toLatin1(), src.audioExtradata.toHex());
        QCOMPARE(vs["codec"].toString(), QStringLiteral("h264"));
        QCOMPARE(vs["tag"].toString(), QStringLiteral("avc1"));
        QCOMPARE(vs["width"].toInt(), 320);
        QCOMPARE(vs["height"].toInt(), 180);
        QCOMPARE(vs["pixel_format"].toString(), QStringLiteral("yuv420p"));
        // The rate follows from the packet count over the duration, 75 frames in 3 s.
        QCOMPARE(vs["frame_rate"].toArray(), (QJsonArray{25, 1}));
        QCOMPARE(vs["extradata"].toString().toLatin1(), src.videoExtradata.toHex());
        QCOMPARE(qint64(vs["duration"].toDouble()), qint64(3000000));

        Read r;
        QVERIFY(OpenMade(out, r));
        const std::vector<Delivered> got = ReadAll(r.ctx.get());
        const QJsonArray packets = j["packets"].toArray();
        QCOMPARE(size_t(packets.size()), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const QJsonObject p = packets[int(i)].toObject();
            QCOMPARE(p["stream"].toInt(), got[i].stream);
            QCOMPARE(qint64(p["pts"].toDouble()), qint64(got[i].pts));
            QCOMPARE(p["size"].toInt(), got[i].size);
            QCOMPARE(p["flags"].toInt(), got[i].flags);
            QCOMPARE(qint64(p["pos"].toDouble()), qint64(got[i].pos));
            QCOMPARE(p["kind"].toInt(), got[i].kind);
            // No clip packets were asked for, so none may be reported.
            QCOMPARE(p["clip"].toBool(), false);
        }
    }

    void inspectErrors_data() {
        // Each row names a change to the file or the id and gives the error code, its detail and
        // whether the output still describes the header.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("hasHeader");
        QTest::newRow("other item") << "id" << 15 << 0 << false;
        // One byte less than the 184 that inspect reports as a header length.
        QTest::newRow("183 bytes") << "cut183" << 12 << 99 << false;
        QTest::newRow("version 4 (damage)") << "v4" << 15 << 0 << false;
        // The header is intact here, so it is reported along with the error, and the detail is
        // FFmpeg's error from opening the container.
        QTest::newRow("container cut short") << "cut200" << 602 << AVERROR_EXIT << true;
    }
    void inspectErrors() {
        QFETCH(QString, change);
        QFETCH(int, code);
        QFETCH(int, detail);
        QFETCH(bool, hasHeader);
        const QString out = Path("errors.mova");
        // The rows share one file name and damage the file, so each starts from a fresh one.
        QFile::remove(out);
        QVERIFY(!Make(tone, out, {"--version", "0"}).isEmpty()); // version 0: patches keep the header valid
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (change == QLatin1String("cut183")) bytes = bytes.left(183);
        if (change == QLatin1String("cut200")) bytes = bytes.left(200);
        // The first byte of the file is the version.
        if (change == QLatin1String("v4")) bytes[0] = 4;
        f.resize(0);
        // resize() does not move the position, which readAll() left at the old end. Without the
        // seek the bytes would be written there, behind a gap.
        f.seek(0);
        f.write(bytes);
        f.close();
        QString id = kHex;
        if (change == QLatin1String("id")) {
            // Version 0 is never examined: check a version-3 file instead.
            QVERIFY(!Make(tone, out, {"--version", "3"}).isEmpty());
            id = QStringLiteral("ffffffffffffffffffffffff");
        }
        const Run run = Tool({"inspect", out, "--id", id});
        // The tool fails with exit code 1 but still prints JSON, so the error is read from
        // standard output.
        QCOMPARE(run.code, 1);
        const QJsonObject j = Json(run.out);
        QCOMPARE(j["error"].toObject()["code"].toInt(), code);
        QCOMPARE(j["error"].toObject()["detail"].toInt(), detail);
        QCOMPARE(j.contains("header"), hasHeader);
    }

    void clips_data() {
        // The two ways to mark a clip packet, as told apart by ParseClipPacket.
        QTest::addColumn<QString>("form");
        QTest::newRow("four zero bytes") << "zero";
        QTest::newRow("flag 0x20") << "flag";
    }
    void clips() {
        QFETCH(QString, form);
        const QString out = Path("clips-" + form + ".mova");
        const QJsonObject made = Make(clip, out, {"--clip-every", "5", "--clip-form", form});
        QVERIFY(made["clip_packets"].toInt() > 0);
        Read r;
        QVERIFY(OpenMade(out, r));
        // k counts audio packets only, because the video packets between them do not count towards
        // --clip-every.
        int k = 0, clips = 0;
        for (const Delivered& d : ReadAll(r.ctx.get())) {
            if (d.stream != 0) continue;
            const auto c =
                ParseClipPacket(reinterpret_cast<const uint8_t*>(d.data.constData()), d.size, d.flags);
            // With 5, the clip packets are audio packets 4, 9, 14 and so on.
            QCOMPARE(c.has_value(), k % 5 == 4);
            if (c) {
                // 26,048 = 24,000 + 2 × 1,024: the window of h = 1 and b = 2 at 48 kHz, within a
                // clip of 5 s.
                QCOMPARE(ClipWindowStart(*c, 48000, 5 * 48000), int64_t(26048));
                // The zero form must be recognised by its bytes alone, so the flag may not be set
                // there.
                QCOMPARE(bool(d.flags & 0x20), form == QLatin1String("flag"));
                ++clips;
            }
            ++k;
        }
        // Three counts have to agree: the summary of make, the engine's parser and, below, the
        // list printed by inspect.
        QCOMPARE(clips, made["clip_packets"].toInt());
        const QJsonArray packets = Json(Tool({"inspect", out, "--id", kHex}).out)["packets"].toArray();
        int marked = 0;
        for (const QJsonValue& p : packets)
            marked += p.toObject()["clip"].toBool() ? 1 : 0;
        QCOMPARE(marked, clips);
    }

    void seekCommand_data() {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cursor");
        // 18 rows: near the start, in the middle and near the end, in the modes nearest (0), back
        // (1) and forward (16), each from the start and from packet 60.
        for (qint64 t : {qint64(0), qint64(1500000), qint64(2900000)})
            for (int mode : {0, 1, 16})
                for (int cursor : {0, 60})
                    QTest::addRow("%lld us, mode %d, from %d", t, mode, cursor) << t << mode << cursor;
    }
    void seekCommand() {
        QFETCH(qint64, time);
        QFETCH(int, mode);
        QFETCH(int, cursor);
        const QString out = Path("seek.mova");
        // The file is not changed by the test, so the first row makes it and the others reuse it.
        if (!QFile::exists(out)) QVERIFY(!Make(clip, out).isEmpty());
        const Run run = Tool({"seek", out, "--id", kHex, "--time", QString::number(time), "--mode",
                              QString::number(mode), "--cursor", QString::number(cursor)});
        QCOMPARE(run.code, 0);
        Read r;
        QVERIFY(OpenMade(out, r));
        ff::Packet pkt;
        // Brings the engine to the cursor given to the tool, since the modes back and forward
        // depend on it.
        for (int i = 0; i < cursor; ++i) {
            QCOMPARE(av_read_frame(r.ctx.get(), pkt.get()), 0);
            pkt.Unref();
        }
        QCOMPARE(av_seek_frame(r.ctx.get(), 1, time, mode), 0);
        // After a seek the cursor is the number of the chosen packet, the same number the tool
        // prints.
        QCOMPARE(run.out.trimmed().toLongLong(), qint64(MovaCursor(r.ctx.get())));
    }

    void availableCommand() {
        const QString out = Path("available.mova");
        QVERIFY(!Make(clip, out).isEmpty());
        const qint64 size = QFileInfo(out).size();
        // Counts of file bytes, header included. The step down from 40,000 to 20,000 makes the
        // remembered cursor walk back, so the tool has to keep one cursor over all --bytes of a
        // run to give the same answers.
        const QList<qint64> bytes{0, 184 + 2000, 184 + 40000, 184 + 20000, size / 2, size};
        QStringList args{"available", out, "--id", kHex};
        for (qint64 b : bytes)
            args << "--bytes" << QString::number(b);
        const Run run = Tool(args);
        QCOMPARE(run.code, 0);
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        QCOMPARE(lines.size(), bytes.size());
        Read r;
        QVERIFY(OpenMade(out, r));
        int64_t cursor = 0;
        // 184 is taken off because SecondsAvailable counts from the start of the container. The
        // first value becomes negative and has to give 0.
        for (int i = 0; i < bytes.size(); ++i)
            QCOMPARE(lines[i].toLongLong(),
                     qint64(SecondsAvailable(r.ctx->streams[0], bytes[i] - 184, cursor, 3)));
        QCOMPARE(lines.last().toLongLong(), qint64(3));
        QCOMPARE(lines.first().toLongLong(), qint64(0));
    }

    void lowVariantIntoFolder() {
        // An existing folder as output makes the tool choose the file name: the id, an L for the
        // low variant and the extension.
        QDir(tmp.path()).mkdir("course");
        const QJsonObject made = Make(tone, Path("course"), {"--low"});
        QCOMPARE(made["low"].toBool(), true);
        QVERIFY(QFile::exists(Path("course/" + kHex + "L.mova")));
    }

    void sizeFields() {
        const QString wide = Path("wide.mova");
        // Nibble 7 means four size bytes per entry, so the table grows while the packets stay the
        // same.
        QVERIFY(!Make(clip, wide, {"--size-nibble", "7"}).isEmpty());
        const QString narrow = Path("narrow.mova");
        QVERIFY(!Make(clip, narrow).isEmpty());
        Read a, b;
        QVERIFY(OpenMade(wide, a));
        QVERIFY(OpenMade(narrow, b));
        const std::vector<Delivered> x = ReadAll(a.ctx.get()), y = ReadAll(b.ctx.get());
        QCOMPARE(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i)
            QCOMPARE(x[i].data, y[i].data);
        // Shows that the option took effect; equal payloads alone would also pass if it were
        // ignored.
        QVERIFY(QFileInfo(wide).size() > QFileInfo(narrow).size());
        // Packets of the clip do not fit a one-byte size field.
        const Run run = Tool({"make", clip, Path("tiny.mova"), "--id", kHex, "--size-nibble", "1"});
        // One byte holds sizes up to 255. The tool has to fail here, as a shortened size would
        // shift every later packet.
        QCOMPARE(run.code, 1);
    }

    void refuses_data() {
        // The second column is text that must appear in the error output.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("why");
        QTest::newRow("FLAC audio") << "flac"
                                    << "not AAC";
        QTest::newRow("MPEG-4 part 2 video") << "mpeg4"
                                             << "not H.264";
        QTest::newRow("missing file") << "missing"
                                      << "cannot open";
    }
    void refuses() {
        QFETCH(QString, which);
        QFETCH(QString, why);
        const QString in = which == QLatin1String("flac")    ? flac
                           : which == QLatin1String("mpeg4") ? mpeg4
                                                             : Path("missing.mp4");
        const QString out = Path("refused.mova");
        const Run run = Tool({"make", in, out, "--id", kHex});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(why.toUtf8()), run.err.constData());
        // For a wrong codec the message includes an ffmpeg command line; for a missing file this
        // is not required.
        if (which != QLatin1String("missing")) QVERIFY(run.err.contains("ffmpeg -i"));
        // A refused source must not leave an output file that could be taken for a finished one.
        QVERIFY(!QFile::exists(out));
        // A bad argument gives exit code 2, apart from the 1 for a source that cannot be packed.
        QCOMPARE(Tool({"make", clip, out, "--id", "0123"}).code, 2); // not 24 hex digits
    }
};

// No GUI application is created, but QProcess still gets the core application that this macro sets
// up.
QTEST_GUILESS_MAIN(TestPack)
#include "tst_pack.moc"
