// quorvel-engine fetch: opens an item's media file with the streaming source and
// reads its media stream front to back through the custom-I/O read callback, the way
// the decoder does, leaving the complete file in the folder. JSON lines on stdout:
//   {"event":"loading","fraction":F,"text":"..."}  while the reader waits for data
//   {"event":"done","bytes":N}                      the whole media stream was read
//   {"event":"error","code":C,"detail":D,"text":"..."}
// Exit status 0 only for done.
#include "app/Config.h"
#include "app/EX.h"
#include "engine/stream/Downloader.h"
#include "engine/media/MediaFile.h"
#include "engine/stream/StreamIO.h"
#include "engine/stream/StreamReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

extern "C" {
#include <libavutil/error.h>
}

#include <atomic>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {
// Shared by the signal handler, which sets it, and FetchReader, which reads it. Nothing clears it,
// so one signal ends the whole run.
std::atomic<bool> interrupted{false};

// One JSON line with "event" first and the other fields in the given order.
void Print(const char* event, const std::initializer_list<std::pair<const char*, QJsonValue>>& fields) {
    // The event name and the keys go in unescaped, so they must be plain literals without quotes
    // or backslashes. Only the values are encoded.
    QByteArray line = QByteArrayLiteral("{\"event\":\"") + event + '"';
    for (const auto& [key, value] : fields) {
        // A JSON document holds an array or an object, not a bare value, so each value is wrapped
        // in a one-element array and the brackets are cut off again: [0.5] becomes 0.5, and a
        // string keeps its quotes and escapes.
        const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        line += QByteArrayLiteral(",\"") + key + QByteArrayLiteral("\":") + json.mid(1, json.size() - 2);
    }
    line += "}\n";
    std::fputs(line.constData(), stdout);
    // Stdout to a pipe is block-buffered; without the flush a program following the progress would
    // get the lines late and in bursts.
    std::fflush(stdout);
}

// Returns the exit status for a failed run, so callers can print and return in one statement.
int PrintError(const EX& error) {
    Print("error", {{"code", error.code}, {"detail", error.detail}, {"text", error.text}});
    return 1;
}

// The reader side of the custom I/O: no audio output, so the output queue is always
// drained; an interrupt is the stop flag.
class FetchReader final : public StreamReader {
public:
    bool StopRequested() const override { return interrupted.load(std::memory_order_acquire); }
    bool SeekPending() const override { return false; }
    bool OutputDrained() const override { return true; }
    void ReportLoading(double fraction, const QString& text) override {
        Print("loading", {{"fraction", fraction}, {"text", text}});
    }
    // Keeps the first error only, so a later one cannot hide the cause. Fetch throws the kept
    // error when a read fails.
    void StoreError(const EX& error) override {
        if (!stored) {
            stored = true;
            this->error = error;
        }
    }
    bool stored = false;
    EX error;
};

// Does nothing but the atomic store, because a signal can arrive in the middle of any code;
// printing and stopping the source are left to the normal flow in Fetch.
void OnSignal(int) {
    interrupted.store(true, std::memory_order_release);
}
} // namespace

// Returns 0 once the stream is read through, 1 after an error line and 2 for bad arguments. The
// caller must have the subcommand at index 1 of the application's arguments.
int Fetch(QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stream one media item into its file and read it through."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("course storage folder"),
                                          QStringLiteral("DIR"));
    const QCommandLineOption idOption(QStringLiteral("id"), QStringLiteral("item identifier, 24 hex digits"),
                                      QStringLiteral("HEX24"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("media size in bytes"),
                                        QStringLiteral("BYTES"));
    const QCommandLineOption maskOption(QStringLiteral("mask"), QStringLiteral("host mask"),
                                        QStringLiteral("M"));
    const QCommandLineOption lowOption(QStringLiteral("low"), QStringLiteral("the low-complexity variant"));
    const QCommandLineOption stemOption(QStringLiteral("stem"), QStringLiteral("download-host stem"),
                                        QStringLiteral("S"), Downloader::DefaultStem());
    const QCommandLineOption prefixOption(QStringLiteral("prefix"), QStringLiteral("course media prefix"),
                                          QStringLiteral("P"));
    const QCommandLineOption cacheOption(QStringLiteral("cache"), QStringLiteral("read-ahead in MiB (1-100)"),
                                         QStringLiteral("MIB"), QStringLiteral("2"));
    parser.addOptions(
        {folderOption, idOption, sizeOption, maskOption, lowOption, stemOption, prefixOption, cacheOption});
    QStringList arguments = app.arguments();
    // The parser skips only the program name, so the subcommand would otherwise count as a
    // positional argument.
    arguments.removeAt(1); // the subcommand
    // Ends the process itself on --help or an unknown option.
    parser.process(arguments);

    // Lower case lets the pattern below accept capital digits and gives one file name for either
    // spelling.
    const QString id = parser.value(idOption).toLower();
    bool sizeOk = false, maskOk = false, cacheOk = false;
    const qint64 mediaSize = parser.value(sizeOption).toLongLong(&sizeOk);
    const int mask = parser.value(maskOption).toInt(&maskOk);
    const int cache = parser.value(cacheOption).toInt(&cacheOk);
    // A missing size or mask is an empty string, which fails the number conversion, so only folder
    // and prefix need an isSet check. A missing cache falls back to 2 and passes.
    if (!QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(id).hasMatch() || !sizeOk ||
        mediaSize <= 0 || !maskOk || !cacheOk || cache < 1 || cache > 100 || !parser.isSet(folderOption) ||
        !parser.isSet(prefixOption)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    Config::Get().pcache = cache;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const QString name = id + (parser.isSet(lowOption) ? QStringLiteral("L") : QString());
    QFile file(QDir(parser.value(folderOption)).filePath(name + QStringLiteral(".mova")));
    // ReadWrite creates a missing file and keeps the contents of an existing one. A failure
    // returns here, before there is a source to stop.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return PrintError(EX(11, file.error()));

    // The file is declared first and so destroyed last, after the source that works on it.
    Downloader source(file);
    source.SetStem(parser.value(stemOption));
    source.SetPrefix(parser.value(prefixOption));
    FetchReader reader;
    try {
        bool ready = source.Open(name, mediaSize, mask);
        while (!ready) {
            // An interrupt leaves through the same throw as a source failure; with no source error
            // the printed code is 0, and the exit status is still 1.
            if (reader.StopRequested() || source.Error() != 0) throw EX(source.Error(), source.FileError());
            reader.ReportLoading(0, source.Message());
            QThread::msleep(50);
            ready = source.Ready();
        }
        // The header is checked once enough bytes are on disk, as the decoder does.
        QByteArray first(kHeaderReadSize, '\0');
        int fileError = 0;
        const int64_t got = source.ReadAt(0, first.data(), first.size(), &fileError);
        if (got < 0) throw EX(12, fileError);
        // A short read leaves the zero fill at the end of the buffer; cutting it off lets the
        // header check see only bytes that were read.
        first.truncate(static_cast<int>(got));
        // The 24 digits give 12 bytes. The id is used rather than the name, which may end in L and
        // is then not pure hex.
        const MediaHeader header = CheckHeader(first, QByteArray::fromHex(id.toLatin1()));

        StreamIO io(source, reader);
        io.Begin(header.length, mediaSize);
        std::vector<uint8_t> buffer(Downloader::kLowWater);
        int64_t total = 0;
        for (;;) {
            const int got = StreamIO::Read(&io, buffer.data(), static_cast<int>(buffer.size()));
            // End of stream and EAGAIN are negative codes too, so both must be tested before the
            // general error check.
            if (got == AVERROR_EOF) break;
            if (got == AVERROR(EAGAIN)) continue;
            // The error stored by the reader says more than the callback's return code; 12 stands
            // in when none was stored.
            if (got < 0) throw reader.stored ? reader.error : EX(12, 0);
            total += got;
        }
        source.Stop();
        Print("done", {{"bytes", static_cast<qint64>(total)}});
        return 0;
    } catch (const EX& error) {
        // Any EX thrown after the source was set up arrives here, so the source is stopped on
        // failure as well as on success.
        source.Stop();
        return PrintError(error);
    }
}
