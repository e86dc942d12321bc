// The "mova" demuxer: container parsing, packets, index, seeking, availability,
// clip packets and damaged containers.
#include "engine/media/Mova.h"
#include "engine/media/MovaWriter.h"

#include <QtTest>
#include <cstring>

// QtTest keeps the cells of a data table as values of registered meta types, so the vector columns
// of interleave_data need this declaration.
Q_DECLARE_METATYPE(std::vector<int64_t>)

namespace {

// Frame kinds from a pattern: space-separated tokens, each a run of kind digits
// optionally repeated, e.g. "2 01*3 0" = 2 0 1 0 1 0 1 0.
std::vector<int> Kinds(const QString& pattern) {
    // The repeat count applies to the whole run of digits, not to its last one: "01*3" gives 0 1 0
    // 1 0 1. The digits mean 0 audio, 1 video frame, 2 key frame that is a seek point, 3 key frame
    // that is none.
    std::vector<int> out;
    for (const QString& token : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('*'));
        // A token without a star counts once; a count that does not parse becomes 0 and its run
        // vanishes from the pattern.
        const int times = parts.size() > 1 ? parts[1].toInt() : 1;
        for (int t = 0; t < times; ++t)
            for (QChar c : parts[0])
                out.push_back(c.digitValue());
    }
    return out;
}

// The bytes depend on both the packet number and the offset, so a packet read from a wrong
// position or taken for its neighbour fails the comparison. Packet 1 starts 32, 39, 46; packet 2
// starts 63, 70, 77.
QByteArray Payload(int i, int size) {
    QByteArray p(size, '\0');
    for (int k = 0; k < size; ++k)
        p[k] = char((i * 31 + k * 7 + 1) & 0xFF);
    // Packet 33 is the first one this touches: 33 × 31 + 1 = 1024, whose low byte is 0.
    if (size > 0 && p[0] == '\0') p[0] = 1; // never the four-zero clip form by accident
    return p;
}

// Without a payload size the sizes run from 10 to 16 bytes and start over, so neighbours differ in
// length and a position computed from the wrong entry shows. The last field is the size nibble;
// tests that need a certain table width overwrite the -1, and readsPackets relies on such small
// packets taking two table bytes each with it.
std::vector<MovaEntry> Entries(const std::vector<int>& kinds, int payloadSize = -1) {
    std::vector<MovaEntry> out;
    for (size_t i = 0; i < kinds.size(); ++i)
        out.push_back({kinds[i], 0, Payload(int(i), payloadSize >= 0 ? payloadSize : 10 + int(i % 7)), -1});
    return out;
}

// Leaves the audio and video counts at their defaults. Tests that want a header disagreeing with
// its table set them afterwards.
MovaParams Params(uint32_t seconds, bool video = true) {
    MovaParams p;
    p.seconds = seconds;
    p.sampleFormat = 8; // fltp
    p.audioExtradata = QByteArray::fromHex("1190");
    p.channels = 2;
    p.sampleRate = 48000;
    p.video = video;
    p.pixelFormat = 0; // yuv420p
    p.videoExtradata = QByteArray::fromHex("0164000cffe1");
    p.width = 320;
    p.height = 180;
    return p;
}

// Keeps the I/O alive for as long as the context that reads through it. The result is stored
// rather than checked, so the same helper serves opens that are meant to fail.
struct Opened {
    std::unique_ptr<MediaStreamIO> io;
    ff::FormatPtr ctx; // after io: closed first
    int result = 0;
};

// With knownSize false the stream does not tell its length, so a container can then be refused
// only for what is read from it. Callers look at the result first, as a failed open leaves ctx
// null.
Opened Open(const QByteArray& bytes, bool knownSize = true) {
    Opened o;
    o.io = MediaStreamIO::FromBytes(bytes, knownSize);
    o.result = OpenMediaStream(o.io->get(), o.ctx);
    return o;
}

// Describes a packet table to ChooseSeekPacket directly, without building a container. The pattern
// needs at least one audio packet, because D is divided by their number.
SeekView View(const std::vector<int>& kinds, int64_t S, bool video = true) {
    auto audio = std::make_shared<std::vector<int64_t>>();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == 0) audio->push_back(int64_t(i));
    SeekView v;
    v.count = int64_t(kinds.size());
    // Captured by value, so the view stays usable after the caller's vector is gone.
    v.kind = [kinds](int64_t i) { return kinds[size_t(i)]; };
    v.audioCount = int64_t(audio->size());
    // Copies of the view share this one list through the shared pointer, which also keeps it alive
    // after View returns.
    v.audioAt = [audio](int64_t k) { return (*audio)[size_t(k)]; };
    v.video = video;
    v.A = v.audioCount;
    v.S = S;
    // Whole microseconds, rounded down, from the A and S set just above: 7 s over 7 audio packets
    // gives 1,000,000.
    v.D = S * 1000000 / v.A;
    return v;
}

// The offset at which the packet table starts. With the values of Params it is 22 + 2 + 12 + 6 =
// 42 bytes, or 24 without video.
int64_t ContainerHeadSize(const MovaParams& p) {
    return 22 + p.audioExtradata.size() + (p.video ? 12 + p.videoExtradata.size() : 0);
}

// Expected times of the packets in table order: audio k at k × D, video at the
// time of the next audio packet.
std::vector<int64_t> Times(const std::vector<int>& kinds, int64_t D) {
    std::vector<int64_t> t;
    int64_t audio = 0;
    for (int k : kinds) {
        // The time is stored before the counter moves, which gives a video packet the time of the
        // audio packet after it. For kinds 2 1 0 3 0 and D = 250,000 the times are 0, 0, 0,
        // 250,000 and 250,000; video after the last audio packet gets A × D.
        t.push_back(audio * D);
        if (k == 0) ++audio;
    }
    return t;
}

// Custom I/O over bytes that answers "try again" once when a read reaches failAt,
// as the streaming source does while a seek is pending.
struct Stutter {
    QByteArray bytes;
    int64_t pos = 0;
    // A negative value disarms the stutter, which lets a test open the stream undisturbed and set
    // the position later.
    int64_t failAt = -1;
    static int Read(void* o, uint8_t* buf, int n) {
        auto* s = static_cast<Stutter*>(o);
        // True when the requested range covers failAt, wherever in the range it lies. The position
        // stays where it was, so the repeated read returns the same bytes.
        if (s->failAt >= 0 && s->pos <= s->failAt && s->pos + n > s->failAt) {
            // Cleared before returning; otherwise the retry would cover failAt again and never get
            // past it.
            s->failAt = -1;
            return AVERROR(EAGAIN);
        }
        const int got = int(std::min<int64_t>(n, s->bytes.size() - s->pos));
        // FFmpeg expects AVERROR_EOF at the end, not a count of 0. A position beyond the end gives
        // a negative count and ends here too.
        if (got <= 0) return AVERROR_EOF;
        std::memcpy(buf, s->bytes.constData() + s->pos, size_t(got));
        s->pos += got;
        return got;
    }
    static int64_t Seek(void* o, int64_t offset, int whence) {
        auto* s = static_cast<Stutter*>(o);
        // A question about the total size, which must not move the position.
        if (whence == AVSEEK_SIZE) return s->bytes.size();
        // AVSEEK_FORCE may be combined with the origin, so it is masked off before the comparison.
        // Relative and end-based seeks are refused.
        if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return AVERROR(EINVAL);
        return s->pos = offset;
    }
};

} // namespace

// The tests build containers in memory from kind patterns, open them through MediaStreamIO and
// compare what FFmpeg delivers with values worked out from the same pattern. Functions ending in
// _data fill the rows for the test of the same name, which runs once per row.
class TestMova : public QObject {
    Q_OBJECT
private slots:
    // The level holds for the whole process, so the opens that are meant to fail further down stay
    // quiet as well.
    void initTestCase() { av_log_set_level(AV_LOG_QUIET); }

    // Streams, packets and index of a container with video before the first and
    // after the last audio packet, a key frame that is no seek point and a clip flag.
    void readsPackets() {
        // Four audio and six video packets in one second, which is where the frame rates 4/1 and
        // 6/1 below come from.
        const std::vector<int> kinds = Kinds("2 1 0 3 0 0 1 0 2 1");
        std::vector<MovaEntry> entries = Entries(kinds);
        // Entry 5 is the third audio packet. Its payload does not start with zero bytes, so the
        // flag alone makes it a clip packet.
        entries[5].flags = 0x20;
        const MovaParams p = Params(1);
        const QByteArray bytes = Container(p, entries);
        QVERIFY(!bytes.isEmpty());
        Opened o = Open(bytes);
        QCOMPARE(o.result, 0);
        AVFormatContext* ctx = o.ctx.get();
        QCOMPARE(QByteArray(ctx->iformat->name), QByteArray("mova"));
        QCOMPARE(ctx->nb_streams, 2u);
        QCOMPARE(ctx->duration, int64_t(1000000));

        const AVStream* as = ctx->streams[0];
        const AVStream* vs = ctx->streams[1];
        QCOMPARE(as->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        QCOMPARE(as->codecpar->codec_id, AV_CODEC_ID_AAC);
        QCOMPARE(as->codecpar->codec_tag, uint32_t(MKTAG('m', 'p', '4', 'a')));
        QCOMPARE(as->codecpar->format, 8);
        QCOMPARE(as->codecpar->ch_layout.nb_channels, 2);
        QCOMPARE(as->codecpar->sample_rate, 48000);
        QCOMPARE(
            QByteArray(reinterpret_cast<const char*>(as->codecpar->extradata), as->codecpar->extradata_size),
            p.audioExtradata);
        QCOMPARE(vs->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        QCOMPARE(vs->codecpar->codec_id, AV_CODEC_ID_H264);
        QCOMPARE(vs->codecpar->codec_tag, uint32_t(MKTAG('a', 'v', 'c', '1')));
        QCOMPARE(vs->codecpar->format, 0);
        QCOMPARE(vs->codecpar->width, 320);
        QCOMPARE(vs->codecpar->height, 180);
        QCOMPARE(
            QByteArray(reinterpret_cast<const char*>(vs->codecpar->extradata), vs->codecpar->extradata_size),
            p.videoExtradata);
        for (const AVStream* st : {as, vs}) {
            QCOMPARE(st->time_base.num, 1);
            QCOMPARE(st->time_base.den, 1000000);
            QCOMPARE(st->start_time, int64_t(0));
            QCOMPARE(st->duration, int64_t(1000000));
        }
        // Compared as fractions, so an unreduced value such as 8/2 would pass too.
        QCOMPARE(av_cmp_q(as->avg_frame_rate, AVRational{4, 1}), 0);
        QCOMPARE(av_cmp_q(as->r_frame_rate, AVRational{4, 1}), 0);
        QCOMPARE(av_cmp_q(vs->avg_frame_rate, AVRational{6, 1}), 0);

        // D = 1,000,000 / 4.
        const std::vector<int64_t> times = Times(kinds, 250000);
        QCOMPARE(times.front(), int64_t(0));
        QCOMPARE(times.back(), int64_t(1000000)); // after the last audio packet: A × D
        // Two table bytes per entry, one for nibble and kind and one for the size: 42 + 2 × 10 =
        // 62.
        const int64_t first = ContainerHeadSize(p) + 2 * int64_t(kinds.size());
        int64_t pos = first;
        // One counter per stream, because each stream's index numbers its own packets while the
        // table mixes both kinds.
        int ordinal[2] = {0, 0};
        ff::Packet pkt;
        for (size_t i = 0; i < kinds.size(); ++i) {
            QCOMPARE(av_read_frame(ctx, pkt.get()), 0);
            const int stream = kinds[i] == 0 ? 0 : 1;
            QCOMPARE(pkt->stream_index, stream);
            QCOMPARE(pkt->pts, times[i]);
            QCOMPARE(pkt->dts, times[i]);
            QCOMPARE(pkt->pos, pos);
            // Audio packets and both sorts of key frame carry the key flag; plain frames of kind 1
            // do not.
            const int key = kinds[i] == 1 ? 0 : AV_PKT_FLAG_KEY;
            // The flags of the container entry reach the reader combined with the key flag, so
            // code looking for 0x20 must mask it out and not compare the whole value.
            QCOMPARE(pkt->flags, key | entries[i].flags);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size), entries[i].payload);
            QCOMPARE(ParseClipPacket(pkt.get()).has_value(), i == 5);

            AVStream* st = ctx->streams[stream];
            const AVIndexEntry* e = avformat_index_get_entry(st, ordinal[stream]++);
            QVERIFY(e);
            QCOMPARE(e->pos, pos);
            QCOMPARE(e->timestamp, times[i]);
            // A packet takes one byte more in the container than its payload. The index size and
            // the positions count that byte, pkt->size does not: the first packet starts at 62
            // with 10 bytes of payload, so the second starts at 73.
            QCOMPARE(int(e->size), entries[i].payload.size() + 1);
            // The two flag bits of an index entry hold the packet kind here, not FFmpeg's AVINDEX_
            // meanings. A plain frame is stored as 1, the value FFmpeg uses for a key frame, so
            // generic index searches must not be trusted with it.
            QCOMPARE(e->flags & 3, kinds[i]);
            // Leads from an audio ordinal back to the packet's place among both streams: audio 2
            // of this pattern is table entry 5.
            if (stream == 0) QCOMPARE(e->min_distance, int(i)); // the table number
            pos += entries[i].payload.size() + 1;
            pkt.Unref();
        }
        QCOMPARE(avformat_index_get_entries_count(ctx->streams[0]), ordinal[0]);
        QCOMPARE(avformat_index_get_entries_count(ctx->streams[1]), ordinal[1]);
        // Read twice, since the end has to hold on a second call and not start over or turn into
        // another error.
        QCOMPARE(av_read_frame(ctx, pkt.get()), AVERROR_EOF);
        QCOMPARE(av_read_frame(ctx, pkt.get()), AVERROR_EOF);
    }

    void audioOnly() {
        const std::vector<int> kinds = Kinds("0*6");
        const std::vector<MovaEntry> entries = Entries(kinds);
        // Without a video block the context has a single stream, and six packets in 3 s make D =
        // 500,000.
        Opened o = Open(Container(Params(3, false), entries));
        QCOMPARE(o.result, 0);
        QCOMPARE(o.ctx->nb_streams, 1u);
        QCOMPARE(avformat_index_get_entries_count(o.ctx->streams[0]), 6);
        // D = 500,000: any mode lands on T / D.
        for (int mode : {kSeekNearest, kSeekBack, kSeekForward, AVSEEK_FLAG_ANY}) {
            // 1,700,000 / 500,000 rounds down to packet 3, which starts at 1,500,000. The context
            // is reused for all four modes, so from the second round on the seek starts with the
            // cursor at 4, left there by the read.
            QCOMPARE(av_seek_frame(o.ctx.get(), 0, 1700000, mode), 0);
            QCOMPARE(MovaCursor(o.ctx.get()), int64_t(3));
            ff::Packet pkt;
            QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), 0);
            QCOMPARE(pkt->pts, int64_t(1500000));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size), entries[3].payload);
        }
    }

    void sizeWidths_data() {
        QTest::addColumn<int>("nibble");
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("width");
        for (int n = 0; n <= 15; ++n) {
            // Nibbles 1 to 3 give the number of size bytes directly; 0 and 4 to 15 mean four
            // bytes.
            const int width = n >= 1 && n <= 3 ? n : 4;
            QTest::addRow("nibble %d", n) << n << 200 << width;
        }
        // These sizes do not fit one byte less: 300 is above 255 and 70,000 above 65,535, so a
        // dropped high byte would show in the payload comparison.
        QTest::newRow("nibble 2, 300 bytes") << 2 << 300 << 2;
        QTest::newRow("nibble 3, 70000 bytes") << 3 << 70000 << 3;
        QTest::newRow("nibble 9, 70000 bytes") << 9 << 70000 << 4;
    }
    void sizeWidths() {
        QFETCH(int, nibble);
        QFETCH(int, payload);
        QFETCH(int, width);
        QCOMPARE(SizeWidth(nibble), width);
        const std::vector<int> kinds = Kinds("2 0 1 0");
        std::vector<MovaEntry> entries = Entries(kinds, payload);
        // All entries get the nibble, so the table length can be computed as four equal entries.
        for (MovaEntry& e : entries)
            e.sizeNibble = nibble;
        const MovaParams p = Params(1);
        const QByteArray bytes = Container(p, entries);
        QVERIFY(!bytes.isEmpty());
        // The cast comes before the shift because char may be signed. Nibble 9 with kind 2 is
        // stored as 0x92, which as a negative char would not shift down to 9.
        QCOMPARE(uint8_t(bytes[int(ContainerHeadSize(p))]) >> 4, nibble);
        Opened o = Open(bytes);
        QCOMPARE(o.result, 0);
        // The first packet starts right after a table of 4 × (1 + width) bytes.
        const AVIndexEntry* e = avformat_index_get_entry(o.ctx->streams[1], 0);
        QVERIFY(e);
        // For width 1 the first packet starts at 42 + 4 × 2 = 50, for width 4 at 42 + 4 × 5 = 62.
        // It is a key frame, hence the lookup in the video stream's index.
        QCOMPARE(e->pos, ContainerHeadSize(p) + 4 * (1 + width));
        ff::Packet pkt;
        for (const MovaEntry& m : entries) {
            QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), 0);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size), m.payload);
            pkt.Unref();
        }
    }

    // Damaged or hostile containers fail the open cleanly, without reading past
    // the bytes or allocating for counts the stream cannot hold.
    void damaged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("knownSize");
        QTest::addColumn<int>("error");
        const std::vector<int> kinds = Kinds("2 0 1 0 1 0");
        const MovaParams p = Params(1);
        std::vector<MovaEntry> entries = Entries(kinds);
        for (MovaEntry& e : entries)
            e.sizeNibble = 1; // two table bytes per entry
        const QByteArray good = Container(p, entries);
        // With two bytes per entry, the kind and nibble of entry i sit at table + 2i and its size
        // at table + 2i + 1. The rows below patch and cut by these offsets.
        const int table = int(ContainerHeadSize(p));
        // Overwrites in place and keeps the length, so everything outside the patched bytes stays
        // as in the good container.
        const auto patched = [&](int at, QByteArray with) {
            QByteArray b = good;
            b.replace(at, with.size(), with);
            return b;
        };
        // The counts set in q go into the header while the table is still written from the six
        // entries. That is how these rows make the header disagree with its content.
        MovaParams q = p;
        q.audioCount = 0;
        QTest::newRow("A = 0") << Container(q, entries) << true << AVERROR_INVALIDDATA;
        q = p;
        q.seconds = 0;
        QTest::newRow("S = 0") << Container(q, entries) << true << AVERROR_INVALIDDATA;
        q = p;
        q.audioCount = 1000001; // D = 1,000,000 / A = 0
        // The size is untold, so the refusal cannot come from comparing the count with the
        // stream's length.
        QTest::newRow("D = 0") << Container(q, entries) << false << AVERROR_INVALIDDATA;
        q = p;
        q.audioCount = 100000;
        // 100,000 audio packets need at least 200,000 table bytes, far more than the container
        // has. D is still 10 here, so the zero-D rule is not what refuses it.
        QTest::newRow("counts beyond the stream") << Container(q, entries) << true << AVERROR_INVALIDDATA;
        q.audioCount = 0x3FFFFFF0;
        q.seconds = 4000000000u;
        // The cut falls right after the six real entries. With no length to compare against,
        // reading must run into the end of the data and report AVERROR_EXIT, and must not first
        // reserve memory for a billion entries. The large S keeps D above 0.
        QTest::newRow("counts beyond the stream, size untold")
            << Container(q, entries).left(table + 12) << false << AVERROR_EXIT;
        q.audioCount = 0xFFFFFFFF;
        q.videoCount = 0xFFFFFFFF;
        q.seconds = 0xFFFFFFFF;
        // S equals A, so D is a plain 1,000,000, and the size is untold: the counts by themselves
        // have to be refused.
        QTest::newRow("counts beyond any stream") << Container(q, entries) << false << AVERROR_INVALIDDATA;
        // Cut in the middle of the third entry. The same bytes appear twice, because the error
        // depends on the size being told: untold, the read hits the end; told, the counts already
        // fail against the length.
        QTest::newRow("table ends early") << good.left(table + 5) << false << AVERROR_EXIT;
        QTest::newRow("table ends early, size told") << good.left(table + 5) << true << AVERROR_INVALIDDATA;
        // Even with the size told, this and the next row give AVERROR_EXIT, as the bytes run out
        // before the header is complete.
        QTest::newRow("container header ends early") << good.left(12) << true << AVERROR_EXIT;
        QTest::newRow("extradata ends early") << good.left(19) << true << AVERROR_EXIT;
        QTest::newRow("video block ends early") << good.left(table - 3) << false << AVERROR_EXIT;
        QTest::newRow("packet of size 0")
            << patched(table + 1, QByteArray(1, '\0')) << true << AVERROR_INVALIDDATA;
        // The low half of the byte is the kind and the high half the nibble, so 0x15 changes the
        // kind to 5 and keeps the one-byte size.
        QTest::newRow("frame kind 5") << patched(table, QByteArray(1, '\x15')) << true << AVERROR_INVALIDDATA;
        // A first packet of 255 bytes starting at 54 cannot fit a container of 135 bytes.
        QTest::newRow("packets beyond the stream")
            << patched(table + 1, QByteArray(1, '\xFF')) << true << AVERROR_INVALIDDATA;
        // Nibble 4 and the size 0x40000000, high byte first: exactly 2^30, one above the limit.
        QTest::newRow("size above 2^30 - 1")
            << patched(table, QByteArray::fromHex("4040000000")) << false << AVERROR_INVALIDDATA;
        // Six entries with four size bytes, three video and three audio as the header says, each
        // of the largest size allowed. The packets start at 42 + 30 = 72, and after four of them
        // the position is 72 + 4 × (2^30 - 1), past 2^32. No single entry is wrong; only the sum
        // is.
        QByteArray wide = good.left(table);
        for (int i = 0; i < 6; ++i)
            wide += QByteArray::fromHex(i % 2 ? "003fffffff" : "023fffffff");
        QTest::newRow("positions beyond 32 bits") << wide << false << AVERROR_INVALIDDATA;
        q = p;
        q.audioCount = 1;
        q.videoCount = 1;
        // The counts add up to the two entries present, but both are video, so the audio packet
        // promised by the header is missing.
        QTest::newRow("no audio packet in the list")
            << Container(q, std::vector<MovaEntry>{{2, 0, "a", -1}, {1, 0, "b", -1}}) << true
            << AVERROR_INVALIDDATA;
        QTest::newRow("not a container")
            << QByteArray("mp3s and more bytes than that") << true << AVERROR_INVALIDDATA;
        QTest::newRow("empty") << QByteArray() << true << AVERROR_INVALIDDATA;
    }
    void damaged() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, knownSize);
        QFETCH(int, error);
        Opened o = Open(bytes, knownSize);
        QCOMPARE(o.result, error);
        // A failed open must leave no half-built context behind for the caller to use.
        QVERIFY(!o.ctx);
    }

    // An entry whose kind has all its count filled is skipped.
    void skipsEntriesBeyondCounts() {
        MovaParams p = Params(1);
        p.audioCount = 1;
        p.videoCount = 1;
        // The counts promise one packet of each kind, two entries in total, while the table holds
        // two audio packets. The second finds the audio count filled and is not put in the video
        // place either.
        const std::vector<MovaEntry> entries{{0, 0, "first", -1}, {0, 0, "second", -1}};
        Opened o = Open(Container(p, entries));
        QCOMPARE(o.result, 0);
        QCOMPARE(avformat_index_get_entries_count(o.ctx->streams[0]), 1);
        // The video stream exists because the header announces it, but its index stays empty.
        QCOMPARE(avformat_index_get_entries_count(o.ctx->streams[1]), 0);
        ff::Packet pkt;
        QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size), QByteArray("first"));
        pkt.Unref();
        QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), AVERROR_EOF);
    }

    // A packet whose bytes run past the end of a complete stream ends the stream;
    // "try again" from the I/O is passed on and the same packet is read next time.
    void endAndTryAgain() {
        const std::vector<int> kinds = Kinds("2 0 1 0");
        const std::vector<MovaEntry> entries = Entries(kinds, 3000); // beyond one fill of a 4 KiB buffer
        const QByteArray bytes = Container(Params(1), entries);
        // The last 3 bytes belong to the fourth packet, so three packets are intact. The size has
        // to stay untold, since a told length would refuse the container at open, as in the
        // "packets beyond the stream" row.
        Opened o = Open(bytes.left(bytes.size() - 3), false);
        QCOMPARE(o.result, 0);
        ff::Packet pkt;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), 0);
            pkt.Unref();
        }
        QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), AVERROR_EOF);
        QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), AVERROR_EOF);

        // Uses the complete bytes and starts disarmed.
        Stutter s{bytes, 0, -1};
        // The buffer has to come from av_malloc, because the I/O context takes it over and may
        // replace it.
        auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
        ff::IOPtr io(avio_alloc_context(buffer, 4096, 0, &s, &Stutter::Read, nullptr, &Stutter::Seek));
        // Declared after io, so it is closed before the I/O it reads through.
        ff::FormatPtr ctx;
        QCOMPARE(OpenMediaStream(io.get(), ctx), 0);
        // The third packet starts beyond what the open has buffered: the fill that
        // reaches it answers "try again" once.
        const AVIndexEntry* e = avformat_index_get_entry(ctx->streams[1], 1);
        QVERIFY(e);
        // Two packets of 3001 bytes lie before it, so it starts beyond 6000 and the open's first 4
        // KiB fill cannot have taken it in already.
        QVERIFY(e->pos > 4096);
        // Set after the open; earlier, a read during the open could use up the single "try again".
        s.failAt = e->pos;
        int got = 0, again = 0;
        int r;
        while ((r = av_read_frame(ctx.get(), pkt.get())) != AVERROR_EOF) {
            if (r == AVERROR(EAGAIN)) {
                ++again;
                // got does not move, so the payload check after the retry proves that the packet
                // was neither skipped nor cut.
                continue;
            }
            QCOMPARE(r, 0);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size),
                     entries[size_t(got)].payload);
            ++got;
            pkt.Unref();
        }
        // Four packets and one retry: nothing lost, nothing delivered twice, and the stutter did
        // happen.
        QCOMPARE(got, 4);
        QCOMPARE(again, 1);
    }

    void seekChoice_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("S");
        QTest::addColumn<bool>("video");
        QTest::addColumn<qint64>("T");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("cursor");
        QTest::addColumn<qint64>("expected");
        // 14 packets, seek points at 0, 6, 12; audio k at 2k + 1; D = 1 s, P = 5.
        const QString p1 = QStringLiteral("2 0 1 0 1 0 2 0 1 0 1 0 2 0");
        // T / D picks an audio packet, and its table number is the target. b is the last seek
        // point at or before the target, f the first one after it, c the cursor. Here T = 2 s is
        // audio 2 at 5: b = 0 is five packets away, f = 6 one.
        QTest::newRow("nearest after") << p1 << 7 << true << qint64(2000000) << 0 << qint64(0) << qint64(6);
        // Audio 1 is at 3, three packets from both 0 and 6.
        QTest::newRow("nearest tie goes to f")
            << p1 << 7 << true << qint64(1000000) << 0 << qint64(0) << qint64(6);
        QTest::newRow("nearest before") << p1 << 7 << true << qint64(0) << 0 << qint64(0) << qint64(0);
        // Audio 4 is at 9, again three from either side, now between 6 and 12.
        QTest::newRow("nearest tie later")
            << p1 << 7 << true << qint64(4000000) << 0 << qint64(0) << qint64(12);
        QTest::newRow("nearest close to f")
            << p1 << 7 << true << qint64(5000000) << 0 << qint64(0) << qint64(12);
        // No seek point follows, so the end, 14, stands in for f; reading there gives the end of
        // the stream.
        QTest::newRow("nearest past the end")
            << p1 << 7 << true << qint64(100000000) << 0 << qint64(0) << qint64(14);
        QTest::newRow("nearest, negative time")
            << p1 << 7 << true << qint64(-5000000) << 0 << qint64(9) << qint64(0);
        // T = 4 s puts b at 6 and f at 12 in this row and the next, and the cursor alone changes
        // the answer. From 13, c - P is 8, and b lies before it while f does not.
        QTest::newRow("back picks b") << p1 << 7 << true << qint64(4000000) << 1 << qint64(13) << qint64(6);
        QTest::newRow("back near the start picks f")
            << p1 << 7 << true << qint64(4000000) << 1 << qint64(3) << qint64(12);
        // With T = 0, f is 6, which lies before c - P = 8 as well, so the nearer point f is still
        // a step back.
        QTest::newRow("back with f far behind picks f")
            << p1 << 7 << true << qint64(0) << 1 << qint64(13) << qint64(6);
        // c + P is 5 and b = 6 lies past it, so going to b still moves forward.
        QTest::newRow("forward picks b past c + P")
            << p1 << 7 << true << qint64(4000000) << 16 << qint64(0) << qint64(6);
        // One packet further on, c + P is 6 and b is no longer past it, so f is taken.
        QTest::newRow("forward picks f")
            << p1 << 7 << true << qint64(4000000) << 16 << qint64(1) << qint64(12);
        QTest::newRow("forward from the start")
            << p1 << 7 << true << qint64(0) << 16 << qint64(0) << qint64(6);
        // The target is audio 5 at 11. "nearest close to f" goes to 12 from the same place, but
        // this mode must not pass the target.
        QTest::newRow("at or before picks b")
            << p1 << 7 << true << qint64(5000000) << kSeekAtOrBefore << qint64(0) << qint64(6);
        QTest::newRow("at or before picks b, whatever the cursor")
            << p1 << 7 << true << qint64(1000000) << kSeekAtOrBefore << qint64(13) << qint64(0);
        // No seek point at or before the target.
        const QString p2 = QStringLiteral("0 1 0 1 0 2 0 1 0");
        // The only seek point is at 5, behind audio 0 at 0, so there is no b to choose and even
        // the "at or before" row below ends up after its target.
        QTest::newRow("no b, nearest") << p2 << 5 << true << qint64(0) << 0 << qint64(0) << qint64(5);
        QTest::newRow("no b, back") << p2 << 5 << true << qint64(1000000) << 1 << qint64(9) << qint64(5);
        QTest::newRow("no b, at or before takes f")
            << p2 << 5 << true << qint64(0) << kSeekAtOrBefore << qint64(0) << qint64(5);
        // Audio 3 is at 7: b = 0 is seven packets away and the end, 8, only one, so the end wins.
        QTest::newRow("no f: the end") << QStringLiteral("2 0 1 0 1 0 1 0") << 4 << true << qint64(3000000)
                                       << 0 << qint64(0) << qint64(8);
        // Audio only: T / D whatever the mode, bounded by the end.
        const QString p3 = QStringLiteral("0 0 0 0 0");
        for (int mode : {0, 1, 16})
            QTest::addRow("audio only, mode %d", mode)
                << p3 << 5 << false << qint64(3000000) << mode << qint64(4) << qint64(3);
        // 9 s / 1 s would be packet 9; it is bounded to the count, 5.
        QTest::newRow("audio only past the end")
            << p3 << 5 << false << qint64(9000000) << 0 << qint64(0) << qint64(5);
        // 154 packets, seek points at 0, 21, 142: the last 100 start after 54.
        const QString l1 = QStringLiteral("2 01*10 2 01*60 2 01*5 0");
        // Audio 69 is at 140, so 142 is nearest by far. It lies beyond 154 - 100 = 54, and the
        // choice falls back to b = 21.
        QTest::newRow("last 100: nearest falls back to b")
            << l1 << 76 << true << qint64(69000000) << 0 << qint64(0) << qint64(21);
        QTest::newRow("last 100: back falls back to b")
            << l1 << 76 << true << qint64(69000000) << 1 << qint64(153) << qint64(21);
        // Audio 9 is at 19, and f = 21 is not beyond 54, so the rule leaves it alone.
        QTest::newRow("last 100: before them stays")
            << l1 << 76 << true << qint64(9000000) << 0 << qint64(0) << qint64(21);
        // 141 packets, seek point at 41 = 141 - 100: not beyond, so kept.
        const QString l2 = QStringLiteral("2 01*20 2 01*49 0");
        // Audio 20 is at 42, just after the seek point, which makes 41 the b here; in the next row
        // audio 19 is at 39 and 41 is the f.
        QTest::newRow("last 100: exactly at the limit (b)")
            << l2 << 70 << true << qint64(20000000) << 0 << qint64(0) << qint64(41);
        QTest::newRow("last 100: exactly at the limit (f)")
            << l2 << 70 << true << qint64(19000000) << 0 << qint64(0) << qint64(41);
        // 241 packets, the only seek point at 200: with no b, f is kept.
        const QString l3 = QStringLiteral("01*100 2 01*20");
        // 200 lies beyond 241 - 100 = 141, but without a b there is nothing to fall back to.
        QTest::newRow("last 100 without b keeps f (forward)")
            << l3 << 120 << true << qint64(10000000) << 16 << qint64(0) << qint64(200);
        QTest::newRow("last 100 without b keeps f (nearest)")
            << l3 << 120 << true << qint64(10000000) << 0 << qint64(0) << qint64(200);
    }
    void seekChoice() {
        QFETCH(QString, pattern);
        QFETCH(int, S);
        QFETCH(bool, video);
        QFETCH(qint64, T);
        QFETCH(int, mode);
        QFETCH(qint64, cursor);
        QFETCH(qint64, expected);
        const std::vector<int> kinds = Kinds(pattern);
        // First the bare choice on the table description; the rest repeats it through a real
        // container.
        QCOMPARE(ChooseSeekPacket(View(kinds, S, video), T, mode, cursor), expected);

        // The demuxer makes the same choice through FFmpeg's seek, and the next
        // packet read is the chosen one.
        if (T < 0) return; // FFmpeg's own seek checks refuse nothing here, but keep to real targets
        const std::vector<MovaEntry> entries = Entries(kinds);
        // The same S as in View gives the demuxer the same D, without which the two choices could
        // not be compared.
        Opened o = Open(Container(Params(uint32_t(S), video), entries));
        QCOMPARE(o.result, 0);
        ff::Packet pkt;
        // The cursor is moved by reading packets, so it also gets checked that one read advances
        // it by one.
        for (qint64 i = 0; i < cursor; ++i) {
            QCOMPARE(av_read_frame(o.ctx.get(), pkt.get()), 0);
            pkt.Unref();
        }
        QCOMPARE(MovaCursor(o.ctx.get()), cursor);
        // T goes in unconverted, because both streams count in microseconds.
        QCOMPARE(av_seek_frame(o.ctx.get(), video ? 1 : 0, T, mode), 0);
        QCOMPARE(MovaCursor(o.ctx.get()), expected);
        const int r = av_read_frame(o.ctx.get(), pkt.get());
        // An expected number equal to the packet count stands for the end, where there is no
        // payload to compare.
        if (expected == qint64(kinds.size())) {
            QCOMPARE(r, AVERROR_EOF);
        } else {
            QCOMPARE(r, 0);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size),
                     entries[size_t(expected)].payload);
        }
    }

    void clipWindows_data() {
        // A clip packet carries h and b, either behind four zero bytes or at once when flag 0x20
        // is set. The window starts at h half seconds plus b × 1024 samples: h = 1 and b = 2 at 48
        // kHz give 24,000 + 2,048 = 26,048.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<qint64>("start");
        const qint64 clip48 = 5 * 48000;
        Q_UNUSED(clip48)
        QTest::newRow("zero form h=1 b=2 at 48 kHz")
            << QByteArray::fromHex("000000000102ff") << 1 << 48000 << true << qint64(26048);
        QTest::newRow("flag form h=1 b=2 at 48 kHz")
            << QByteArray::fromHex("0102") << 0x21 << 48000 << true << qint64(26048);
        QTest::newRow("flag form at 44.1 kHz")
            << QByteArray::fromHex("0102") << 0x20 << 44100 << true << qint64(22050 + 2048);
        // Both marks are present. Read as the flag form, the leading zeros would give h = 0 and b
        // = 0 and a start of 0; 72,000 = 3 × 24,000 shows that the zero bytes are skipped first.
        QTest::newRow("zero form first")
            << QByteArray::fromHex("000000000300") << 0x20 << 48000 << true << qint64(72000);
        // The fourth byte is 1 and flag 0x20 is not set, so neither form applies.
        QTest::newRow("not a clip") << QByteArray::fromHex("0000000103") << 1 << 48000 << false << qint64(0);
        // Missing h and b count as 0 here and in the empty flag form, and the packet is still a
        // clip.
        QTest::newRow("short zero form")
            << QByteArray::fromHex("00000000") << 1 << 48000 << true << qint64(0);
        QTest::newRow("empty flag form") << QByteArray() << 0x20 << 48000 << true << qint64(0);
        // 9 × 24,000 + 32 × 1,024 = 248,768 is past the end of a 5 s clip, so the start is pulled
        // back to leave one window of 1,024 samples: 240,000 - 1,024.
        QTest::newRow("bounded to the clip")
            << QByteArray::fromHex("000000000920") << 1 << 48000 << true << qint64(5 * 48000 - 1024);
        QTest::newRow("largest window")
            << QByteArray::fromHex("ffff") << 0x20 << 48000 << true << qint64(5 * 48000 - 1024);
    }
    void clipWindows() {
        QFETCH(QByteArray, payload);
        QFETCH(int, flags);
        QFETCH(int, rate);
        QFETCH(bool, clip);
        QFETCH(qint64, start);
        const auto c =
            ParseClipPacket(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(), flags);
        QCOMPARE(c.has_value(), clip);
        if (c) QCOMPARE(ClipWindowStart(*c, rate, int64_t(5) * rate), start);
    }

    // Seconds available walks the audio index from the remembered cursor.
    void availability() {
        const std::vector<int> kinds = Kinds("2 0 1 0 1 0 1 0");
        const std::vector<MovaEntry> entries = Entries(kinds, 9); // 10 bytes a packet
        const MovaParams p = Params(4);                           // D = 1 s
        Opened o = Open(Container(p, entries));
        QCOMPARE(o.result, 0);
        // The offset of the first packet: 42 + 16 = 58. A video packet of 10 bytes precedes each
        // audio packet.
        const int64_t first = ContainerHeadSize(p) + 2 * 8; // audio k starts at first + 10 + 20k
        AVStream* audio = o.ctx->streams[0];
        struct Step {
            int64_t bytes, seconds, cursor;
        };
        const Step steps[] = {
            {first + 5, 0, 0},    // before the first audio packet
            {first + 50, 1, 1},   // exactly where audio 2 starts: answer audio 1
            {first + 51, 2, 2},   // audio 2 has begun
            {first + 1000, 4, 2}, // everything: the duration, cursor kept
            {first + 5, 1, 1},    // the walk starts at the remembered cursor
            {0, 0, 0},            // and never goes below entry 0
        };
        // Carried from step to step, so the order of the steps matters. The fifth gives 1 only
        // because the fourth left the cursor at 2.
        int64_t cursor = 0;
        for (const Step& s : steps) {
            QCOMPARE(SecondsAvailable(audio, s.bytes, cursor, 4), s.seconds);
            QCOMPARE(cursor, s.cursor);
        }
        // The same byte count as in the fifth step, but from a new cursor, gives 0: the answer
        // depends on where the walk starts.
        int64_t fresh = 0;
        QCOMPARE(SecondsAvailable(audio, first + 5, fresh, 4), int64_t(0));
    }

    void interleave_data() {
        QTest::addColumn<std::vector<int64_t>>("boundaries");
        QTest::addColumn<std::vector<int64_t>>("video");
        QTest::addColumn<std::vector<int64_t>>("placed");
        // Boundaries are the times at the edges of the audio packets. A video packet gets the
        // number of the nearest one, which is how many audio packets go before it.
        const std::vector<int64_t> b{0, 100, 200, 300};
        QTest::newRow("at the boundaries")
            << b << std::vector<int64_t>{0, 100, 200, 300} << std::vector<int64_t>{0, 1, 2, 3};
        QTest::newRow("nearest") << b << std::vector<int64_t>{40, 160, 260} << std::vector<int64_t>{0, 2, 3};
        // 50 is as far from 0 as from 100 and goes to slot 1.
        QTest::newRow("tie goes later") << b << std::vector<int64_t>{50, 150} << std::vector<int64_t>{1, 2};
        QTest::newRow("before the audio")
            << b << std::vector<int64_t>{-80, -40} << std::vector<int64_t>{0, 0};
        QTest::newRow("after the audio")
            << b << std::vector<int64_t>{320, 5000} << std::vector<int64_t>{3, 3};
        // 120 alone would go to slot 1, but the frame before it already took slot 2. Video must
        // keep its decode order, so it stays at 2.
        QTest::newRow("never goes back")
            << b << std::vector<int64_t>{210, 120, 300} << std::vector<int64_t>{2, 2, 3};
        // A single boundary leaves slot 0 as the one possible place.
        QTest::newRow("no audio") << std::vector<int64_t>{0} << std::vector<int64_t>{10, 20}
                                  << std::vector<int64_t>{0, 0};
    }
    void interleave() {
        QFETCH(std::vector<int64_t>, boundaries);
        QFETCH(std::vector<int64_t>, video);
        QFETCH(std::vector<int64_t>, placed);
        QCOMPARE(InterleaveSlots(boundaries, video), placed);
    }
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestMova)
#include "tst_mova.moc"
