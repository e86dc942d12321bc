// Folder import on a real folder made with ffmpeg at test time, into a real library
// (SQLite file): what the course holds, the copied lesson's packets against its
// source's, every lesson played through the real engine (quorvel-engine play on the
// null sink), what is written where, cancelling, and importing the same folder again.
#include "LibraryFixture.h"
#include "app/Config.h"
#include "tests/Ink.h"
#include "app/WDialog.h"
#include "engine/media/Ffmpeg.h"
#include "engine/media/MediaFile.h"
#include "engine/media/Mova.h"
#include "library/CoursePackage.h"
#include "library/CourseStore.h"
#include "library/FolderImport.h"
#include "library/FolderRules.h"
#include "library/MediaImport.h"
#include "library/CourseRules.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/SCourses.h"
#include "library/WAction.h"
#include "library/WCourse.h"
#include "library/WImport.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>
#include <csignal>
#include <cstdio>
#include <map>

namespace {

const QString Engine = QStringLiteral(QUORVEL_BINARY_DIR "/tools/engine/quorvel-engine");
const QString LibraryTool = QStringLiteral(QUORVEL_BINARY_DIR "/tools/library/quorvel-library");

bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList Clip(const QString& picture, int tone, const QString& seconds) {
    return {"-f", "lavfi", "-i", QString("%1=size=160x120:rate=25:duration=%2").arg(picture, seconds),
            "-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds),
            "-shortest"};
}

// Every file and folder under root with its size, time and digest, except the
// subfolders named in `except`.
std::map<QString, QString> Snapshot(const QString& root, const QStringList& except) {
    std::map<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(root).relativeFilePath(it.filePath());
        bool skip = false;
        for (const QString& e : except)
            skip = skip || rel == e || rel.startsWith(e + QLatin1Char('/'));
        if (skip) continue;
        const QFileInfo info = it.fileInfo();
        // A folder's own time changes with what is made and taken back inside it.
        QString facts = info.isDir() && !info.isSymLink()
                            ? QStringLiteral("folder")
                            : QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
        if (info.isFile() && !info.isSymLink()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                facts += QLatin1Char(' ') + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        out[rel] = facts;
    }
    return out;
}

// The payloads of a file's packets, audio and video apart, in the order read.
struct Payloads {
    std::vector<QByteArray> audio, video;
};
bool ReadPayloads(AVFormatContext* ctx, Payloads& out) {
    ff::Packet pkt;
    int r;
    while ((r = av_read_frame(ctx, pkt.get())) >= 0) {
        const AVMediaType type = ctx->streams[pkt->stream_index]->codecpar->codec_type;
        const QByteArray data(reinterpret_cast<const char*>(pkt->data), pkt->size);
        if (type == AVMEDIA_TYPE_AUDIO) out.audio.push_back(data);
        if (type == AVMEDIA_TYPE_VIDEO) out.video.push_back(data);
        pkt.Unref();
    }
    return r == AVERROR_EOF;
}

// The stored content of a course; empty when it is not in the library.
QJsonArray StoredContent(const FolderPlan& p) {
    CourseStore::CourseRecord record;
    bool found = false;
    if (!CourseStore::Record(p.lid, p.cid, record, found) || !found) return {};
    return QJsonDocument::fromJson(record.data).array();
}

// Each entry of the content as "type:name", with " (importing)" after one still to come.
QStringList Rows(const QJsonArray& content) {
    QStringList rows;
    for (const QJsonValue& v : content) {
        const QJsonObject e = v.toObject();
        rows << e.value("type").toString() + ":" + e.value("name").toString() +
                    (e.value("importing").toBool() ? " (importing)" : "");
    }
    return rows;
}

// Whether every media entry of the content has its whole file in `storage`.
bool MediaWhole(const QJsonArray& content, const QString& storage) {
    for (const QJsonValue& v : content) {
        const QJsonObject e = v.toObject();
        if (e.value("type").toString() != "vid" && e.value("type").toString() != "aud") continue;
        const qint64 size = qint64(e.value("size").toArray().at(0).toDouble());
        const QFileInfo file(QDir(storage).filePath(e.value("_id").toString() + ".mova"));
        if (size <= 0 || !file.isFile() || file.size() != size + 184) return false;
    }
    return true;
}

// The visible dialogs over `window` whose message contains `text`.
int DialogsSaying(const QWidget& window, const QString& text) {
    int n = 0;
    for (WDialog* d : window.findChildren<WDialog*>())
        for (QLabel* l : d->findChildren<QLabel*>())
            if (d->isVisible() && l->text().contains(text)) ++n;
    return n;
}

// The courses list of a program that starts: a window with the page, loaded.
struct Start {
    QWidget window;
    SCourses* page;
    Start() {
        page = new SCourses(
            &window, [](const QSqlError&) { return true; }, &window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.resize(350, 700);
        window.show();
        page->Load();
    }
};

} // namespace

class TestFolderImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void importsTheFolder();
    void copiedLessonKeepsEveryPacket();
    void everyLessonPlays();
    void nothingOutsideTheStorageChanges();
    void cancelTakesBackEverything();
    void stoppedWhileMovingIntoPlace();
    void refusesWhatIsNoCourseFolder();
    void mediaPastTheLimitRefused();
    void importAgainKeepsIdsAndProgress();
    void coursesListImportsInTheBackground();
    void lessonsPlayableWhileLaterOnesEncode();
    void cancelTakesBackLessonsAlreadyPlayable();
    void rescanFromTheCourseMenu();
    void droppedFolderCancelledLeavesNothing();
    void commandLineSaysEachFileAndSums();
    void pendingEntries_data();
    void pendingEntries();
    void killedBeforeItsFirstLessonImportsAgain();
    void killedMidwayResumesAtTheNextStart();
    void killedWithItsFolderGoneKeepsWhatWasWhole();
    void resumedImportCancelledKeepsWholeLessons();
    void textsInTheLearnersLanguage_data();
    void textsInTheLearnersLanguage();
    void importRowNameOnTheReadingSide_data();
    void importRowNameOnTheReadingSide();

private:
    QJsonArray Content() const;
    QJsonObject Entry(const QString& name) const;
    // A folder of three lessons to encode (one of them before a segment) and a course
    // picture, imported through the courses list in a child process that is killed
    // once its progress line begins with `stop`. Its plan goes to `p`.
    QString KilledImport(const QString& name, const QString& stop, FolderPlan& p);

    std::unique_ptr<LibraryFixture> lib;
    QString src, storage;
    FolderPlan plan;
    ImportOutcome outcome;
    std::vector<ImportProgress> steps;
    std::map<QString, QString> before;
};

void TestFolderImport::initTestCase() {
    lib = std::make_unique<LibraryFixture>();
    QVERIFY(lib->Ok());
    QVERIFY(!lib->ScratchHome().isEmpty());
    src = lib->Path("Lectures");
    storage = lib->Path("library/course");
    const QDir d(src);
    QVERIFY(d.mkpath("1 Basics") && d.mkpath("2 Loops"));
    // H.264/AAC in MP4: copied.
    QVERIFY(Ffmpeg(Clip("testsrc2", 440, "1.5") + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                                               "yuv420p", "-g", "25", "-c:a", "aac", "-b:a", "64k",
                                                               d.filePath("01 Welcome.mp4")}));
    // VP9/Opus in Matroska and VP8/Opus in WebM: encoded.
    QVERIFY(Ffmpeg(Clip("testsrc2", 330, "1.5") + QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime",
                                                               "-cpu-used", "8", "-b:v", "200k", "-c:a", "libopus",
                                                               d.filePath("1 Basics/10 Summary.mkv")}));
    QVERIFY(Ffmpeg(Clip("smptebars", 550, "1") + QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used",
                                                              "8", "-b:v", "200k", "-c:a", "libopus",
                                                              d.filePath("1 Basics/2 Intro.webm")}));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=600:sample_rate=44100:duration=1.5", "-c:a", "libmp3lame",
                    "-b:a", "64k", d.filePath("2 Loops/3 - Podcast.mp3")}));
    QVERIFY(Write(lib->Path("chapters.txt"), ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\n"
                                             "title=Start\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\n"
                                             "title=Second part\n"));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=700:sample_rate=48000:duration=2", "-i",
                    lib->Path("chapters.txt"), "-map_metadata", "1", "-map_chapters", "1", "-c:a", "aac", "-b:a",
                    "64k", d.filePath("2 Loops/1. Chapters.m4a")}));
    QVERIFY(QFile::remove(lib->Path("chapters.txt")));
    QVERIFY(Write(d.filePath("01 Welcome.srt"), "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n"
                                               "00:00:01,000 --> 00:00:01,500\nWorld\n"));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x48", "-frames:v", "1", d.filePath("pic.png")}));
    QVERIFY(Write(d.filePath("2 Notes.md"), "# Notes\n\nSome *notes*.\n\n![a picture](pic.png)\n\n"
                                           "![not ours](../outside.png)\n"));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "color=c=green:size=64x48", "-frames:v", "1", lib->Path("outside.png")}));
    QVERIFY(Write(d.filePath("2 Loops/slides.pdf"), "%PDF-1.4\n%not really\n"));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "color=c=blue:size=64x48", "-frames:v", "1", d.filePath("card.jpg")}));
    QVERIFY(Write(d.filePath("1 Basics/5 Empty.mp4"), ""));
    QByteArray noise(3000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    QVERIFY(Write(d.filePath("2 Loops/4 Broken.mkv"), noise));
    QVERIFY(Write(lib->Path("outside.txt"), "outside"));
    QVERIFY(QFile::link(lib->Path("outside.txt"), d.filePath("2 Loops/link.txt")));

    // Everything but the database and the storage folder, before the import.
    before = Snapshot(lib->Root(), {"db", "library"});

    QCOMPARE(FolderImport::Scan(src, QString(), plan), QString());
    QCOMPARE(plan.name, QString("Lectures"));
    QCOMPARE(FolderImport::StorageFor(plan, storage), storage);
    outcome = FolderImport::Build(
        plan, storage, [this](const ImportProgress& p) { steps.push_back(p); }, nullptr);
    QCOMPARE(outcome.error, QString());
    QCOMPARE(FolderImport::Commit(plan, outcome), QString());
}

QJsonArray TestFolderImport::Content() const {
    CourseStore::CourseRecord record;
    bool found = false;
    if (!CourseStore::Record(plan.lid, plan.cid, record, found) || !found) return {};
    return QJsonDocument::fromJson(record.data).array();
}

QJsonObject TestFolderImport::Entry(const QString& name) const {
    for (const QJsonValue& v : Content())
        if (v.toObject().value("name").toString() == name) return v.toObject();
    return {};
}

void TestFolderImport::importsTheFolder() {
    // Segments, order, shown names and types.
    QStringList got;
    for (const QJsonValue& v : Content())
        got << v.toObject().value("type").toString() + ":" + v.toObject().value("name").toString();
    QCOMPARE(got, (QStringList{"vid:Welcome", "txt:Notes", "seg:Basics", "vid:Intro", "vid:Summary", "seg:Loops",
                               "aud:Chapters", "aud:Podcast", "dls:slides.pdf"}));

    // Ids from the paths.
    QCOMPARE(Entry("Summary").value("_id").toString(),
             QString::fromLatin1(FolderRules::ItemId("1 Basics/10 Summary.mkv").toHex()));

    // Media items: duration, size of the file written, chapters, pictures.
    for (const QString& name : QStringList{"Welcome", "Intro", "Summary", "Chapters", "Podcast"}) {
        const QJsonObject e = Entry(name);
        const QString hex = e.value("_id").toString();
        const QFileInfo media(QDir(storage).filePath(hex + ".mova"));
        QVERIFY2(media.isFile(), qPrintable(name));
        QCOMPARE(qint64(e.value("size").toArray().at(0).toDouble()), media.size() - 184);
        QCOMPARE(e.value("size").toArray().at(1).toInt(), 0);
        const int ms = e.value("time").toInt();
        QVERIFY2(ms >= 900 && ms <= 2300, qPrintable(QString("%1: %2 ms").arg(name).arg(ms)));
        if (e.value("type").toString() == "vid") {
            const QImage frame(QDir(storage).filePath("data/" + e.value("img").toString()));
            QVERIFY2(!frame.isNull() && frame.width() == 160, qPrintable(name));
        }
    }
    const QJsonArray marks = Entry("Chapters").value("items").toArray();
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0).toObject().value("name").toString(), QString("Start"));
    QCOMPARE(marks.at(0).toObject().value("time").toInt(), 0);
    QCOMPARE(marks.at(1).toObject().value("name").toString(), QString("Second part"));
    QCOMPARE(marks.at(1).toObject().value("time").toInt(), 1);

    // Captions beside the media file, as WebVTT.
    QFile vtt(QDir(storage).filePath(Entry("Welcome").value("_id").toString() + ".vtt"));
    QVERIFY(vtt.open(QIODevice::ReadOnly));
    const QByteArray cues = vtt.readAll();
    QVERIFY(cues.startsWith("WEBVTT\n"));
    QVERIFY(cues.contains("00:00:01.000 --> 00:00:01.500\nWorld"));

    // The course picture.
    CourseStore::CourseRecord record;
    bool found = false;
    QVERIFY(CourseStore::Record(plan.lid, plan.cid, record, found) && found);
    const QJsonObject info = QJsonDocument::fromJson(record.info.toUtf8()).object();
    QCOMPARE(info.value("name").toString(), QString("Lectures"));
    const QImage card(QDir(storage).filePath("data/" + info.value("img").toString()));
    QVERIFY(!card.isNull());
    QVERIFY(qBlue(card.pixel(10, 10)) > 200 && qRed(card.pixel(10, 10)) < 60);
    QCOMPARE(record.path, storage);
    // A local group: no service settings.
    QCOMPARE(record.settings, QByteArray("{}"));

    // The text page: its picture copied under a plain name, the one outside dropped.
    const QString text = Entry("Notes").value("text").toString();
    QVERIFY(text.contains("Notes"));
    const int at = text.indexOf("/img/");
    QVERIFY(at > 0);
    const QString picture = text.mid(at + 5, text.indexOf('"', at) - at - 5);
    QVERIFY(CoursePackage::IsPlainFileName(picture));
    const QImage red(QDir(storage).filePath("data/" + picture));
    QVERIFY(!red.isNull() && qRed(red.pixel(5, 5)) > 200);
    QCOMPARE(text.count("/img/"), 1);
    QVERIFY(!text.contains("outside.png"));

    // The download entry opens a copy in the data folder.
    const QString dls = Entry("slides.pdf").value("text").toString();
    const QRegularExpressionMatch link = QRegularExpression("href=\"file:///img/([^\"]+)\"").match(dls);
    QVERIFY(link.hasMatch());
    QFile copy(QDir(storage).filePath("data/" + QUrl::fromPercentEncoding(link.captured(1).toUtf8())));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4\n%not really\n"));

    // Skipped, with reasons.
    std::map<QString, QString> skipped;
    for (const SkippedFile& s : outcome.skipped)
        skipped[s.path] = s.reason;
    QCOMPARE(skipped.size(), size_t(3));
    QCOMPARE(skipped["1 Basics/5 Empty.mp4"], QString("an empty file"));
    QCOMPARE(skipped["2 Loops/link.txt"], QString("a symbolic link leading out of the folder"));
    QVERIFY2(skipped["2 Loops/4 Broken.mkv"].startsWith("cannot be opened as media"),
             qPrintable(skipped["2 Loops/4 Broken.mkv"]));

    // Progress: every file in turn, the MP4 copied, the Matroska file encoded.
    QVERIFY(!steps.empty());
    QCOMPARE(steps.front().index, 1);
    QCOMPARE(steps.back().index, plan.Files());
    bool copied = false, encoded = false;
    for (const ImportProgress& p : steps) {
        QCOMPARE(p.count, plan.Files());
        if (p.file == "01 Welcome.mp4") copied = copied || p.step == ImportProgress::Copying;
        if (p.file == "1 Basics/10 Summary.mkv") encoded = encoded || p.step == ImportProgress::Encoding;
        QVERIFY(p.share >= 0 && p.share <= 1);
    }
    QVERIFY(copied && encoded);
}

void TestFolderImport::copiedLessonKeepsEveryPacket() {
    AVFormatContext* raw = nullptr;
    QCOMPARE(avformat_open_input(&raw, QFile::encodeName(src + "/01 Welcome.mp4").constData(), nullptr, nullptr), 0);
    ff::FormatPtr source(raw);
    Payloads expected;
    QVERIFY(ReadPayloads(source.get(), expected));
    QVERIFY(expected.video.size() > 30 && expected.audio.size() > 30);

    const QString file = QDir(storage).filePath(Entry("Welcome").value("_id").toString() + ".mova");
    auto io = MediaStreamIO::OpenFile(file, 184);
    QVERIFY(io);
    ff::FormatPtr mova;
    QCOMPARE(OpenMediaStream(io->get(), mova), 0);
    QVERIFY(mova->iformat == MovaFormat());
    Payloads got;
    QVERIFY(ReadPayloads(mova.get(), got));
    mova.reset();
    QCOMPARE(got.video.size(), expected.video.size());
    QCOMPARE(got.audio.size(), expected.audio.size());
    QVERIFY(got.video == expected.video);
    QVERIFY(got.audio == expected.audio);
}

void TestFolderImport::everyLessonPlays() {
    int played = 0;
    for (const QJsonValue& v : Content()) {
        const QJsonObject e = v.toObject();
        const QString type = e.value("type").toString();
        if (type != "vid" && type != "aud") continue;
        QProcess play;
        play.start(Engine, {"play", "--folder", storage, "--id", e.value("_id").toString(), "--size",
                            QString::number(qint64(e.value("size").toArray().at(0).toDouble())), "--surface",
                            "160x120"});
        QVERIFY(play.waitForFinished(60000));
        const QByteArray output = play.readAllStandardOutput();
        QVERIFY2(play.exitCode() == 0, output.constData());
        bool ended = false;
        int paints = 0;
        for (const QByteArray& line : output.split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            QVERIFY2(!o.contains("error"), line.constData());
            if (o.contains("paint")) ++paints;
            if (o.value("playing").toInt() == -2) ended = true;
        }
        QVERIFY2(ended, qPrintable(e.value("name").toString()));
        if (type == "vid") QVERIFY2(paints >= 20, qPrintable(QString("%1: %2 pictures").arg(e.value("name").toString()).arg(paints)));
        ++played;
    }
    QCOMPARE(played, 5);
}

void TestFolderImport::nothingOutsideTheStorageChanges() {
    QVERIFY(!before.empty());
    QVERIFY(before.count("Lectures/01 Welcome.mp4"));
    QVERIFY(Snapshot(lib->Root(), {"db", "library"}) == before);
    // No work folder is left inside the storage folder either.
    for (const QString& name : QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY2(name == "data" || name == FolderImport::kRecordFile || name.endsWith(".mova") ||
                     name.endsWith(".vtt"),
                 qPrintable(name));
}

void TestFolderImport::cancelTakesBackEverything() {
    const QString other = lib->Path("library/elsewhere/deeper/course");
    const auto was = Snapshot(lib->Root(), {"db"});
    for (int stopAt : {1, 4}) { // during a copy, during an encode
        std::atomic<bool> cancel{false};
        bool sawWork = false;
        const ImportOutcome cancelled = FolderImport::Build(
            plan, other,
            [&](const ImportProgress& p) {
                if (p.index == stopAt && p.share > 0) {
                    sawWork = true;
                    cancel.store(true, std::memory_order_release);
                }
                if (p.index > stopAt) cancel.store(true, std::memory_order_release);
            },
            &cancel);
        QVERIFY(sawWork);
        QVERIFY(cancelled.cancelled);
        QVERIFY(!QFileInfo::exists(lib->Path("library/elsewhere")));
        QVERIFY(Snapshot(lib->Root(), {"db"}) == was);
    }
    // Lessons moved into place one by one (and the record that names them) go too,
    // from a storage folder that was there, empty, before.
    const QString empty = lib->Path("library/empty before");
    QVERIFY(QDir().mkpath(empty));
    std::atomic<bool> cancel{false};
    int announced = 0;
    bool recordWhenAnnounced = false;
    const ImportOutcome cancelled = FolderImport::Build(
        plan, empty, nullptr, &cancel, [&](const QString&, const QByteArray&, const QJsonObject&) {
            ++announced;
            recordWhenAnnounced = FolderImport::SourceFolder(empty) == plan.folder;
            cancel.store(true, std::memory_order_release);
        });
    QVERIFY(cancelled.cancelled);
    QCOMPARE(announced, 1);
    QVERIFY(recordWhenAnnounced);
    QCOMPARE(QDir(empty)
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .join('|'),
             QString());
    QVERIFY(QDir().rmdir(empty));
    QVERIFY(Snapshot(lib->Root(), {"db"}) == was);
    // The course in the library is as it was.
    QCOMPARE(Content().size(), 9);
}

// The program killed while an import moved its files into place leaves some files
// in the storage folder and the rest, the import's record among them, in its work
// folder. The same import run again takes that folder as its own and ends with the
// whole course.
void TestFolderImport::stoppedWhileMovingIntoPlace() {
    const QString talks = lib->Path("Moving");
    QVERIFY(QDir().mkpath(talks));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", talks + "/1 First.mp4"));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", talks + "/2 Second.mp4"));
    FolderPlan p;
    QCOMPARE(FolderImport::Scan(talks, QString(), p), QString());
    const QString into = lib->Path("library/moving");
    const ImportOutcome built = FolderImport::Build(p, into, nullptr, nullptr);
    QCOMPARE(built.error, QString());
    // Put back into the work folder what a kill during the moves had not moved yet:
    // the record and the second lesson's media file.
    const QDir dir(into);
    QVERIFY(dir.mkpath(".quorvel-import-partial"));
    const QString second = QString::fromLatin1(p.entries.at(1).id.toHex()) + ".mova";
    QVERIFY(QFileInfo::exists(dir.filePath(second)));
    for (const QString& name : {QString(FolderImport::kRecordFile), second})
        QVERIFY(QFile::rename(dir.filePath(name), dir.filePath(".quorvel-import-partial/" + name)));

    const ImportOutcome again = FolderImport::Build(p, into, nullptr, nullptr);
    QCOMPARE(again.error, QString());
    QCOMPARE(again.media, 2);
    QCOMPARE(again.reused, 1); // the first lesson's file was in place
    for (const FolderEntry& e : p.entries)
        QVERIFY(QFileInfo(dir.filePath(QString::fromLatin1(e.id.toHex()) + ".mova")).size() > 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(".quorvel-import-partial")));
    QCOMPARE(FolderImport::SourceFolder(into), p.folder);
    QVERIFY(QDir(into).removeRecursively());
}

void TestFolderImport::refusesWhatIsNoCourseFolder() {
    FolderPlan p;
    QVERIFY(FolderImport::Scan(lib->Path("missing"), QString(), p).endsWith("does not exist"));
    QVERIFY(FolderImport::Scan(lib->Path("outside.txt"), QString(), p).endsWith("is not a folder"));
    QVERIFY(QDir().mkpath(lib->Path("emptyish/sub")));
    QVERIFY(Write(lib->Path("emptyish/.hidden.mp4"), "x"));
    QVERIFY(FolderImport::Scan(lib->Path("emptyish"), QString(), p).contains("holds no lesson"));
    QVERIFY(FolderImport::Scan(lib->Root() + "/home", QString(), p).contains("home folder"));
    // A storage folder inside the folder read would change the source.
    QVERIFY(FolderImport::Scan(src, "Named", p).isEmpty());
    QCOMPARE(p.name, QString("Named"));
    const ImportOutcome inside = FolderImport::Build(p, src + "/out", nullptr, nullptr);
    QVERIFY2(inside.error.contains("inside the folder"), qPrintable(inside.error));
    QVERIFY(!QFileInfo::exists(src + "/out"));
    // A storage folder holding something else is not written to.
    QVERIFY(QDir().mkpath(lib->Path("full")));
    QVERIFY(Write(lib->Path("full/keep.txt"), "mine"));
    const ImportOutcome full = FolderImport::Build(p, lib->Path("full"), nullptr, nullptr);
    QVERIFY2(full.error.contains("not empty"), qPrintable(full.error));
    QCOMPARE(QDir(lib->Path("full")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"keep.txt"});
}

// Media that would not fit the container's positions is refused with its reason and
// leaves no file; here the bound is lowered to the size of the fixture's lesson.
void TestFolderImport::mediaPastTheLimitRefused() {
    QCOMPARE(MediaImport::Convert(src + "/01 Welcome.mp4", lib->Path("fits.mova"), QByteArray(12, 'a'), nullptr,
                                  nullptr, 200000)
                 .error,
             QString());
    const qint64 size = QFileInfo(lib->Path("fits.mova")).size() - 184;
    QVERIFY(QFile::remove(lib->Path("fits.mova")));
    for (const QString& file : {QString("01 Welcome.mp4"), QString("1 Basics/10 Summary.mkv")}) {
        const MediaImportResult r = MediaImport::Convert(src + "/" + file, lib->Path("big.mova"), QByteArray(12, 'a'),
                                                         nullptr, nullptr, size / 2);
        QVERIFY2(r.error.contains("larger than 2 GB") && r.error.contains("split it"), qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(lib->Path("big.mova")));
    }
}

void TestFolderImport::importAgainKeepsIdsAndProgress() {
    const QString welcome = Entry("Welcome").value("_id").toString();
    const QString podcast = Entry("Podcast").value("_id").toString();
    const QString welcomeFile = QDir(storage).filePath(welcome + ".mova");
    const QDateTime welcomeMade = QFileInfo(welcomeFile).lastModified();
    // A resume position of the lesson that stays.
    QSqlQuery q;
    q.prepare("INSERT INTO metas (id, key, num, buf) VALUES (?, 1, 700, NULL)");
    q.addBindValue(QByteArray::fromHex(welcome.toLatin1()));
    QVERIFY(q.exec());

    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", src + "/1 Basics/3 Extra.mp4"));
    QVERIFY(QFile::remove(src + "/2 Loops/3 - Podcast.mp3"));
    FolderPlan again;
    QCOMPARE(FolderImport::Scan(src, QString(), again), QString());
    QCOMPARE(again.cid, plan.cid);
    QCOMPARE(FolderImport::StorageFor(again, QString()), storage); // where the course is
    ImportOutcome second = FolderImport::Build(again, storage, nullptr, nullptr);
    QCOMPARE(second.error, QString());
    QCOMPARE(FolderImport::Commit(again, second), QString());
    QCOMPARE(second.reused, 4);
    QCOMPARE(second.media, 5);

    QStringList got;
    for (const QJsonValue& v : Content())
        got << v.toObject().value("name").toString();
    QCOMPARE(got, (QStringList{"Welcome", "Notes", "Basics", "Intro", "Extra", "Summary", "Loops", "Chapters",
                               "slides.pdf"}));
    QCOMPARE(Entry("Welcome").value("_id").toString(), welcome);
    QCOMPARE(QFileInfo(welcomeFile).lastModified(), welcomeMade); // kept, not made again
    QVERIFY(QFileInfo::exists(QDir(storage).filePath(Entry("Extra").value("_id").toString() + ".mova")));
    QVERIFY(!QFileInfo::exists(QDir(storage).filePath(podcast + ".mova")));
    QCOMPARE(LibraryFixture::Value("SELECT num FROM metas WHERE key = 1").toInt(), 700);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), 1);
}

// The courses list's "Add Folder as Course": the import runs in the background with
// its progress shown in a row of the list, and the course is listed when it is done.
void TestFolderImport::coursesListImportsInTheBackground() {
    const QString talks = lib->Path("Talks");
    QVERIFY(QDir().mkpath(talks));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", talks + "/1 Opening.mp4"));
    QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", talks + "/2 Closing.mkv"));
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(350, 700);
    window.show();
    QVERIFY(page->Load());
    QSignalSpy added(page, &SCourses::CourseAdded);

    QPushButton* entry = page->ImportEntry();
    QVERIFY(entry);
    QCOMPARE(entry->accessibleName(), QString("Add Folder as Course"));
    QVERIFY(!page->Content()->isAncestorOf(entry));
    QString title;
    const WhenShown<QFileDialog> watch([&](QFileDialog* chooser) {
        title = chooser->windowTitle();
        chooser->setDirectory(talks);
        static_cast<QDialog*>(chooser)->accept();
    });
    entry->click();
    QCOMPARE(title, QString("Add Folder as Course"));
    // At once: a row with the course's name, a progress bar and Cancel.
    QCOMPARE(page->Imports().size(), 1);
    WImport* row = page->Imports().first();
    QVERIFY(row->isVisible()); // the page shows the library, with the import below it
    QCOMPARE(row->accessibleName(), QString("Importing Talks"));
    QCOMPARE(row->Bar()->accessibleName(), QString("Import Progress"));
    QCOMPARE(row->CancelButton()->accessibleName(), QString("Cancel Import"));
    QSignalSpy progressed(row, &WImport::Progressed);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 120000);
    QCOMPARE(added.at(0).at(1).toByteArray(), FolderRules::CourseId(QFileInfo(talks).canonicalFilePath()));

    // The progress named each file with its step and share.
    QStringList texts;
    for (const QList<QVariant>& p : progressed)
        texts << p.at(0).toString();
    // The file name is set apart by direction isolates (U+2068 and U+2069).
    QVERIFY2(!texts.filter(QRegularExpression("^Copying 1 of 2: \\x{2068}1 Opening\\.mp4\\x{2069}, \\d+ %$")).isEmpty() ||
                 !texts.filter(QRegularExpression("^Reading 1 of 2: \\x{2068}1 Opening\\.mp4\\x{2069}$")).isEmpty(),
             qPrintable(texts.join('|')));
    QVERIFY2(!texts.filter(QRegularExpression("^(Reading|Encoding) 2 of 2: \\x{2068}2 Closing\\.mkv\\x{2069}")).isEmpty(),
             qPrintable(texts.join('|')));
    int last = -1;
    for (const QList<QVariant>& p : progressed) {
        QVERIFY(p.at(1).toInt() >= last); // never goes back
        last = p.at(1).toInt();
    }

    // Listed, and the import row is gone.
    QTRY_VERIFY(page->Imports().isEmpty());
    QStringList names;
    QTRY_VERIFY([&] {
        names.clear();
        for (WCourse* r : page->Rows())
            names << r->VisibleName();
        return names.contains("Talks");
    }());
}

// A lesson is in the library as soon as its file is written: the course is listed
// with its first lesson, which can be opened (its file whole under its final name,
// size and duration stored) while the later ones are still encoded; those are shown
// greyed, "Importing…" to a screen reader, and cannot be opened until they come.
void TestFolderImport::lessonsPlayableWhileLaterOnesEncode() {
    const QString folder = lib->Path("Stream");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", folder + "/1 Intro.mp4"));
    QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", folder + "/2 Middle.mkv"));
    QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", folder + "/3 End.mkv"));
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(350, 700);
    window.show();
    page->Load();

    // What the library held the moment each lesson was announced.
    struct Seen {
        QJsonObject entry;
        QJsonArray content;
        QString path;
        int importRows = 0;
    };
    std::vector<Seen> seen;
    std::vector<MediaFileChoice> files; // of every lesson, at the first announcement
    int readyFiles = 0, readyWhole = 0; // lessons listed as ready at an announcement, their files whole
    connect(page, &SCourses::ImportedItem, this,
            [&](const QByteArray& l, const QByteArray& c, const QJsonObject& entry) {
                CourseStore::CourseRecord record;
                bool found = false;
                Seen s;
                s.entry = entry;
                s.importRows = page->Imports().size();
                if (CourseStore::Record(l, c, record, found) && found) {
                    s.content = QJsonDocument::fromJson(record.data).array();
                    s.path = record.path;
                }
                for (const QJsonValue& v : s.content) {
                    const QJsonArray size = v.toObject().value("size").toArray();
                    const int64_t sizes[2] = {int64_t(size.at(0).toDouble()), int64_t(size.at(1).toDouble())};
                    const MediaFileChoice file = ChooseMediaFile(
                        QDir(s.path), ItemId(v.toObject().value("_id").toString()), sizes, false);
                    if (seen.empty()) files.push_back(file);
                    // A lesson listed as ready has its whole file under its final name.
                    if (v.toObject().value("importing").toBool()) continue;
                    ++readyFiles;
                    if (file.exists && !file.shorter &&
                        QFileInfo(file.path).size() == file.expected + HeaderLength(kCurrentVersion))
                        ++readyWhole;
                }
                seen.push_back(s);
            });
    QSignalSpy added(page, &SCourses::CourseAdded);
    QPointer<WImport> row = page->ImportFolder(folder);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 120000);
    QCOMPARE(int(seen.size()), 3);

    // The first lesson: in the library while the import still ran, whole on disk.
    const Seen& first = seen.front();
    QCOMPARE(first.importRows, 1);
    QCOMPARE(first.content.size(), 3);
    const QJsonObject intro = first.content.at(0).toObject();
    QCOMPARE(intro.value("name").toString(), QString("Intro"));
    QVERIFY(!intro.contains("importing"));
    QVERIFY(intro.value("time").toDouble() > 1000);
    QVERIFY(intro.value("size").toArray().at(0).toDouble() > 0);
    QCOMPARE(first.entry, intro);
    QVERIFY(files.at(0).exists);
    QVERIFY(!files.at(0).shorter);
    QCOMPARE(QFileInfo(files.at(0).path).size(), files.at(0).expected + HeaderLength(kCurrentVersion));
    // The later ones: listed, not ready yet.
    for (int i : {1, 2})
        QVERIFY(first.content.at(i).toObject().value("importing").toBool());
    // Every lesson listed as ready at any announcement had its whole file (1 + 2 + 3).
    QCOMPARE(readyFiles, 6);
    QCOMPARE(readyWhole, 6);
    // Each announcement has one more lesson ready; the last one has all.
    QCOMPARE(seen.at(1).content.at(1).toObject().value("importing").toBool(), false);
    QCOMPARE(seen.at(1).content.at(2).toObject().value("importing").toBool(), true);

    // The course's contents as they stood with the first lesson: the later rows are
    // greyed, say so, and refuse a press; once written they open.
    QWidget panel;
    auto* course = new SCourse(&panel);
    (new QVBoxLayout(&panel))->addWidget(course);
    panel.resize(350, 500);
    panel.show();
    course->Fill(QDir(first.path), QJsonObject{{"name", "Stream"}}, first.content, QJsonObject());
    QSignalSpy selected(course, &SCourse::Selected);
    const QList<WContent*> rows = course->Rows();
    QCOMPARE(rows.size(), 3);
    QVERIFY(!rows[0]->Importing() && rows[0]->isEnabled());
    QVERIFY(rows[2]->Importing() && !rows[2]->isEnabled());
    QAccessibleInterface* pending = QAccessible::queryAccessibleInterface(rows[2]);
    QVERIFY(pending);
    QVERIFY2(pending->text(QAccessible::Description).startsWith(QString::fromUtf8("Importing…")),
             qPrintable(pending->text(QAccessible::Description)));
    QVERIFY(pending->state().disabled);
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(4, 4));
    pending->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(selected.count(), 0);
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(rows[2]->TimeLabel(), nullptr);
    course->Imported(seen.at(2).entry);
    QVERIFY(!rows[2]->Importing() && rows[2]->isEnabled());
    QVERIFY(rows[2]->TimeLabel());
    QCOMPARE(rows[2]->Duration(), int(seen.at(2).entry.value("time").toDouble() / 1000));
    QVERIFY(!pending->text(QAccessible::Description).contains(QString::fromUtf8("Importing…")));
    QCOMPARE(static_cast<WMedia*>(rows[2])->Item().size[0],
             int64_t(seen.at(2).entry.value("size").toArray().at(0).toDouble()));
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(selected.count(), 2);

    // Done: nothing is left marked, and the list shows the course once.
    QTRY_VERIFY(!row);
    FolderPlan p;
    QCOMPARE(FolderImport::Scan(folder, QString(), p), QString());
    CourseStore::CourseRecord record;
    bool found = false;
    QVERIFY(CourseStore::Record(p.lid, p.cid, record, found) && found);
    QVERIFY(!record.data.contains("importing"));
    QCOMPARE(QJsonDocument::fromJson(record.data).array().size(), 3);
}

// Cancel takes back the lessons already in the library too: whoever plays one is
// told first (ImportWithdrawing), while its file is still there; then the files and
// the course's row go.
void TestFolderImport::cancelTakesBackLessonsAlreadyPlayable() {
    const QString folder = lib->Path("Withdrawn");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", folder + "/1 Intro.mp4"));
    for (int i = 2; i <= 6; ++i)
        QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", folder + QString("/%1 Part.mkv").arg(i)));
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(350, 700);
    window.show();
    page->Load();
    const auto was = Snapshot(lib->Root(), {"db", "Withdrawn"});
    const int courses = LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt();
    FolderPlan p;
    QCOMPARE(FolderImport::Scan(folder, QString(), p), QString());
    const QString storage = FolderImport::StorageFor(p, QString());

    QPointer<WImport> row = page->ImportFolder(folder);
    QVERIFY(row);
    QSignalSpy done(row.data(), &WImport::Done);
    QSignalSpy ready(page, &SCourses::ImportedItem);
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 1, 60000);
    const QString intro = storage + "/" + ready.at(0).at(2).toJsonObject().value("_id").toString() + ".mova";
    QVERIFY(QFileInfo::exists(intro));
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), courses + 1);
    // The course shows in the list with its first lesson.
    QTRY_VERIFY([&] {
        for (WCourse* r : page->Rows())
            if (r->Cid() == p.cid) return true;
        return false;
    }());
    bool fileThereWhenTold = false;
    int told = 0;
    connect(page, &SCourses::ImportWithdrawing, this, [&](const QByteArray& l, const QByteArray& c) {
        ++told;
        fileThereWhenTold = l == p.lid && c == p.cid && QFileInfo::exists(intro) &&
                            LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt() == courses + 1;
    });
    QVERIFY(row->Listed());
    row->CancelButton()->click();
    QCOMPARE(told, 1);
    QVERIFY(fileThereWhenTold);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(done.at(0).at(1).toString(), QString());
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), courses);
    QVERIFY(!QFileInfo::exists(storage));
    QVERIFY(Snapshot(lib->Root(), {"db", "Withdrawn"}) == was);
    // The list lets go of the course.
    QTRY_VERIFY([&] {
        for (WCourse* r : page->Rows())
            if (r->Cid() == p.cid) return false;
        return true;
    }());
}

// "Rescan Folder" in the menu of a course imported from a folder imports it again:
// a lesson added to the folder appears, the others keep their ids.
void TestFolderImport::rescanFromTheCourseMenu() {
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(350, 700);
    window.show();
    QVERIFY(page->Load());
    WCourse* row = nullptr;
    for (WCourse* r : page->Rows())
        if (r->Cid() == plan.cid) row = r;
    QVERIFY(row);
    const QString welcome = Entry("Welcome").value("_id").toString();
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", src + "/2 Loops/9 Late.mp4"));
    QSignalSpy added(page, &SCourses::CourseAdded);
    QStringList entries;
    const WhenShown<QMenu> watch(
        [&](QMenu* menu) {
            QAction* rescan = nullptr;
            for (QAction* a : menu->actions()) {
                auto* entry = qobject_cast<WAction*>(a);
                entries << (entry ? entry->Label()->text() : a->text());
                if (entries.last() == "Rescan Folder") rescan = a;
            }
            if (rescan)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rescan).center());
            else
                menu->close();
        },
        true);
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(4, 4));
    QVERIFY2(entries.contains("Rescan Folder"), qPrintable(entries.join('|')));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 60000);
    QCOMPARE(added.at(0).at(1).toByteArray(), plan.cid);
    // The files skipped are listed over the window, each with its reason.
    QString shown;
    QTRY_VERIFY([&] {
        for (WDialog* d : window.findChildren<WDialog*>())
            for (QLabel* l : d->findChildren<QLabel*>())
                if (d->isVisible() && l->text().contains("skipped")) shown = l->text();
        return !shown.isEmpty();
    }());
    const QString end = QChar(0x2069); // the path is set apart by direction isolates
    QVERIFY2(shown.contains("1 Basics/5 Empty.mp4" + end + ": an empty file"), qPrintable(shown));
    QVERIFY2(shown.contains("2 Loops/link.txt" + end + ": a symbolic link leading out of the folder"),
             qPrintable(shown));
    QVERIFY(!Entry("Late").isEmpty());
    QCOMPARE(Entry("Welcome").value("_id").toString(), welcome);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses WHERE cid = X'" + plan.cid.toHex() + "'").toInt(), 1);
    QVERIFY(QFile::remove(src + "/2 Loops/9 Late.mp4"));
}

// A folder without a course package dropped on the window is imported the same way;
// Cancel takes back everything written.
void TestFolderImport::droppedFolderCancelledLeavesNothing() {
    const QString talks = lib->Path("Dropped");
    QVERIFY(QDir().mkpath(talks + "/1 Part"));
    QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", talks + "/1 Part/1 A.mkv"));
    QVERIFY(QFile::copy(src + "/1 Basics/10 Summary.mkv", talks + "/1 Part/2 B.mkv"));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", talks + "/3 C.mp4"));
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    QSignalSpy added(page, &SCourses::CourseAdded);
    const auto was = Snapshot(lib->Root(), {"db"});
    const int courses = LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt();

    QVERIFY(page->AddDropped({QUrl::fromLocalFile(talks)}));
    QCOMPARE(page->Imports().size(), 1);
    QPointer<WImport> row = page->Imports().first();
    QSignalSpy done(row.data(), &WImport::Done);
    row->CancelButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(done.at(0).at(1).toString(), QString());
    QTRY_VERIFY(!row);
    QCOMPARE(added.count(), 0);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), courses);
    FolderPlan p;
    QCOMPARE(FolderImport::Scan(talks, QString(), p), QString());
    QVERIFY(!QFileInfo::exists(CoursePackage::DefaultFolder(lib->Path("db"), p.lid, p.cid)));
    QVERIFY(Snapshot(lib->Root(), {"db"}) == was);
}

// `quorvel-library import` prints one line a file as its work starts, then each file
// skipped with its reason and a summary, into a library of its own.
void TestFolderImport::commandLineSaysEachFileAndSums() {
    const QString folder = lib->Path("Command");
    QVERIFY(QDir().mkpath(folder + "/1 Part"));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", folder + "/1 Part/1 Opening.mp4"));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", folder + "/2 Talk.mp4"));
    QVERIFY(Write(folder + "/3 Empty.mp4", ""));
    QVERIFY(Write(folder + "/notes.md", "# Notes\n"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", lib->Path("tool-home"));
    tool.setProcessEnvironment(env);
    tool.start(LibraryTool, {"import", folder, "--storage", lib->Path("tool-course"), "--name", "By Hand"});
    QVERIFY(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             qPrintable(out + tool.readAllStandardError()));
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    FolderPlan p;
    QCOMPARE(FolderImport::Scan(folder, "By Hand", p), QString());
    const QStringList expected{
        "[1/3] 2 Talk.mp4",
        "[2/3] notes.md",
        "[3/3] 1 Part/1 Opening.mp4",
        "skipped 3 Empty.mp4: an empty file",
        QString("imported \"By Hand\" (course %1 of group %2) in %3: 2 media files (0 kept), 1 pages, "
                "0 downloads, 1 skipped")
            .arg(QString::fromLatin1(p.cid.toHex()), QString::fromLatin1(p.lid.toHex()), lib->Path("tool-course")),
    };
    QCOMPARE(lines, expected);
    QVERIFY(QDir(lib->Path("tool-course")).entryList({"*.mova"}).size() == 2);
}

// An import stops before its end when the program is killed during it. Whether a
// course's content says so (entries still marked "importing"), and what is left of
// it when the import cannot go on: the entries written whole, and the segments that
// still hold one.
void TestFolderImport::pendingEntries_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("kept");
    const QString a = R"({"type":"vid","name":"A","_id":"aa"})";
    const QString b = R"({"type":"vid","name":"B","_id":"bb","importing":true})";
    const QString c = R"({"type":"txt","name":"C","_id":"cc","importing":true})";
    const QString d = R"({"type":"dls","name":"D","_id":"dd"})";
    const QString no = R"({"type":"vid","name":"E","_id":"ee","importing":false})";
    const QString s1 = R"({"type":"seg","name":"S1"})";
    const QString s2 = R"({"type":"seg","name":"S2"})";
    const auto list = [](const QStringList& entries) { return "[" + entries.join(',') + "]"; };
    QTest::newRow("empty") << "[]" << false << "";
    QTest::newRow("whole course") << list({a, s1, d}) << false << "A|S1|D";
    QTest::newRow("marked false") << list({a, no}) << false << "A|E";
    QTest::newRow("last lessons to come") << list({a, b, c}) << true << "A";
    QTest::newRow("nothing written yet") << list({b, c}) << true << "";
    QTest::newRow("segment of lessons to come goes") << list({a, s1, b, c}) << true << "A";
    QTest::newRow("segment with a written lesson stays") << list({s1, a, b, s2, c}) << true << "S1|A";
    QTest::newRow("segment that held nothing stays") << list({a, s1, s2, b}) << true << "A|S1";
    QTest::newRow("written after a pending one") << list({b, s1, d}) << true << "S1|D";
}

void TestFolderImport::pendingEntries() {
    QFETCH(QString, content);
    QFETCH(bool, pending);
    QFETCH(QString, kept);
    const QJsonArray array = QJsonDocument::fromJson(content.toUtf8()).array();
    QCOMPARE(FolderRules::HoldsPendingEntries(array), pending);
    QStringList names;
    const QJsonArray left = FolderRules::WithoutPendingEntries(array);
    for (const QJsonValue& v : left)
        names << v.toObject().value("name").toString();
    QCOMPARE(names.join('|'), kept);
    QVERIFY(!FolderRules::HoldsPendingEntries(left));
}

QString TestFolderImport::KilledImport(const QString& name, const QString& stop, FolderPlan& p) {
    const QString folder = lib->Path(name);
    if (!QDir().mkpath(folder + "/2 Part")) return QString();
    for (const QString& lesson :
         {QString("1 First.mkv"), QString("2 Part/1 Second.mkv"), QString("2 Part/2 Third.mkv")})
        if (!QFile::copy(src + "/1 Basics/10 Summary.mkv", folder + "/" + lesson)) return QString();
    if (!QFile::copy(src + "/card.jpg", folder + "/card.jpg")) return QString();
    if (!FolderImport::Scan(folder, QString(), p).isEmpty()) return QString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_TEST_IMPORT_LIBRARY", lib->Path("db"));
    env.insert("QUORVEL_TEST_IMPORT_FOLDER", folder);
    env.insert("QUORVEL_TEST_IMPORT_STOP", stop);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray said;
    while (!said.contains("stopped\n") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    child.kill(); // SIGKILL, as when the program is killed
    child.waitForFinished(10000);
    if (!said.contains("stopped\n")) {
        qWarning("the importing child said: %s", said.constData());
        return QString();
    }
    return folder;
}

// Killed while its first lesson was encoded, the import had not entered the course
// in the library yet, but its storage folder holds the course picture moved into
// place. Adding the folder again is not refused for it: the course is imported whole.
void TestFolderImport::killedBeforeItsFirstLessonImportsAgain() {
    FolderPlan p;
    const QString folder = KilledImport("Killed early", "Encoding 1 of", p);
    QVERIFY(!folder.isEmpty());
    QVERIFY(StoredContent(p).isEmpty()); // not in the library
    const QString storage = FolderImport::StorageFor(p, QString());
    QVERIFY(QFileInfo::exists(storage + "/data/course.jpg"));

    Start next;
    QSignalSpy added(next.page, &SCourses::CourseAdded);
    QPointer<WImport> row = next.page->ImportFolder(folder);
    QVERIFY(row);
    QSignalSpy done(row.data(), &WImport::Done);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 120000);
    QCOMPARE(done.at(0).at(1).toString(), QString());
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(added.count(), 1);
    const QJsonArray content = StoredContent(p);
    QCOMPARE(Rows(content), (QStringList{"vid:First", "seg:Part", "vid:Second", "vid:Third"}));
    QVERIFY(MediaWhole(content, storage));
    QVERIFY(!QFileInfo::exists(storage + "/.quorvel-import-partial"));
}

// Killed while its second lesson was encoded, the course is in the library with its
// first lesson and the later ones still marked as to come. The next start takes the
// import up again by itself, with its progress row, keeps the first lesson's file as
// it was, and ends with the whole course; the rows that waited can then be opened.
void TestFolderImport::killedMidwayResumesAtTheNextStart() {
    FolderPlan p;
    const QString folder = KilledImport("Killed midway", "Encoding 2 of", p);
    QVERIFY(!folder.isEmpty());
    const QJsonArray interrupted = StoredContent(p);
    QCOMPARE(Rows(interrupted),
             (QStringList{"vid:First", "seg:Part", "vid:Second (importing)", "vid:Third (importing)"}));
    const QString storage = FolderImport::StorageFor(p, QString());
    QVERIFY(MediaWhole(QJsonArray{interrupted.at(0)}, storage));
    QVERIFY(QFileInfo::exists(storage + "/.quorvel-import-partial")); // it stopped in the middle
    QCOMPARE(FolderImport::SourceFolder(storage), p.folder);
    const QString first = storage + "/" + interrupted.at(0).toObject().value("_id").toString() + ".mova";
    const QDateTime firstMade = QFileInfo(first).lastModified();

    Start next;
    QSignalSpy added(next.page, &SCourses::CourseAdded);
    QSignalSpy ready(next.page, &SCourses::ImportedItem);
    QTRY_COMPARE(next.page->Imports().size(), 1);
    QPointer<WImport> row = next.page->Imports().first();
    QVERIFY(row->isVisible());
    QCOMPARE(row->accessibleName(), QString("Importing Killed midway"));
    QVERIFY(row->CancelButton()->isEnabled());
    QCOMPARE(row->Plan().cid, p.cid);
    // Looked at again while it runs, the course is left to its import.
    next.page->ResumeInterrupted();
    QCOMPARE(next.page->Imports().size(), 1);
    QCOMPARE(StoredContent(p), interrupted);

    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 120000);
    QCOMPARE(added.at(0).at(1).toByteArray(), p.cid);
    QTRY_VERIFY(!row);
    const QJsonArray whole = StoredContent(p);
    QCOMPARE(Rows(whole), (QStringList{"vid:First", "seg:Part", "vid:Second", "vid:Third"}));
    QVERIFY(MediaWhole(whole, storage));
    for (int i = 0; i < whole.size(); ++i)
        QCOMPARE(whole.at(i).toObject().value("_id"), interrupted.at(i).toObject().value("_id"));
    QCOMPARE(QFileInfo(first).lastModified(), firstMade); // kept, not encoded again
    QVERIFY(!QFileInfo::exists(storage + "/.quorvel-import-partial"));
    QCOMPARE(
        LibraryFixture::Value("SELECT COUNT(*) FROM courses WHERE cid = X'" + p.cid.toHex() + "'").toInt(),
        1);
    // A course page showing the course is told of the rows that waited.
    QStringList told;
    for (const QList<QVariant>& r : ready)
        told << r.at(2).toJsonObject().value("name").toString();
    QVERIFY2(told.contains("Second") && told.contains("Third"), qPrintable(told.join('|')));

    // The start after that has nothing to take up.
    Start later;
    QTest::qWait(50);
    later.page->ResumeInterrupted(); // looked at once more, to be sure it ran
    QVERIFY(later.page->Imports().isEmpty());
}

// Killed midway, and the folder it was imported from is gone by the next start: the
// lessons written whole stay and play, the rows that waited (and their segment) leave
// the course, and the learner is told once, in the window.
void TestFolderImport::killedWithItsFolderGoneKeepsWhatWasWhole() {
    FolderPlan p;
    const QString folder = KilledImport("Killed gone", "Encoding 2 of", p);
    QVERIFY(!folder.isEmpty());
    QVERIFY(FolderRules::HoldsPendingEntries(StoredContent(p)));
    QVERIFY(QDir().rename(folder, folder + " moved"));

    Start next;
    const QString told = "The import of " + QString(QChar(0x2068)) + "Killed gone" + QChar(0x2069) +
                         " stopped before its end and cannot be finished";
    QTRY_COMPARE(DialogsSaying(next.window, told), 1);
    QString shown;
    for (WDialog* d : next.window.findChildren<WDialog*>())
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text().contains(told)) shown = l->text();
    QVERIFY2(shown.contains(p.folder + " does not exist") && shown.contains("stay in the course"),
             qPrintable(shown));
    QVERIFY(next.page->Imports().isEmpty());
    const QJsonArray left = StoredContent(p);
    QCOMPARE(Rows(left), QStringList{"vid:First"});
    const QString storage = FolderImport::StorageFor(p, QString());
    QVERIFY(MediaWhole(left, storage));
    // The lesson written whole plays.
    QProcess play;
    const QJsonObject first = left.at(0).toObject();
    play.start(Engine, {"play", "--folder", storage, "--id", first.value("_id").toString(), "--size",
                        QString::number(qint64(first.value("size").toArray().at(0).toDouble())), "--surface",
                        "160x120"});
    QVERIFY(play.waitForFinished(60000));
    const QByteArray output = play.readAllStandardOutput();
    QVERIFY2(play.exitCode() == 0 && !output.contains("\"error\"") && output.contains("\"playing\":-2"),
             output.constData());

    // Told once: the next start says nothing more.
    Start later;
    QTest::qWait(50);
    later.page->ResumeInterrupted(); // looked at once more, to be sure it ran
    QCOMPARE(DialogsSaying(later.window, told), 0);
    QVERIFY(later.page->Imports().isEmpty());
    QCOMPARE(Rows(StoredContent(p)), QStringList{"vid:First"});
}

// Cancel on an import taken up at the start takes back what that import wrote and
// nothing that was whole before it: the first lesson keeps its file and its row; the
// rows that waited leave the course (Rescan Folder brings them), and the start after
// that takes nothing up.
void TestFolderImport::resumedImportCancelledKeepsWholeLessons() {
    FolderPlan p;
    const QString folder = KilledImport("Killed cancelled", "Encoding 2 of", p);
    QVERIFY(!folder.isEmpty());
    const QJsonArray interrupted = StoredContent(p);
    QVERIFY(FolderRules::HoldsPendingEntries(interrupted));
    const QString storage = FolderImport::StorageFor(p, QString());
    const QString first = storage + "/" + interrupted.at(0).toObject().value("_id").toString() + ".mova";
    const QDateTime firstMade = QFileInfo(first).lastModified();

    Start next;
    QTRY_COMPARE(next.page->Imports().size(), 1);
    QPointer<WImport> row = next.page->Imports().first();
    QSignalSpy done(row.data(), &WImport::Done);
    QSignalSpy withdrawing(next.page, &SCourses::ImportWithdrawing);
    row->CancelButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(done.at(0).at(1).toString(), QString());
    QCOMPARE(withdrawing.count(), 0); // the course stays in the library
    const QJsonArray left = StoredContent(p);
    QCOMPARE(Rows(left), QStringList{"vid:First"});
    QCOMPARE(left.at(0), interrupted.at(0));
    QVERIFY(MediaWhole(left, storage));
    QCOMPARE(QFileInfo(first).lastModified(), firstMade);
    QVERIFY(!QFileInfo::exists(storage + "/.quorvel-import-partial"));
    QCOMPARE(FolderImport::SourceFolder(storage), p.folder); // Rescan Folder is offered

    Start later;
    QTest::qWait(50);
    later.page->ResumeInterrupted(); // looked at once more, to be sure it ran
    QVERIFY(later.page->Imports().isEmpty());
    QCOMPARE(Rows(StoredContent(p)), QStringList{"vid:First"});
}

// The progress line, the reasons a file is skipped and the import's messages come
// from the catalogues: in Farsi, Arabic and Kurdi the words are the catalogue's,
// the percent sign the language's own, and the file name is set apart by direction
// isolates so that it reads as itself inside a right-to-left line.
void TestFolderImport::textsInTheLearnersLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("percentSign");
    QTest::newRow("English") << "English" << "%";
    QTest::newRow("Farsi") << "Farsi" << QString(QChar(0x066A));
    QTest::newRow("Arabic") << "Arabic" << QString(QChar(0x066A));
    QTest::newRow("Kurdi") << "Kurdi" << QString(QChar(0x066A));
}

// The import row's course name stands where the row is read from: at the left in an
// English panel, at the right in a Farsi one, though the name is in Latin letters.
void TestFolderImport::importRowNameOnTheReadingSide_data() {
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English panel") << true;
    QTest::newRow("Farsi panel") << false;
}

void TestFolderImport::importRowNameOnTheReadingSide() {
    QFETCH(bool, ltr);
    const QString folder = lib->Path(ltr ? "Direction ltr" : "Direction rtl");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(src + "/01 Welcome.mp4", folder + "/1 Opening.mp4"));
    FolderPlan plan;
    QCOMPARE(FolderImport::Scan(folder, "Talks", plan), QString());
    Config::Get().ltr = ltr;
    QWidget panel;
    panel.setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    auto* row = new WImport(plan, lib->Path("library/direction"), &panel);
    Config::Get().ltr = true;
    row->setGeometry(0, 0, 340, row->sizeHint().height());
    panel.resize(340, row->height());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(row->NameLabel()->accessibleName(), QString("Talks"));
    // Where the ink of the name is, within its label.
    const QImage image = row->NameLabel()->grab().toImage();
    const auto [left, right] = InkColumns(image, image.pixel(image.width() / 2, 0));
    QVERIFY(right > left);
    const QString where = QString("ink from %1 to %2 of %3").arg(left).arg(right).arg(image.width());
    if (ltr)
        QVERIFY2(left < 10 && image.width() - right > 40, qPrintable(where));
    else
        QVERIFY2(image.width() - right < 10 && left > 40, qPrintable(where));
    delete row; // stops the import and waits for it
    LibraryFixture::Value("DELETE FROM courses WHERE cid = X'" + plan.cid.toHex() + "'");
    QVERIFY(QDir(lib->Path("library/direction")).removeRecursively());
}

void TestFolderImport::textsInTheLearnersLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, percentSign);
    QuorvelInitResources();
    QTranslator catalogue;
    QVERIFY(catalogue.load(":/qm/" + language));
    QCoreApplication::installTranslator(&catalogue);
    ImportProgress p;
    p.index = 3;
    p.count = 12;
    p.file = "2 Loops/04 Loops.mkv";
    p.step = ImportProgress::Encoding;
    p.share = 0.35;
    const QString encoding = FolderImport::ProgressText(p);
    p.step = ImportProgress::Reading;
    const QString reading = FolderImport::ProgressText(p);
    FolderRules::EntryFacts empty;
    empty.name = "5 Empty.mp4";
    empty.nameDecodes = empty.isFile = empty.readable = true;
    const QString emptyReason = FolderRules::SkipReason(empty);
    FolderPlan none;
    const QString missing = FolderImport::Scan(lib->Path("no such folder"), QString(), none);
    const QString file = QChar(0x2068) + QString("04 Loops.mkv") + QChar(0x2069);
    // What the learner is told of an import the last run did not finish.
    const QString stopped =
        QCoreApplication::translate("SCourses", "The import of %1 stopped before its end and cannot be "
                                                "finished: %2. The lessons imported before it stopped stay "
                                                "in the course.")
            .arg(file, missing);
    const QString unknown =
        QCoreApplication::translate("SCourses", "the folder it was imported from is not known");
    QCoreApplication::removeTranslator(&catalogue);

    QVERIFY2(encoding.contains(file) && encoding.contains("35") && encoding.contains(percentSign) &&
                 encoding.contains("3") && encoding.contains("12"),
             qPrintable(encoding));
    QVERIFY2(reading.contains(file) && !reading.contains(percentSign), qPrintable(reading));
    QVERIFY(missing.contains(lib->Path("no such folder")));
    if (language == "English") {
        QCOMPARE(encoding, "Encoding 3 of 12: " + file + ", 35 %");
        QCOMPARE(reading, "Reading 3 of 12: " + file);
        QCOMPARE(emptyReason, QString("an empty file"));
        QCOMPARE(missing, lib->Path("no such folder") + " does not exist");
        QCOMPARE(stopped, "The import of " + file + " stopped before its end and cannot be finished: " +
                              missing + ". The lessons imported before it stopped stay in the course.");
        QCOMPARE(unknown, QString("the folder it was imported from is not known"));
        return;
    }
    // Every word is the language's own: no English is left in the line, the reason or
    // the message, and the line reads right to left.
    for (const QString& text : {encoding, reading, emptyReason, missing, stopped, unknown}) {
        const QString words = QString(text).remove(file).remove(lib->Path("no such folder"));
        QVERIFY2(!words.contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
        QVERIFY2(text.isRightToLeft(), qPrintable(text));
    }
}

namespace {

// The importing child of the kill tests: the folder is imported into the library as
// the program does it (the courses list's import row, lessons entering the library
// as they are written), and the child freezes itself (SIGSTOP) once its progress
// line begins with the given text, says so, and waits for its parent to kill it.
int ImportUntilStopped(const QString& library, const QString& folder, const QString& stop) {
    if (!OpenDatabase(library)) return 2;
    Start program;
    WImport* row = program.page->ImportFolder(folder);
    if (!row) return 3;
    QObject::connect(row, &WImport::Progressed, [stop](const QString& text) {
        if (!text.startsWith(stop)) return;
        std::fputs("stopped\n", stdout);
        std::fflush(stdout);
        std::raise(SIGSTOP);
    });
    QObject::connect(row, &WImport::Done, [] { QCoreApplication::exit(4); }); // ended before the stop
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_IMPORT_FOLDER"))
        return ImportUntilStopped(qEnvironmentVariable("QUORVEL_TEST_IMPORT_LIBRARY"),
                                  qEnvironmentVariable("QUORVEL_TEST_IMPORT_FOLDER"),
                                  qEnvironmentVariable("QUORVEL_TEST_IMPORT_STOP"));
    TestFolderImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_folderimport.moc"
