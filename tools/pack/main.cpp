// quorvel-pack: makes course media files from MP4/M4A sources and shows how the
// engine reads them. Commands and outputs are described in README.md next to this file.
#include "app/EX.h"
#include "engine/media/Ffmpeg.h"
#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"
#include "engine/media/MovaWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

const char* const kUsage =
    "usage:\n"
    "  quorvel-pack make IN OUT --id HEX24 [--version 0..3] [--low]\n"
    "                   [--clip-every N --clip-form zero|flag [--clip-h H] [--clip-b B]] [--size-nibble N]\n"
    "  quorvel-pack inspect FILE --id HEX24\n"
    "  quorvel-pack seek FILE --id HEX24 --time MICROSECONDS --mode 0|1|16 [--cursor N]\n"
    "  quorvel-pack available FILE --id HEX24 --bytes N [--bytes N ...]\n";

// Returns 2, the exit status for a wrong command line, while Fail gives 1 for work that could not
// be done; callers pass either straight back through main.
int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "quorvel-pack: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const QString& why) {
    std::fprintf(stderr, "quorvel-pack: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// av_strerror writes a generic text even for a code it does not know, so its own result needs no
// check.
QString FfError(int e) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(e, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Command line: positional words and --name value options (a name may repeat).
struct Args {
    QStringList words;
    // Keyed without the leading dashes. A multimap keeps equal keys in insertion order, so
    // repeated --bytes values come back from All in the order typed.
    std::multimap<QString, QString> opts;
    QStringList flags; // options without a value

    bool Has(const char* name) const {
        return flags.contains(QLatin1String(name)) || opts.count(QLatin1String(name));
    }
    // For a repeated name, find may return whichever of the equal entries it likes, so options
    // meant to repeat are read with All.
    QString Get(const char* name, const QString& fallback = {}) const {
        auto it = opts.find(QLatin1String(name));
        return it == opts.end() ? fallback : it->second;
    }
    QStringList All(const char* name) const {
        QStringList out;
        auto range = opts.equal_range(QLatin1String(name));
        for (auto it = range.first; it != range.second; ++it)
            out << it->second;
        return out;
    }
};

// Starts at 2 because argv[1] is the command. Example: "make a.mp4 out --low --id X" gives words
// {a.mp4, out}, flags {low} and opts {id: X}. Unknown names are stored without complaint; false
// means that the last option had no value after it.
bool ParseArgs(int argc, char** argv, Args& a) {
    static const QStringList bare = {QStringLiteral("--low")};
    for (int i = 2; i < argc; ++i) {
        const QString w = QString::fromLocal8Bit(argv[i]);
        if (!w.startsWith(QLatin1String("--"))) {
            a.words << w;
        } else if (bare.contains(w)) {
            a.flags << w.mid(2);
        } else {
            if (i + 1 >= argc) return false;
            // The next argument is taken as the value whatever it looks like, so negative numbers
            // such as "--time -5" work.
            a.opts.emplace(w.mid(2), QString::fromLocal8Bit(argv[++i]));
        }
    }
    return true;
}

// On failure toLongLong yields 0 and overwrites out, so a default has to be passed as the fallback
// text of Get, not as the variable's initial value. A required option that is absent arrives as
// empty text and fails here.
bool ParseInt(const QString& text, int64_t& out) {
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok;
}

// QByteArray::fromHex skips characters that are not hex digits, so the text is checked first; 24
// digits then make exactly 12 bytes. On a wrong length or digit id stays untouched.
bool ParseId(const Args& a, QByteArray& id) {
    const QString hex = a.Get("id");
    static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    if (hex.size() != 24) return false;
    for (QChar c : hex)
        if (!digits.contains(c)) return false;
    id = QByteArray::fromHex(hex.toLatin1());
    return id.size() == 12;
}

// ---- JSON text, written by hand so that keys keep the documented order ----

std::string Quote(const QString& s) {
    std::string out = "\"";
    for (char c : s.toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: the bytes of a non-ASCII letter would be
            // negative there, count as below 0x20 and be escaped one by one.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
std::string Num(int64_t v) {
    return std::to_string(v);
}
std::string Rational(AVRational r) {
    return "[" + Num(r.num) + "," + Num(r.den) + "]";
}
// FFmpeg's name functions return null for values they do not know; that becomes a bare JSON null,
// not a quoted word.
std::string NameOrNull(const char* name) {
    return name ? Quote(QString::fromLatin1(name)) : "null";
}

// Gives a member without braces around it, so that callers can append it to an object they have
// already begun.
std::string ErrorJson(int code, int detail) {
    return "\"error\":{\"code\":" + Num(code) + ",\"detail\":" + Num(detail) + "}";
}

std::string TagText(uint32_t tag) {
    if (!tag) return "null";
    char buf[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(buf, tag);
    return Quote(QString::fromLatin1(buf));
}

// Every stream gets the same keys: those that do not fit its type hold 0 or null. Rates and time
// bases stay [num,den] pairs, so nothing is lost to rounding.
std::string StreamJson(const AVStream* st) {
    const AVCodecParameters* p = st->codecpar;
    const bool audio = p->codec_type == AVMEDIA_TYPE_AUDIO;
    const bool video = p->codec_type == AVMEDIA_TYPE_VIDEO;
    std::string s = "{\"index\":" + Num(st->index);
    s += ",\"type\":" + NameOrNull(av_get_media_type_string(p->codec_type));
    s += ",\"codec\":" + NameOrNull(avcodec_get_name(p->codec_id));
    s += ",\"tag\":" + TagText(p->codec_tag);
    s += ",\"time_base\":" + Rational(st->time_base);
    // Counted in units of the stream's time_base, unlike the file's duration in Inspect, which is
    // in microseconds.
    s += ",\"duration\":" + (st->duration == AV_NOPTS_VALUE ? std::string("null") : Num(st->duration));
    s += ",\"frame_rate\":" + Rational(st->r_frame_rate);
    s += ",\"avg_frame_rate\":" + Rational(st->avg_frame_rate);
    s += ",\"sample_format\":" +
         (audio ? NameOrNull(av_get_sample_fmt_name(AVSampleFormat(p->format))) : std::string("null"));
    s += ",\"channels\":" + Num(audio ? p->ch_layout.nb_channels : 0);
    s += ",\"sample_rate\":" + Num(audio ? p->sample_rate : 0);
    s += ",\"width\":" + Num(video ? p->width : 0);
    s += ",\"height\":" + Num(video ? p->height : 0);
    // The integer p->format holds a sample format for audio and a pixel format for video, so it
    // may be cast to one of them only after the type is known.
    s += ",\"pixel_format\":" +
         (video ? NameOrNull(av_get_pix_fmt_name(AVPixelFormat(p->format))) : std::string("null"));
    s += ",\"extradata\":" + Quote(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p->extradata),
                                                                  p->extradata ? p->extradata_size : 0)
                                                           .toHex()));
    return s + "}";
}

// ---- opening a media file the way the decoder does ----

struct Opened {
    // Filled before the I/O is opened, so it is valid even when OpenFile ends with 601 or 602;
    // Inspect relies on that.
    MediaHeader header;
    std::unique_ptr<MediaStreamIO> io;
    ff::FormatPtr ctx; // declared after io: closed before the I/O it reads goes away
};

// Runs the header check and opens the media stream. On failure prints the JSON
// error (inside `{…}` begun by the caller when json is set) and returns its code.
int OpenFile(const QString& path, const QByteArray& id, Opened& o, int& detail) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        detail = int(f.error());
        return 11;
    }
    const QByteArray first = f.read(kHeaderReadSize);
    // The media stream opens the path itself, so this handle is needed for the header bytes alone.
    f.close();
    try {
        // CheckHeader reports a bad header by throwing; the catch turns that into the same code
        // and detail pair as the other failures.
        o.header = CheckHeader(first, id);
    } catch (const EX& e) {
        detail = e.detail;
        return e.code;
    }
    o.io = MediaStreamIO::OpenFile(path, o.header.length);
    if (!o.io) {
        detail = 0;
        return 601;
    }
    const int r = OpenMediaStream(o.io->get(), o.ctx);
    if (r < 0) {
        detail = r;
        return 602;
    }
    return 0;
}

// Prints one JSON object piece by piece: header, format, duration, streams, then a line of data
// per packet as it is read. A failure on the way adds an error member and closes the object, so
// the output stays parseable and shows how far reading got.
int Inspect(const Args& a) {
    QByteArray id;
    if (a.words.size() != 1 || !ParseId(a, id)) return Usage("inspect needs FILE and --id HEX24");
    Opened o;
    int detail = 0;
    const int code = OpenFile(a.words[0], id, o, detail);
    std::string out = "{";
    // With these codes there is no header to report and the object holds the error alone. Later
    // failures, such as 601 and 602, print the header first.
    if (code == 11 || code == 12 || code == 15 || code == 581) {
        std::printf("{%s}\n", ErrorJson(code, detail).c_str());
        return 1;
    }
    out += "\"header\":{\"version\":" + Num(o.header.version) + ",\"length\":" + Num(o.header.length) + "}";
    if (code) {
        std::printf("%s,%s}\n", out.c_str(), ErrorJson(code, detail).c_str());
        return 1;
    }
    AVFormatContext* ctx = o.ctx.get();
    out += ",\"format\":" + NameOrNull(ctx->iformat->name);
    // Reads ahead to complete the codec parameters. FFmpeg keeps the packets it read and hands
    // them out again, so the list below still starts with the first one.
    if (const int r = avformat_find_stream_info(ctx, nullptr); r < 0) {
        std::printf("%s,%s}\n", out.c_str(), ErrorJson(603, r).c_str());
        return 1;
    }
    out += ",\"duration\":" + (ctx->duration == AV_NOPTS_VALUE ? std::string("null") : Num(ctx->duration));
    out += ",\"streams\":[";
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        out += (i ? "," : "") + StreamJson(ctx->streams[i]);
    out += "],\"packets\":[";
    std::fputs(out.c_str(), stdout);

    const bool mova = ctx->iformat == MovaFormat();
    // The number of packets read so far from each stream, which is also the index position of that
    // stream's next packet.
    std::vector<int64_t> ordinal(ctx->nb_streams, 0);
    ff::Packet pkt;
    int r = 0;
    bool firstPacket = true;
    while ((r = av_read_frame(ctx, pkt.get())) >= 0) {
        AVStream* st = ctx->streams[pkt->stream_index];
        const bool audio = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        int kind = kKindAudio;
        if (!audio) {
            kind = pkt->flags & AV_PKT_FLAG_KEY ? kKindSeekPoint : kKindFrame;
            if (mova) {
                const AVIndexEntry* e = avformat_index_get_entry(st, int(ordinal[size_t(pkt->stream_index)]));
                // Example: the bits 10 read back as -2 from the signed field, and -2 & 3 gives 2.
                if (e) kind = e->flags & 3; // a 2-bit signed field: read its bits
            }
        }
        // Counted after the lookup, so the first packet of a stream uses entry 0.
        ++ordinal[size_t(pkt->stream_index)];
        const bool clip = audio && ParseClipPacket(pkt.get()).has_value();
        // The strings returned by Num are temporaries that live until the end of this statement,
        // so their c_str() pointers hold for the whole printf call.
        std::printf(
            "%s{\"stream\":%d,\"pts\":%s,\"size\":%d,\"flags\":%d,\"pos\":%s,\"kind\":%d,\"clip\":%s}",
            firstPacket ? "" : ",", pkt->stream_index,
            pkt->pts == AV_NOPTS_VALUE ? "null" : Num(pkt->pts).c_str(), pkt->size, pkt->flags,
            Num(pkt->pos).c_str(), kind, clip ? "true" : "false");
        firstPacket = false;
        // av_read_frame hands over a new reference each time, and the old one has to be released
        // before the packet is reused.
        pkt.Unref();
    }
    std::fputs("]", stdout);
    // End of file is the normal way out of the loop. Another result is reported as 706, after the
    // packets that were read.
    if (r != AVERROR_EOF) {
        std::printf(",%s}\n", ErrorJson(706, r).c_str());
        return 1;
    }
    std::fputs("}\n", stdout);
    return 0;
}

// Brings the container to a chosen read position, seeks from there and prints the cursor that
// results, which shows how the starting point and the mode affect a seek.
int Seek(const Args& a) {
    QByteArray id;
    int64_t time = 0, mode = 0, cursor = 0;
    // Only the cursor has a fallback, so a missing --time or --mode fails in ParseInt. The mode
    // number goes to av_seek_frame unchanged as its flags.
    if (a.words.size() != 1 || !ParseId(a, id) || !ParseInt(a.Get("time"), time) ||
        !ParseInt(a.Get("mode"), mode) || !ParseInt(a.Get("cursor", QStringLiteral("0")), cursor) ||
        cursor < 0)
        return Usage("seek needs FILE, --id HEX24, --time MICROSECONDS and --mode 0|1|16");
    Opened o;
    int detail = 0;
    if (const int code = OpenFile(a.words[0], id, o, detail))
        return Fail(QStringLiteral("cannot open %1: error %2/%3").arg(a.words[0]).arg(code).arg(detail));
    AVFormatContext* ctx = o.ctx.get();
    if (ctx->iformat != MovaFormat()) return Fail(QStringLiteral("not an mp4s container"));
    ff::Packet pkt;
    // The cursor is moved by reading packets and discarding them. A count beyond the end is no
    // error: reading stops at the end of the file and the seek starts there.
    for (int64_t i = 0; i < cursor; ++i) {
        const int r = av_read_frame(ctx, pkt.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) return Fail(QStringLiteral("reading packet %1: %2").arg(i).arg(FfError(r)));
        pkt.Unref();
    }
    // Stream 1 is used when there is more than one, else stream 0. With an explicit stream,
    // av_seek_frame takes the time in that stream's time base, and it is not rescaled here.
    const int stream = ctx->nb_streams > 1 ? 1 : 0;
    if (const int r = av_seek_frame(ctx, stream, time, int(mode)); r < 0)
        return Fail(QStringLiteral("seek: %1").arg(FfError(r)));
    std::printf("%lld\n", static_cast<long long>(MovaCursor(ctx)));
    return 0;
}

int Available(const Args& a) {
    QByteArray id;
    const QStringList all = a.All("bytes");
    if (a.words.size() != 1 || !ParseId(a, id) || all.isEmpty())
        return Usage("available needs FILE, --id HEX24 and --bytes N");
    Opened o;
    int detail = 0;
    if (const int code = OpenFile(a.words[0], id, o, detail))
        return Fail(QStringLiteral("cannot open %1: error %2/%3").arg(a.words[0]).arg(code).arg(detail));
    AVFormatContext* ctx = o.ctx.get();
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) return Fail(QStringLiteral("no audio stream"));
    // Whole seconds, rounded down: 90700000 becomes 90. An unknown duration is passed as 0.
    const int64_t duration = ctx->duration == AV_NOPTS_VALUE ? 0 : ctx->duration / AV_TIME_BASE;
    int64_t cursor = 0;
    // One cursor variable serves the whole loop, so the values are handled as a sequence in the
    // order typed. Results are printed at once, before the next value is parsed.
    for (const QString& text : all) {
        int64_t bytes = 0;
        if (!ParseInt(text, bytes)) return Usage("--bytes takes a number");
        // N counts from the start of the file, header included, so the header length is taken off
        // first; an N smaller than the header gives a negative count.
        std::printf("%lld\n", static_cast<long long>(SecondsAvailable(
                                  ctx->streams[audio], bytes - o.header.length, cursor, duration)));
    }
    return 0;
}

// ---- make ----

QString TranscodeHint(const QString& in) {
    return QStringLiteral("transcode it first, for example:\n"
                          "  ffmpeg -i '%1' -c:v libx264 -pix_fmt yuv420p -c:a aac -ar 48000 -ac 2 "
                          "-movflags +faststart out.mp4\n"
                          "(for audio only: ffmpeg -i '%1' -vn -c:a aac -ar 48000 -ac 2 out.m4a)")
        .arg(in);
}

// Rounds to the nearest microsecond: 1024 ticks of 1/48000 s give 21333. Callers must sort out
// AV_NOPTS_VALUE beforehand, as it would be scaled like a number.
int64_t Micro(int64_t ts, AVRational tb) {
    return av_rescale_q(ts, tb, AVRational{1, 1000000});
}

// Checks the options before opening IN, loads the packets of one audio and at most one video
// stream into memory, places the video packets among the audio ones by time and writes the result.
// Nothing is re-encoded, so sources with other codecs are refused with a hint.
int Make(const Args& a) {
    QByteArray id;
    if (a.words.size() != 2 || !ParseId(a, id)) return Usage("make needs IN, OUT and --id HEX24");
    const QString in = a.words[0];
    // ParseInt overwrites these values, so the defaults in force are the fallback texts given to
    // Get below; change both together.
    int64_t version = kCurrentVersion, clipEvery = 0, clipH = 1, clipB = 2, sizeNibble = -1;
    if (!ParseInt(a.Get("version", QStringLiteral("3")), version) || HeaderLength(int(version)) < 0)
        return Usage("--version takes 0, 1, 2 or 3");
    if (!ParseInt(a.Get("clip-every", QStringLiteral("0")), clipEvery) || clipEvery < 0 ||
        !ParseInt(a.Get("clip-h", QStringLiteral("1")), clipH) || clipH < 0 || clipH > 255 ||
        !ParseInt(a.Get("clip-b", QStringLiteral("2")), clipB) || clipB < 0 || clipB > 255)
        return Usage("--clip-every takes a count, --clip-h and --clip-b a byte");
    const QString clipForm = a.Get("clip-form", QStringLiteral("zero"));
    if (clipForm != QLatin1String("zero") && clipForm != QLatin1String("flag"))
        return Usage("--clip-form takes zero or flag");
    if (!ParseInt(a.Get("size-nibble", QStringLiteral("-1")), sizeNibble) || sizeNibble < -1 ||
        sizeNibble > 15)
        return Usage("--size-nibble takes 0..15");
    const bool low = a.Has("low");
    QString out = a.words[1];
    // A directory as OUT gets the name derived from the id and the low setting. Otherwise --low
    // changes nothing but the "low" field of the printed result.
    if (QFileInfo(out).isDir()) out = QDir(out).filePath(MediaFileName(id, low));

    AVFormatContext* raw = nullptr;
    if (const int r = avformat_open_input(&raw, in.toLocal8Bit().constData(), nullptr, nullptr); r < 0)
        return Fail(QStringLiteral("cannot open %1: %2").arg(in, FfError(r)));
    // Ownership is taken only after success, because avformat_open_input frees the context itself
    // when it fails.
    ff::FormatPtr src(raw);
    if (const int r = avformat_find_stream_info(src.get(), nullptr); r < 0)
        return Fail(QStringLiteral("cannot read %1: %2").arg(in, FfError(r)));
    const int ai = av_find_best_stream(src.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int vi = av_find_best_stream(src.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the file name
    // is not mistaken for a placeholder.
    if (ai < 0) return Fail(QStringLiteral("%1 has no audio stream; %2").arg(in, TranscodeHint(in)));
    const AVStream* as = src->streams[ai];
    const AVStream* vs = vi >= 0 ? src->streams[vi] : nullptr;
    // Has to come before the codec check, where a JPEG or PNG cover would be refused as not H.264.
    if (vs && (vs->disposition & AV_DISPOSITION_ATTACHED_PIC)) vs = nullptr; // cover art is not a video
    const AVCodecParameters* ap = as->codecpar;
    if (ap->codec_id != AV_CODEC_ID_AAC)
        return Fail(QStringLiteral("audio codec %1 is not AAC; %2")
                        .arg(avcodec_get_name(ap->codec_id), TranscodeHint(in)));
    // The rate must fit 16 bits: 48000 passes, 96000 does not.
    if (ap->sample_rate <= 0 || ap->sample_rate > 0xFFFF)
        return Fail(QStringLiteral("audio sample rate %1 does not fit; %2")
                        .arg(ap->sample_rate)
                        .arg(TranscodeHint(in)));
    if (vs && vs->codecpar->codec_id != AV_CODEC_ID_H264)
        return Fail(QStringLiteral("video codec %1 is not H.264; %2")
                        .arg(avcodec_get_name(vs->codecpar->codec_id), TranscodeHint(in)));
    if (vs && (vs->codecpar->width > 0xFFFF || vs->codecpar->height > 0xFFFF))
        return Fail(QStringLiteral("video size does not fit; %1").arg(TranscodeHint(in)));

    // Gather the packets of the two streams in decode order.
    struct Src {
        QByteArray data;
        int64_t time; // µs: pts for audio, dts for video
        int64_t duration;
        bool key;
    };
    std::vector<Src> audio, video;
    ff::Packet pkt;
    int r;
    while ((r = av_read_frame(src.get(), pkt.get())) >= 0) {
        const AVStream* st = src->streams[pkt->stream_index];
        if (st == as || st == vs) {
            // Video is ordered by dts because its packets arrive in decode order, where pts jumps
            // back and forth around B-frames; pts serves only when dts is missing.
            int64_t ts = st == as ? pkt->pts : (pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts);
            auto& list = st == as ? audio : video;
            // A packet without a timestamp starts where the previous one of its list ended, or at
            // 0 when it is the first.
            int64_t t = ts == AV_NOPTS_VALUE ? (list.empty() ? 0 : list.back().time + list.back().duration)
                                             : Micro(ts, st->time_base);
            // QByteArray copies the bytes, so the entry outlives the Unref below.
            list.push_back({QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size), t,
                            Micro(pkt->duration, st->time_base), bool(pkt->flags & AV_PKT_FLAG_KEY)});
        }
        pkt.Unref();
    }
    if (r != AVERROR_EOF) return Fail(QStringLiteral("reading %1: %2").arg(in, FfError(r)));
    if (audio.empty()) return Fail(QStringLiteral("%1 has no audio packets").arg(in));

    // Real times on the audio's clock: audio packet 0 plays at 0.
    const int64_t t0 = audio.front().time;
    // One value more than there are audio packets: the start of each and the end of the last.
    std::vector<int64_t> boundaries;
    boundaries.reserve(audio.size() + 1);
    // Keeps the starts from running backwards: 0, 21333, 21000 becomes 0, 21333, 21333.
    for (const Src& s : audio)
        boundaries.push_back(std::max(s.time - t0, boundaries.empty() ? 0 : boundaries.back()));
    boundaries.push_back(boundaries.back() + std::max<int64_t>(audio.back().duration, 0));
    std::vector<int64_t> videoTimes;
    int64_t end = boundaries.back();
    for (const Src& s : video) {
        // Negative when the video begins before the first audio packet.
        videoTimes.push_back(s.time - t0);
        end = std::max(end, s.time - t0 + s.duration);
    }
    // A duration stated by the source replaces the end worked out from the packets.
    if (src->duration != AV_NOPTS_VALUE && src->duration > 0) end = src->duration;
    // Rounded up and at least 1: 61200000 µs gives 62, and 0 gives 1.
    const int64_t seconds = std::max<int64_t>((end + 999999) / 1000000, 1);
    // The seconds are stored in 32 bits, and there may be no more than one audio packet per
    // microsecond. The first test also keeps the multiplication from overflowing.
    if (seconds > 0xFFFFFFFFll || int64_t(audio.size()) > seconds * 1000000)
        return Fail(QStringLiteral("%1: duration or packet count out of range").arg(in));
    const std::vector<int64_t> placed = InterleaveSlots(boundaries, videoTimes);

    MovaParams p;
    p.seconds = uint32_t(seconds);
    // A negative format means that FFmpeg could not tell; planar float is what its AAC decoder
    // normally produces.
    p.sampleFormat = ap->format >= 0 ? ap->format : AV_SAMPLE_FMT_FLTP;
    p.audioExtradata = QByteArray(reinterpret_cast<const char*>(ap->extradata), ap->extradata_size);
    p.channels = ap->ch_layout.nb_channels;
    p.sampleRate = ap->sample_rate;
    if (vs) {
        const AVCodecParameters* vp = vs->codecpar;
        p.video = true;
        p.pixelFormat = vp->format >= 0 ? vp->format : AV_PIX_FMT_YUV420P;
        p.videoExtradata = QByteArray(reinterpret_cast<const char*>(vp->extradata), vp->extradata_size);
        p.width = vp->width;
        p.height = vp->height;
    }

    std::vector<MovaEntry> entries;
    entries.reserve(audio.size() + video.size());
    size_t v = 0;
    int64_t clips = 0;
    // Appends the video packets due before audio packet upTo, going on from v, where the previous
    // call stopped. With slots 0, 0, 2 the calls for 0, 1 and 2 add two, none and one. The
    // payloads are moved out, but the size of video stays right for the final count.
    const auto addVideo = [&](size_t upTo) {
        for (; v < video.size() && size_t(placed[v]) <= upTo; ++v)
            entries.push_back(
                {video[v].key ? kKindSeekPoint : kKindFrame, 0, std::move(video[v].data), int(sizeNibble)});
    };
    for (size_t k = 0; k < audio.size(); ++k) {
        addVideo(k);
        MovaEntry e{kKindAudio, 0, std::move(audio[k].data), int(sizeNibble)};
        // With --clip-every 3 the packets 2, 5 and 8 are replaced. Testing for a positive count
        // first avoids a modulo by zero.
        if (clipEvery > 0 && int64_t(k % uint64_t(clipEvery)) == clipEvery - 1) {
            if (clipForm == QLatin1String("zero")) {
                // The clip takes the place of the audio data, so the number of audio packets does
                // not change. Here H=1 and B=2 give 00 00 00 00 01 02; the other form has just the
                // last two bytes and is marked by the entry's flags.
                e.payload = QByteArray(4, '\0') + char(clipH) + char(clipB);
            } else {
                e.flags = 0x20;
                e.payload = QByteArray() + char(clipH) + char(clipB);
            }
            ++clips;
        }
        entries.push_back(std::move(e));
    }
    // Adds the video packets whose slot lies after the last audio packet.
    addVideo(audio.size());

    // QSaveFile writes to a temporary file and puts it in place on commit, so an early return
    // leaves an existing OUT as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    const QByteArray header = MakeHeader(int(version), id);
    QString why;
    // The order is fixed: header, container, then commit, each run only if the one before
    // succeeded. When why stays empty the message comes from the file.
    if (file.write(header) != header.size() || !WriteContainer(file, p, entries, &why) || !file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(out, why.isEmpty() ? file.errorString() : why));
    // Measured after the commit, when the finished file stands under its final name.
    const int64_t size = QFileInfo(out).size();
    std::printf(
        "{\"file\":%s,\"version\":%lld,\"header\":%lld,\"media_size\":%lld,\"low\":%s,\"seconds\":%lld,"
        "\"audio_packets\":%zu,\"video_packets\":%zu,\"clip_packets\":%lld}\n",
        Quote(out).c_str(), static_cast<long long>(version), static_cast<long long>(header.size()),
        static_cast<long long>(size - header.size()), low ? "true" : "false", static_cast<long long>(seconds),
        audio.size(), video.size(), static_cast<long long>(clips));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Silences FFmpeg's own log, so stderr carries only this tool's messages.
    av_log_set_level(AV_LOG_QUIET);
    if (argc < 2) return Usage();
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage("an option lacks its value");
    const std::string cmd = argv[1];
    if (cmd == "make") return Make(a);
    if (cmd == "inspect") return Inspect(a);
    if (cmd == "seek") return Seek(a);
    if (cmd == "available") return Available(a);
    return Usage();
}
