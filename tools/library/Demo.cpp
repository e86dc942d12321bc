/*
 * Makes a small demo course package by running ffmpeg, espeak-ng and quorvel-pack over a built-in
 * table of lessons. MakeDemo decides whether the target may be written, finds the tools, lets
 * MakePackage fill a temporary folder beside the target, reads the result back with
 * CoursePackage::Read and then renames it into place. The lesson table feeds the sound, slides,
 * captions, chapter marks and JSON entries alike, so these agree on times and ids. One Maker is
 * shared by the steps: once its error is set, Run starts no further tool, so callers check the
 * error at a few points instead of after each call.
 */
#include "tools/library/Demo.h"

#include "library/CoursePackage.h"
#include "resources/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

namespace {

// ---- what the course holds ----

struct Chapter {
    const char* title;
    // Starts ascend from 0, because a chapter ends where the next one starts. The narration is
    // joined from chapter lengths alone, so a first start of 3 would put the voice three seconds
    // ahead of slides and captions.
    int start; // seconds
    const char* words;
};

// One row gives everything made for a lesson: its source file, packed media, picture, captions and
// entry in the course description.
struct Lesson {
    // Written in hex in the table and printed in hex in file names, so 0x101 gives lesson-101.mp4.
    int item; // the item id's last digits
    bool audio;
    const char* name;
    const char* desc;
    // Also the end of the last chapter, so it must lie after that chapter's start. It must stay
    // under an hour, since the caption times are written with the hour fixed at 00.
    int seconds;
    std::vector<Chapter> chapters;
    bool local;             // also in the course folder; otherwise only on the download hosts
    bool low;               // a low-complexity variant as well
    // An ffmpeg colour. It is read for video lessons; the audio lesson's picture gets its colour
    // in MakePackage.
    const char* background; // slide colour
};

const char* const kCourseName = "Quorvel Demo Course";

// Built on the first call and kept for the whole run, so references to rows stay valid. The
// numbers 0x104, 0x105 and 0x107 are taken by the reading page, the exam and the download page in
// MakePackage; a new lesson needs one that is free there too.
const std::vector<Lesson>& Lessons() {
    static const std::vector<Lesson> lessons = {
        {0x101,
         false,
         "Welcome to Quorvel",
         "How a course is laid out, how to move around in it, and how a lesson carries on where "
         "you left it.",
         48,
         {{"Welcome", 0, "Welcome to Quorvel. This short lesson shows how a course plays."},
          {"Carry on later", 6,
           "Open another lesson now, then come back to this one. It carries on from where you left it."},
          {"What a course holds", 16, "A course holds segments, and each segment holds its items."},
          {"Moving around", 32, "The gaps in the seek bar mark the chapters. Click one to jump to it."}},
         true,
         false,
         "0x1d2b53"},
        {0x102,
         false,
         "The player",
         "Playing, seeking by chapter, speed and volume. Streams from the download hosts.",
         18,
         {{"Play and pause", 0, "Press space to pause, and press it again to play."},
          {"Seeking by chapter", 6, "Click a chapter on the seek bar to jump right to it."},
          {"Speed and volume", 12, "Change the speed from half to four times, and the volume."}},
         false,
         true,
         "0x3b1d53"},
        {0x103,
         true,
         "A listening lesson",
         "An audio lesson: the picture stays while the voice plays.",
         14,
         {{"Listen", 0, "This is an audio lesson. There is nothing to watch, only to hear."},
          {"Repeat", 7, "Audio keeps the computer awake, but lets the screen rest."}},
         true,
         false,
         "0x1d533b"},
        {0x106,
         false,
         "Going further",
         "Open once the quick check is passed. Streams from the download hosts.",
         12,
         {{"You passed", 0, "Well done. The quick check opened this lesson."},
          {"Offline copies", 6, "Whatever streamed stays in the course folder for next time."}},
         false,
         false,
         "0x53361d"},
    };
    return lessons;
}

// Pads the number to four hex digits behind a fixed start: 0x101 ends the id in 0101. A number
// above 0xffff would make the id longer than the others.
QString ItemId(int item) {
    return QStringLiteral("0de30000000000000000%1").arg(item, 4, 16, QLatin1Char('0'));
}

// ---- running the tools ----

class Maker {
public:
    // Empty as long as everything has worked. Once it is set, Run returns false without starting
    // anything, so a chain of steps can run on and be checked once at its end.
    QString error;
    // Paths of the three programs, set by MakeDemo before the first Run. They must not be relative
    // to the caller's folder, as each tool starts in the work folder.
    QString ffmpeg, espeak, pack;
    QString work; // scratch folder, the working folder of every tool run

    // Runs a tool to its end and blocks meanwhile. Success means a normal exit with code 0;
    // `output` is filled only then and is left alone on failure.
    bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
        if (!error.isEmpty()) return false;
        QProcess p;
        // Lets sources, fonts and text files be named without a path in the arguments and filters
        // below.
        p.setWorkingDirectory(work);
        // A tool that tries to read input gets end of file at once instead of waiting on the
        // terminal.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForStarted(10000)) {
            error = QStringLiteral("%1 does not start: %2").arg(program, p.errorString());
            return false;
        }
        if (!p.waitForFinished(300000)) {
            // The kill only sends the request; the second wait lets the process end before `p` is
            // destroyed.
            p.kill();
            p.waitForFinished();
            error = QStringLiteral("%1 took longer than five minutes").arg(program);
            return false;
        }
        // The exit code means something only after a normal exit, so a crash is tested for first.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // Keeps the last 600 characters of what the tool wrote to its error stream, so a long
            // log still gives a readable message with its end intact.
            const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().right(600);
            error = QStringLiteral("%1 %2 failed: %3")
                        .arg(QFileInfo(program).fileName(), args.join(QLatin1Char(' ')), said);
            return false;
        }
        if (output) *output = p.readAllStandardOutput();
        return true;
    }

    // Puts the common options before the caller's: no reading of input, only errors in the log,
    // which keeps Run's failure message to the point, and overwriting of files that exist.
    bool Ffmpeg(const QStringList& args) {
        return Run(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                       QStringLiteral("error"), QStringLiteral("-y")} +
                               args);
    }

    // A text for drawtext, in a file of its own so that no text needs escaping.
    QString TextFile(const QString& name, const QString& text) {
        // Writing the same name twice replaces the text; course.txt is written anew for each video
        // lesson with the same words.
        QFile f(QDir(work).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            error = QStringLiteral("cannot write ") + f.fileName();
        // The bare name is returned even when the write failed. The error set above then keeps
        // ffmpeg from starting, so the filter builders can use the result without a check.
        return name;
    }

    // Packs a source into a media file in `folder`; its media size, or 0 on failure.
    qint64 Pack(const QString& source, const QString& folder, const QString& id, bool low) {
        // The tool prints a JSON object on its standard output, and the media size is taken from
        // there rather than from the file on disk.
        QByteArray out;
        QStringList args{QStringLiteral("make"), source, folder, QStringLiteral("--id"), id};
        if (low) args << QStringLiteral("--low");
        if (!Run(pack, args, &out)) return 0;
        // Output that is no JSON object, or has no media_size, falls through to 0 and is reported
        // below. The way over QVariant keeps sizes that do not fit an int, for which toInt would
        // give 0.
        const qint64 size =
            QJsonDocument::fromJson(out).object().value(QLatin1String("media_size")).toVariant().toLongLong();
        if (size <= 0) error = QStringLiteral("quorvel-pack gave no media size for ") + source;
        return size;
    }
};

// Looks in the order: the path given, beside this program, in the neighbouring pack folder, then
// on the PATH. A given path is not tested here; a wrong one shows when Run cannot start it. The
// result is empty when nothing is found, which MakeDemo reports.
QString FindPack(const QString& given) {
    // Absolute: the tools run in the scratch folder.
    if (!given.isEmpty()) return QFileInfo(given).absoluteFilePath();
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("quorvel-pack")),
                                     here.filePath(QStringLiteral("../pack/quorvel-pack"))})
        if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("quorvel-pack"));
}

// The slides of a lesson: its course and lesson name, the chapter title of the
// moment with its number, the seconds played and a bar that fills as it plays.
QString SlideFilter(Maker& m, const Lesson& l) {
    // The lesson number goes into each text file's name, so the lessons do not overwrite one
    // another's titles.
    const QString n = QString::number(l.item, 16);
    // Input 0 is the slide colour and input 1 the bar, in the order MakeLessonSource passes them.
    // The filters are chained with commas, each drawing on the result of the one before.
    QString f =
        QStringLiteral("[0]drawtext=fontfile=fb.ttf:textfile=%1:fontcolor=0xc8d0ea:fontsize=18:x=24:y=20,"
                       "drawtext=fontfile=fn.ttf:textfile=%2:fontcolor=0xc8d0ea:fontsize=16:x=24:y=46")
            .arg(m.TextFile(QStringLiteral("course.txt"), QLatin1String(kCourseName)),
                 m.TextFile(QStringLiteral("lesson-%1.txt").arg(n), QLatin1String(l.name)));
    const int count = static_cast<int>(l.chapters.size());
    for (int k = 0; k < count; ++k) {
        const Chapter& c = l.chapters[static_cast<size_t>(k)];
        // The last chapter runs one second past the lesson, so its title cannot vanish on the
        // final frames. For the 48-second lesson the last title is enabled from 32 to 49.
        const int end = k + 1 < count ? l.chapters[static_cast<size_t>(k + 1)].start : l.seconds + 1;
        // The product works as a logical and, and the end is exclusive: with chapters at 0 and 6,
        // the frame at exactly 6 s shows only the second title.
        const QString when = QStringLiteral("enable='gte(t,%1)*lt(t,%2)'").arg(c.start).arg(end);
        f += QStringLiteral(",drawtext=fontfile=fb.ttf:textfile=%1:fontcolor=white:fontsize=40:"
                            "x=(w-text_w)/2:y=(h-text_h)/2-14:%2")
                 .arg(m.TextFile(QStringLiteral("chapter-%1-%2.txt").arg(n).arg(k), QLatin1String(c.title)),
                      when);
        f += QStringLiteral(",drawtext=fontfile=fn.ttf:textfile=%1:fontcolor=0xc8d0ea:fontsize=16:"
                            "x=(w-text_w)/2:y=(h/2)+30:%2")
                 .arg(m.TextFile(QStringLiteral("number-%1-%2.txt").arg(n).arg(k),
                                 QStringLiteral("Chapter %1 of %2").arg(k + 1).arg(count)),
                      when);
    }
    // The bar is as wide as the picture and slides in from the left edge. At 12 s of 48 its x is
    // -640 + 640*12/48 = -480, so 160 of 640 pixels show, a quarter. The backslashes keep the
    // colons inside the time expression from being read as option separators.
    f += QStringLiteral(",drawtext=fontfile=fn.ttf:text='%{eif\\:t\\:d} s':fontcolor=0xc8d0ea:fontsize=16:"
                        "x=w-tw-24:y=20[bg];[bg][1]overlay=x='-w+w*t/%1':y=H-h[v]")
             .arg(l.seconds);
    return f;
}

// The narration: each chapter's words spoken from just after its start, cut or
// padded to the chapter's length. Inputs from `first` on are the spoken chapters.
QString VoiceFilter(const Lesson& l, int first) {
    // Builds one chain per chapter, ending in a label [a0], [a1] and so on, and gathers the labels
    // in the same order for the concat at the end.
    QString f, labels;
    const int count = static_cast<int>(l.chapters.size());
    for (int k = 0; k < count; ++k) {
        // Unlike the slides, the last chapter ends exactly at the lesson's length, because the
        // chapter lengths must add up to it: 6 + 10 + 16 + 16 = 48 for the first lesson.
        const int end = k + 1 < count ? l.chapters[static_cast<size_t>(k + 1)].start : l.seconds;
        const int length = end - l.chapters[static_cast<size_t>(k)].start;
        // The trim comes after the 400 ms delay and counts it: a 10-second chapter has 0.4 s of
        // silence and room for 9.6 s of speech, and longer speech is cut. The padding then fills
        // short speech up to the full length, so the next chapter starts on time. Resampling first
        // gives all parts the one rate that concat needs.
        f += QStringLiteral("[%1]aresample=48000,adelay=400:all=1,atrim=0:%2,apad=whole_dur=%2[a%3];")
                 .arg(first + k)
                 .arg(length)
                 .arg(k);
        labels += QStringLiteral("[a%1]").arg(k);
    }
    // The labels stand directly before concat as its inputs, and their number must equal n. The
    // joined sound leaves as [a], which MakeLessonSource maps.
    return f + labels +
           QStringLiteral("concat=n=%1:v=0:a=1,aformat=sample_fmts=fltp:channel_layouts=stereo[a]")
               .arg(count);
}

// Shared by the full and the low variant. At 25 frames a second, -g 50 allows at most two seconds
// between key frames, which keeps seeks short in pictures that hardly change.
const QStringList kVideoCodec = {
    QStringLiteral("-c:v"),     QStringLiteral("libx264"),  QStringLiteral("-preset"),
    QStringLiteral("veryfast"), QStringLiteral("-tune"),    QStringLiteral("stillimage"),
    QStringLiteral("-crf"),     QStringLiteral("30"),       QStringLiteral("-g"),
    QStringLiteral("50"),       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
// Also moves the MP4 index to the front of the file with +faststart.
const QStringList kAudioCodec = {
    QStringLiteral("-c:a"),      QStringLiteral("aac"),       QStringLiteral("-b:a"), QStringLiteral("64k"),
    QStringLiteral("-ar"),       QStringLiteral("48000"),     QStringLiteral("-ac"),  QStringLiteral("2"),
    QStringLiteral("-movflags"), QStringLiteral("+faststart")};

// A lesson's source file (MP4, or M4A for audio): slides and narration.
QString MakeLessonSource(Maker& m, const Lesson& l) {
    // Returns the file's name within the work folder, also when a step failed; the caller learns
    // of that from m.error.
    const QString n = QString::number(l.item, 16);
    QStringList args;
    // Index of the first spoken chapter among ffmpeg's inputs. ffmpeg numbers inputs in the order
    // of their -i options, so this must follow any input added before the voices: 2 for a video, 0
    // for audio.
    int voices = 0;
    if (!l.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=%1:s=640x360:r=25:d=%2")
                    .arg(QLatin1String(l.background))
                    .arg(l.seconds)
             << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=0xffcc00:s=640x6:r=25:d=%1").arg(l.seconds);
        voices = 2;
    }
    for (size_t k = 0; k < l.chapters.size(); ++k) {
        const QString wav = QStringLiteral("voice-%1-%2.wav").arg(n).arg(k);
        // The result is not tested: after a failure the remaining runs, including the ffmpeg call
        // below, return at once.
        m.Run(m.espeak,
              {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("160"),
               QStringLiteral("-w"), wav, QString::fromUtf8(l.chapters[k].words)});
        args << QStringLiteral("-i") << wav;
    }
    QString graph = VoiceFilter(l, voices);
    const QString source =
        QStringLiteral("lesson-%1.%2").arg(n, l.audio ? QStringLiteral("m4a") : QStringLiteral("mp4"));
    if (l.audio) {
        args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[a]");
    } else {
        // Slides and voice are separate chains of a single graph, joined by a semicolon. They end
        // in [v] and [a], the labels mapped next.
        graph = SlideFilter(m, l) + QLatin1Char(';') + graph;
        args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[v]")
             << QStringLiteral("-map") << QStringLiteral("[a]") << kVideoCodec;
    }
    // Holds picture and sound to the lesson's length, the same value that goes into the course
    // description and the last caption.
    args << QStringLiteral("-t") << QString::number(l.seconds) << kAudioCodec << source;
    m.Ffmpeg(args);
    return source;
}

// A still picture drawn with ffmpeg: a coloured area with lines of text, and boxes.
struct Box {
    // Pixels, counted from the top left corner of the picture.
    int x, y, w, h;
    const char* label;
};

// Each line of text comes with its font size. The name of the picture is part of its text files'
// names, so pictures do not overwrite one another's texts.
void MakePicture(Maker& m, const QString& file, int w, int h, const char* colour,
                 const std::vector<std::pair<const char*, int>>& lines, const std::vector<Box>& boxes = {}) {
    // The null filter passes the picture through unchanged. It stands first so that every filter
    // added below can begin with a comma, whether or not there are boxes.
    QString f = QStringLiteral("null");
    int i = 0;
    for (const Box& b : boxes) {
        f += QStringLiteral(",drawbox=x=%1:y=%2:w=%3:h=%4:color=0xffcc00@0.9:t=fill")
                 .arg(b.x)
                 .arg(b.y)
                 .arg(b.w)
                 .arg(b.h);
        // The label is centred in its box: for a box at x 20 with width 120, the text is centred
        // on x 80. The arguments go in as x, width, y, height, matching the order of the place
        // markers rather than that of the struct.
        f += QStringLiteral(",drawtext=fontfile=fb.ttf:textfile=%1:fontcolor=0x202020:fontsize=18:"
                            "x=%2+(%3-text_w)/2:y=%4+(%5-max_glyph_a)/2")
                 .arg(m.TextFile(QStringLiteral("%1-box-%2.txt").arg(file).arg(i++), QLatin1String(b.label)))
                 .arg(b.x)
                 .arg(b.w)
                 .arg(b.y)
                 .arg(b.h);
    }
    // `y` runs down the text block and is counted from the block's own top; the offset of the
    // block is added only when a line is drawn.
    int y = 0, line = 0;
    for (const auto& [text, size] : lines) {
        // Each line has half its size above it and its size plus 6 below. On the 360-pixel cover
        // the block starts at 120, so the line of size 40 is drawn at 140 and the one of size 22
        // at 120 + 66 + 11 = 197. With boxes the block starts at 14 instead, which leaves the
        // title above them.
        y += size / 2;
        f += QStringLiteral(
                 ",drawtext=fontfile=fb.ttf:textfile=%1:fontcolor=white:fontsize=%2:x=(w-text_w)/2:y=%3")
                 .arg(m.TextFile(QStringLiteral("%1-line-%2.txt").arg(file).arg(line++),
                                 QString::fromUtf8(text)))
                 .arg(size)
                 .arg(y + (boxes.empty() ? h / 3 : 14));
        y += size + 6;
    }
    // Draws a single frame. The ending of `file` picks the format, so the same call makes JPEG and
    // PNG files.
    m.Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("color=c=%1:s=%2x%3").arg(QLatin1String(colour)).arg(w).arg(h),
              QStringLiteral("-vf"), f, QStringLiteral("-frames:v"), QStringLiteral("1"),
              QStringLiteral("-q:v"), QStringLiteral("3"), file});
}

// The watermark: two translucent WebP labels that take turns, every 8 seconds, at
// the bottom right and the bottom left, 12 pixels from the edges, clear of the
// slide's own titles at the top left.
QByteArray MakeOverlay(Maker& m) {
    // The order of this list gives the image numbers that the slot bytes below refer to. On
    // failure the function returns an empty array.
    QList<QByteArray> images;
    for (const char* text : {"Quorvel demo", "made on this machine"}) {
        const QString file = QStringLiteral("mark-%1.webp").arg(images.size());
        // The background has alpha 0, and both rgba and yuva420p carry that alpha through to the
        // WebP file. A format without alpha would turn each label into a solid black bar.
        m.Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=black@0.0:s=230x30,format=rgba"), QStringLiteral("-vf"),
                  QStringLiteral("drawtext=fontfile=fb.ttf:textfile=%1:fontcolor=white@0.75:fontsize=18:"
                                 "x=(w-tw)/2:y=(h-th)/2")
                      .arg(m.TextFile(file + QStringLiteral(".txt"), QLatin1String(text))),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:v"),
                  QStringLiteral("libwebp"), QStringLiteral("-pix_fmt"), QStringLiteral("yuva420p"),
                  QStringLiteral("-quality"), QStringLiteral("80"), file});
        QFile f(QDir(m.work).filePath(file));
        // Tested for each image, as a failed ffmpeg run may leave no file to read.
        if (!m.error.isEmpty() || !f.open(QIODevice::ReadOnly)) return QByteArray();
        images << f.readAll();
    }
    // Appends the low 16 bits of a number, high byte first: 12 becomes 00 0C.
    const auto be16 = [](QByteArray& b, int v) {
        b.append(static_cast<char>((v >> 8) & 0xff));
        b.append(static_cast<char>(v & 0xff));
    };
    // The block is laid out as 31 bytes, period, margin, 500 slot bytes, then each image behind
    // its length, then 32 bytes. The images therefore begin at 31 + 2 + 2 + 500 = 535, and a
    // change to any part moves all that follows.
    QByteArray block(31, '\0'); // opaque bytes
    be16(block, 8);             // period: seconds per slot
    be16(block, 12);            // margin in pixels
    // One byte per slot: 500 slots of 8 seconds cover 4000 seconds, far more than the longest
    // lesson here.
    for (int slot = 0; slot < 500; ++slot)
        block.append(
            static_cast<char>(slot % 2 == 0 ? 0x0A : 0x19)); // image 0 bottom right, image 1 bottom left
    for (const QByteArray& image : images) {
        // The length has two bytes, so an image must stay below 65536 bytes, or its stored length
        // no longer matches the bytes that follow.
        be16(block, static_cast<int>(image.size()));
        block.append(image);
    }
    block.append(QByteArray(32, '\0'));
    return block;
}

// Copies a file under its own name, making the folder if needed. `error` is written only on
// failure, so an earlier message is not wiped.
bool CopyInto(const QString& from, const QString& folder, QString& error) {
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make ") + folder;
        return false;
    }
    const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
    // QFile::copy refuses to overwrite. A failed removal needs no test of its own, because the
    // copy then fails and reports it.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        error = QStringLiteral("cannot copy %1 to %2").arg(from, folder);
        return false;
    }
    return true;
}

// Mark times are in seconds, while the "time" of the lesson entry that holds them is in
// milliseconds.
QJsonArray Marks(const Lesson& l) {
    QJsonArray marks;
    for (const Chapter& c : l.chapters)
        marks.append(
            QJsonObject{{QStringLiteral("name"), QLatin1String(c.title)}, {QStringLiteral("time"), c.start}});
    return marks;
}

QJsonObject Segment(const char* name, const char* desc) {
    // "stat" 0 (or none) would hide the segment, and its items would join the one before.
    return {{QStringLiteral("type"), QStringLiteral("seg")},
            {QStringLiteral("stat"), 1},
            {QStringLiteral("name"), QLatin1String(name)},
            {QStringLiteral("desc"), QLatin1String(desc)}};
}

// The entry has no field for the right answer; the questions below all list it as their first
// option.
QJsonObject Question(int item, const char* text, const QStringList& options, const char* picture = nullptr) {
    QJsonObject q{{QStringLiteral("_id"), ItemId(item)},
                  {QStringLiteral("desc"), QString::fromUtf8(text)},
                  {QStringLiteral("opts"), QJsonArray::fromStringList(options)}};
    // Left out altogether when there is no picture. A name given here must also be among the files
    // MakePackage copies to the pictures folder.
    if (picture) q.insert(QStringLiteral("img"), QLatin1String(picture));
    return q;
}

// MakeDemo compares this text as a whole, so another version or port makes it build the package
// again. The port counts because it is written into the course description.
QString Stamp(int port) {
    return QStringLiteral("quorvel-demo %1 port %2\n").arg(Demo::kVersion).arg(port);
}

// Everything of the package, made in `package` with scratch files in m.work.
bool MakePackage(Maker& m, const QString& package, int port) {
    // Works in a fixed order: folders and fonts, media, captions, pictures, description. Later
    // steps use the files and sizes of earlier ones. It returns false with m.error set, and leaves
    // cleaning up to the caller's temporary folder.
    const QDir pkg(package);
    // The path under hosts repeats the ids that the description gives as lid, access and cid, so
    // these must change together.
    const QString hosts = pkg.filePath(
        QStringLiteral("hosts/%1/%2/%3")
            .arg(QLatin1String(Demo::kLid), QLatin1String(Demo::kAccess), QLatin1String(Demo::kCid)));
    const QString media = pkg.filePath(QStringLiteral("media"));
    const QString pictures = pkg.filePath(QStringLiteral("pictures"));
    const QString served = pkg.filePath(QStringLiteral("hosts/img"));
    for (const QString& dir : {hosts, media, pictures, served})
        if (!QDir().mkpath(dir)) {
            m.error = QStringLiteral("cannot make ") + dir;
            return false;
        }
    // ffmpeg cannot open files inside the program's resources, so the fonts are written to the
    // work folder, where the filters find them by bare name.
    for (const char* font : {"fb.ttf", "fn.ttf"}) {
        const QString to = QDir(m.work).filePath(QLatin1String(font));
        if (!QFile::copy(QStringLiteral(":/font/") + QLatin1String(font), to)) {
            m.error = QStringLiteral("the program's font %1 cannot be written to %2")
                          .arg(QLatin1String(font), m.work);
            return false;
        }
    }

    // Media items: every file on the download hosts, the local ones in media/ too.
    QJsonObject mediaEntries;
    // Fills mediaEntries, from which the course content picks its lessons by id further down.
    for (const Lesson& l : Lessons()) {
        const QString id = ItemId(l.item);
        const QString source = MakeLessonSource(m, l);
        const qint64 size = m.Pack(source, hosts, id, false);
        qint64 lowSize = 0;
        // The error is tested here so that a failed full variant does not lead into the low one.
        if (l.low && m.error.isEmpty()) {
            const QString low = QStringLiteral("lesson-%1-low.mp4").arg(l.item, 0, 16);
            // Scales the finished lesson to half its width and height. The sound is copied, as it
            // is already encoded. The result is packed under the same id, marked as low.
            m.Ffmpeg(QStringList{QStringLiteral("-i"), source, QStringLiteral("-vf"),
                                 QStringLiteral("scale=320:180")} +
                     kVideoCodec + QStringList{QStringLiteral("-c:a"), QStringLiteral("copy"), low});
            lowSize = m.Pack(low, hosts, id, true);
        }
        // Covers every tool run since the last test, since the first failure has stopped those
        // after it.
        if (!m.error.isEmpty()) return false;
        // Taken from the packed copy for the hosts, so a local lesson has the same bytes in both
        // places.
        if (l.local && !CopyInto(QDir(hosts).filePath(id + QStringLiteral(".mova")), media, m.error))
            return false;
        const QString picture = QStringLiteral("lesson-%1.jpg").arg(l.item, 0, 16);
        // The picture is the frame one second into the lesson. A failure here is caught by the
        // next test of m.error, in the next round or after the pictures are drawn.
        if (!l.audio)
            m.Ffmpeg({QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), source,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-q:v"),
                      QStringLiteral("3"), picture});
        else
            MakePicture(m, picture, 640, 360, "0x1d533b", {{l.name, 40}, {"an audio lesson", 22}});
        // The length is stored in milliseconds, so 48 s becomes 48000. "size" and "cdn" hold the
        // full variant first and the low one second; a lesson without a low variant has 0 as
        // second value in both.
        QJsonObject entry{{QStringLiteral("type"), l.audio ? QStringLiteral("aud") : QStringLiteral("vid")},
                          {QStringLiteral("_id"), id},
                          {QStringLiteral("name"), QLatin1String(l.name)},
                          {QStringLiteral("desc"), QLatin1String(l.desc)},
                          {QStringLiteral("stat"), 1},
                          {QStringLiteral("time"), l.seconds * 1000},
                          {QStringLiteral("size"), QJsonArray{size, lowSize}},
                          {QStringLiteral("cdn"), QJsonArray{3, lowSize ? 3 : 0}},
                          {QStringLiteral("img"), picture},
                          {QStringLiteral("vtt"), QStringLiteral("lesson-%1.vtt").arg(l.item, 0, 16)},
                          {QStringLiteral("items"), Marks(l)}};
        mediaEntries.insert(id, entry);
    }

    // Captions: each lesson's narration, a cue from each chapter's start to the next.
    // The package brings them, and the course service has them too under the name
    // each lesson's "vtt" gives (a library without the package's copy fetches them).
    const QString captions = pkg.filePath(QStringLiteral("captions"));
    const QString servedCaptions = pkg.filePath(QStringLiteral("hosts/vtt"));
    for (const QString& dir : {captions, servedCaptions})
        if (!QDir().mkpath(dir)) {
            m.error = QStringLiteral("cannot make ") + dir;
            return false;
        }
    for (const Lesson& l : Lessons()) {
        QByteArray vtt = "WEBVTT\n";
        for (size_t i = 0; i < l.chapters.size(); ++i) {
            const int from = l.chapters[i].start;
            // A cue ends where the next begins, and the last one at the lesson's end.
            const int till = i + 1 < l.chapters.size() ? l.chapters[i + 1].start : l.seconds;
            // A chapter from 16 to 32 gives 00:00:16.000 --> 00:00:32.000, with an empty line
            // before it to part it from the cue above. The words are filled in last, so a percent
            // sign in them cannot be taken for a place marker.
            vtt += QStringLiteral("\n00:%1:%2.000 --> 00:%3:%4.000\n%5\n")
                       .arg(from / 60, 2, 10, QLatin1Char('0'))
                       .arg(from % 60, 2, 10, QLatin1Char('0'))
                       .arg(till / 60, 2, 10, QLatin1Char('0'))
                       .arg(till % 60, 2, 10, QLatin1Char('0'))
                       .arg(QString::fromUtf8(l.chapters[i].words))
                       .toUtf8();
        }
        // The same text goes out under two names: by item id in the package, and as lesson-101.vtt
        // and the like on the hosts, matching the "vtt" value of the entry.
        for (const QString& path :
             {QDir(captions).filePath(ItemId(l.item) + QStringLiteral(".vtt")),
              QDir(servedCaptions).filePath(QStringLiteral("lesson-%1.vtt").arg(l.item, 0, 16))}) {
            QFile file(path);
            // Comparing the written size also catches a short write, not only an error.
            if (!file.open(QIODevice::WriteOnly) || file.write(vtt) != vtt.size()) {
                m.error = QStringLiteral("cannot write ") + file.fileName();
                return false;
            }
        }
    }

    // Pictures: the course's, the lessons', the reading page's and the exam's.
    MakePicture(m, QStringLiteral("cover.jpg"), 640, 360, "0x1d2b53",
                {{kCourseName, 40}, {"made on this machine", 22}});
    MakePicture(m, QStringLiteral("diagram.png"), 600, 170, "0x2a3a6b",
                {{"A course, from top to bottom", 20}},
                {{20, 70, 120, 60, "Course"},
                 {165, 70, 120, 60, "Segment"},
                 {310, 70, 120, 60, "Item"},
                 {455, 70, 125, 60, "Media file"}});
    MakePicture(m, QStringLiteral("hosts.png"), 600, 170, "0x2a3a6b",
                {{"Download hosts fill the course folder", 20}},
                {{20, 70, 110, 60, "Host 0"},
                 {145, 70, 110, 60, "Host 1"},
                 {270, 70, 110, 60, "Host 2"},
                 {420, 70, 160, 60, "Course folder"}});
    MakePicture(m, QStringLiteral("question.png"), 320, 120, "0x3b1d53", {{"1.5\u00d7", 56}});
    const QByteArray overlay = MakeOverlay(m);
    // Stops here if any drawing or the watermark failed, before files that may not exist are
    // copied.
    if (!m.error.isEmpty()) return false;
    const QStringList drawn{QStringLiteral("cover.jpg"), QStringLiteral("diagram.png"),
                            QStringLiteral("hosts.png"), QStringLiteral("question.png")};
    QStringList all = drawn;
    for (const Lesson& l : Lessons())
        all << QStringLiteral("lesson-%1.jpg").arg(l.item, 0, 16);
    // Every picture goes to two places: the package's own pictures folder and the img folder of
    // the hosts.
    for (const QString& picture : all) {
        const QString from = QDir(m.work).filePath(picture);
        if (!CopyInto(from, pictures, m.error) || !CopyInto(from, served, m.error)) return false;
    }

    // Each picture named in this text must also be drawn above, be listed in `drawn` and appear in
    // the page's "imgs".
    const QString text = QStringLiteral(
        "<p>A course is a list of <b>segments</b>. Each segment holds its items: videos, audio lessons, "
        "reading pages like this one, exams and download pages.</p>"
        "<img src='/img/diagram.png'>"
        "<p>Videos and audio stream from numbered download hosts into a file in the course folder. "
        "The file grows while you watch and stays there as the offline copy.</p>"
        "<img src='/img/hosts.png'>"
        "<p>The next segment holds a short exam. Pass it to open the last lesson.</p>");
    // With three questions, two right answers make 66 percent and one makes 33, so the pass mark
    // of 60 below fits the "two right answers pass" of the description. Another number of
    // questions needs both looked at again.
    const QJsonArray exams{
        Question(0x201, "What do the gaps in the seek bar mark?",
                 {QStringLiteral("The chapters of the lesson"), QStringLiteral("Parts still downloading"),
                  QStringLiteral("Adverts"), QStringLiteral("Nothing at all")}),
        Question(0x202, "Where does a streamed lesson keep its bytes?",
                 {QStringLiteral("In a file in the course folder"),
                  QStringLiteral("Nowhere, they are thrown away"), QStringLiteral("In the clipboard")}),
        Question(0x203, "Which speed does the picture show?",
                 {QStringLiteral("1.5\u00d7"), QStringLiteral("0.5\u00d7"), QStringLiteral("2.0\u00d7"),
                  QStringLiteral("4.0\u00d7")},
                 "question.png"),
    };
    // An id that is not in the lesson table gives an empty object without any error, so the
    // numbers used below must match the table.
    const auto lesson = [&](int item) { return mediaEntries.value(ItemId(item)).toObject(); };
    // A flat list: a segment is followed by its items, up to the next segment. The order here is
    // the order of the course, as mediaEntries is sorted by id.
    const QJsonArray content{
        Segment("Getting started", "Two videos, an audio lesson and a page to read."),
        lesson(0x101),
        lesson(0x102),
        lesson(0x103),
        QJsonObject{
            {QStringLiteral("type"), QStringLiteral("txt")},
            {QStringLiteral("_id"), ItemId(0x104)},
            {QStringLiteral("name"), QStringLiteral("Reading notes")},
            {QStringLiteral("desc"), QStringLiteral("A page with two pictures.")},
            {QStringLiteral("stat"), 1},
            {QStringLiteral("time"), 2},
            {QStringLiteral("text"), text},
            {QStringLiteral("imgs"), QJsonArray{QStringLiteral("diagram.png"), QStringLiteral("hosts.png")}}},
        Segment("Check yourself", "Pass the quick check to open the next segment."),
        QJsonObject{{QStringLiteral("type"), QStringLiteral("exm")},
                    {QStringLiteral("_id"), ItemId(0x105)},
                    {QStringLiteral("name"), QStringLiteral("Quick check")},
                    {QStringLiteral("desc"), QStringLiteral("Three questions; two right answers pass.")},
                    {QStringLiteral("stat"), 1},
                    {QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), 60},
                                                         {QStringLiteral("time"), 5},
                                                         {QStringLiteral("wait"), 1},
                                                         {QStringLiteral("preq"), 1},
                                                         {QStringLiteral("online"), 0}}},
                    {QStringLiteral("items"), exams},
                    {QStringLiteral("imgs"), QJsonArray{QStringLiteral("question.png")}}},
        Segment("After the exam", "Open once the quick check is passed."),
        lesson(0x106),
        QJsonObject{{QStringLiteral("type"), QStringLiteral("dls")},
                    {QStringLiteral("_id"), ItemId(0x107)},
                    {QStringLiteral("name"), QStringLiteral("Take it with you")},
                    {QStringLiteral("desc"), QStringLiteral("About offline copies.")},
                    {QStringLiteral("stat"), 1},
                    {QStringLiteral("time"), 1},
                    {QStringLiteral("text"),
                     QStringLiteral(
                         "<p>Every lesson you have watched is kept in the course folder. Add a lesson "
                         "to the download list from its menu, and the scheduler fetches it at night.</p>")}},
    };
    // "stem" and "domain" are the two ends of a loopback address with one number left out between
    // them. The port is part of the second end, which ties the package to the port it was made
    // for.
    const QJsonObject course{
        {QStringLiteral("group"),
         QJsonObject{{QStringLiteral("lid"), QLatin1String(Demo::kLid)},
                     {QStringLiteral("settings"),
                      QJsonObject{{QStringLiteral("stem"), QStringLiteral("127.0.")},
                                  {QStringLiteral("domain"), QStringLiteral(".1:%1/").arg(port)},
                                  {QStringLiteral("access"), QLatin1String(Demo::kAccess)},
                                  {QStringLiteral("tag"), QStringLiteral("0de3")},
                                  {QStringLiteral("overlay"), QString::fromLatin1(overlay.toBase64())}}},
                     {QStringLiteral("user"),
                      QJsonObject{{QStringLiteral("confs"), 0}, {QStringLiteral("exams"), QJsonArray()}}}}},
        {QStringLiteral("course"),
         QJsonObject{
             {QStringLiteral("cid"), QLatin1String(Demo::kCid)},
             {QStringLiteral("description"),
              QJsonObject{{QStringLiteral("name"), QLatin1String(kCourseName)},
                          {QStringLiteral("desc"),
                           QStringLiteral("A short course made on this machine: lessons with chapters, an "
                                          "audio lesson, a reading page and an exam that opens the last "
                                          "lesson.")},
                          {QStringLiteral("img"), QStringLiteral("cover.jpg")}}},
             {QStringLiteral("content"), content}}},
    };
    QFile json(pkg.filePath(QLatin1String(CoursePackage::kDescriptionFile)));
    // Marks the folder as a demo; MakeDemo replaces a non-empty folder only if it finds this file.
    QFile stamp(pkg.filePath(QStringLiteral(".demo")));
    // The stamp is opened only after the description was written, so a failed description leaves
    // no stamp. Both files are closed on return, before MakeDemo reads the package back.
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(course).toJson()) < 0 ||
        !stamp.open(QIODevice::WriteOnly) || stamp.write(Stamp(port).toUtf8()) < 0) {
        m.error = QStringLiteral("cannot write the package's description in ") + package;
        return false;
    }
    return true;
}

} // namespace

// Sets `message` on every way out, for success as well as failure. The target is not touched until
// the new package is complete and has been read back.
DemoOutcome MakeDemo(const QString& out, const DemoOptions& options, QString& message) {
    QElapsedTimer clock;
    clock.start();
    const QString target = QFileInfo(out).absoluteFilePath();
    const QFileInfo existing(target);
    bool replace = false;
    if (existing.exists()) {
        QFile stamp(QDir(target).filePath(QStringLiteral(".demo")));
        // A folder with a readable stamp is an earlier demo. It is kept if the stamp matches and
        // the description is still there, and is otherwise marked for replacement.
        if (existing.isDir() && stamp.open(QIODevice::ReadOnly)) {
            if (QString::fromUtf8(stamp.readAll()) == Stamp(options.port) &&
                QFileInfo(QDir(target).filePath(QLatin1String(CoursePackage::kDescriptionFile))).isFile()) {
                message = target + QStringLiteral(" is up to date");
                return DemoOutcome::UpToDate;
            }
            replace = true;
        } else if (!existing.isDir() || !QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                              QDir::NoDotAndDotDot)) {
            // A plain file, or a folder that holds anything at all, hidden files included, is
            // refused so that no foreign data is lost. Only an empty folder passes on to be
            // filled.
            message = target + QStringLiteral(" exists and is no demo package");
            return DemoOutcome::Failed;
        }
    }

    Maker m;
    m.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    m.espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    m.pack = FindPack(options.pack);
    // Tested before anything is written, so a missing tool leaves the disk as it was.
    if (m.ffmpeg.isEmpty() || m.espeak.isEmpty() || m.pack.isEmpty()) {
        message =
            QStringLiteral("the demo needs ffmpeg, espeak-ng (scripts/setup installs both) and quorvel-pack "
                           "(built with the project; --pack names it)");
        return DemoOutcome::Failed;
    }
    // Has to come before MakePackage, which copies the fonts from the resources.
    QuorvelInitResources();

    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) {
        message = QStringLiteral("cannot make ") + parent;
        return DemoOutcome::Failed;
    }
    // Lies in the target's parent folder so that the final move is a rename on one file system
    // rather than a copy. The folder deletes itself with all its contents on every return, which
    // clears the scratch files and any half-made package.
    QTemporaryDir making(parent + QStringLiteral("/.") + QFileInfo(target).fileName() +
                         QStringLiteral(".making-XXXXXX"));
    if (!making.isValid()) {
        message =
            QStringLiteral("no temporary folder can be made in %1: %2").arg(parent, making.errorString());
        return DemoOutcome::Failed;
    }
    const QString package = making.filePath(QStringLiteral("package"));
    m.work = making.filePath(QStringLiteral("work"));
    if (!QDir().mkpath(package) || !QDir().mkpath(m.work)) {
        message = QStringLiteral("cannot make folders in ") + making.path();
        return DemoOutcome::Failed;
    }
    if (!MakePackage(m, package, options.port)) {
        message = m.error;
        return DemoOutcome::Failed;
    }
    // The finished package must pass the reader before it may replace anything. What was read also
    // gives the number of media files for the closing message.
    PackageContents contents;
    const QString refused = CoursePackage::Read(package, contents);
    if (!refused.isEmpty()) {
        message = QStringLiteral("the demo package is refused: ") + refused;
        return DemoOutcome::Failed;
    }

    // Into place: an earlier demo goes only once the new one is whole.
    const QString old = making.filePath(QStringLiteral("old"));
    // Moves the earlier demo into the temporary folder, so it is deleted with that folder once
    // this function returns.
    if (replace && !QDir().rename(target, old)) {
        message = QStringLiteral("the earlier demo in %1 cannot be replaced").arg(target);
        return DemoOutcome::Failed;
    }
    // The rename below needs the name to be free. rmdir removes only an empty folder, so files put
    // there in the meantime survive and the rename fails instead.
    if (existing.exists() && !replace) QDir().rmdir(target); // an empty folder
    if (!QDir().rename(package, target)) {
        // Puts the earlier demo back; left where it is, it would be deleted together with the
        // temporary folder.
        if (replace) QDir().rename(old, target);
        message = QStringLiteral("the demo cannot be moved to ") + target;
        return DemoOutcome::Failed;
    }
    message =
        QStringLiteral("made the demo package %1 in %2 s: %3 media files in the course folder, the rest on "
                       "the download hosts (serve %4 on port %5)")
            .arg(target)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
            .arg(contents.media.size())
            .arg(QDir(target).filePath(QStringLiteral("hosts")))
            .arg(options.port);
    return DemoOutcome::Made;
}
