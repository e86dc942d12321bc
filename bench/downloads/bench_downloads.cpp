// Download scheduler soak, on loopback against the stand-in download hosts:
//  1. soak: N listed files of 5-50 MB fetched by the scheduler while the hosts
//     drop connections, stall, end replies early, redirect (302) and ask for a
//     restart (400) at random; every file must end byte-identical to its source;
//  2. throughput: the same files without faults, against curl fetching them one
//     after another from the same stand-in to disk.
// The scheduler runs with its waits shortened (retry after a failure, transfer
// time-out, wait after an end without progress) so that the soak takes minutes;
// the figures name them. Prints figures and ratios.
//   bench_downloads [--files 20] [--min-mb 5] [--max-mb 50] [--seed 7] [--retry-ms 200] [--rounds 3]
#include "app/Config.h"
#include "app/Database.h"
#include "downloads/SDownloads.h"
#include "engine/media/MediaFile.h"
#include "resources/Resources.h"
#include "window/TlsTrust.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

namespace {

const QByteArray kLid = QByteArray::fromHex("be0cee000000000000000d01");
const QByteArray kCid = QByteArray::fromHex("be0cee000000000000000d02");
const QString kAccess = QStringLiteral("5a");

// The id is 12 raw bytes, mediaSize leaves out the 184 bytes of header, and the digest covers the
// whole file with its header.
struct Item {
    QByteArray id;
    qint64 mediaSize = 0;
    QByteArray digest;
};

// The source folder is compiled in, so the benchmark can be started from any working directory.
QString Script() {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tools/standin/standin.py");
}

// Has no leading slash but a trailing one, so the same text can be appended to the served folder
// and to a URL. Both sides must use it, or the requests would miss the files.
QString CoursePath() {
    return QString::fromLatin1(kLid.toHex()) + "/" + kAccess + "/" + QString::fromLatin1(kCid.toHex()) + "/";
}

struct Host {
    QProcess process;
    int port = 0;
    bool Start(const QStringList& arguments) {
        // The script's error output goes to the terminal, while its standard output stays readable
        // for the line with the port.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"), QStringList{Script(), QStringLiteral("serve")} + arguments);
        // The first line of output is a JSON object such as {"port": 40123}. Waiting for it also
        // means that the server is up far enough to name its port. A line without a port gives 0
        // and counts as a failed start.
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000)) return false;
        port = QJsonDocument::fromJson(process.readLine()).object().value(QStringLiteral("port")).toInt();
        return port > 0;
    }
    ~Host() {
        process.terminate();
        // A process that ignores the request to end for 3 seconds is killed. The last wait
        // collects it, and returns at once if it has already ended.
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
};

// A file that cannot be opened gives an empty array, which differs from any real SHA-256, so
// Schedule counts a download that never arrived as a mismatch.
QByteArray Digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A media file: a version-3 header naming the item, then random media bytes.
QByteArray MakeItem(const QString& path, const QByteArray& id, qint64 mediaSize, quint32 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    QRandomGenerator random(seed);
    // 152 bytes of fields and then their 32-byte SHA-256 make up the 184. Random bytes fill
    // everything first, and the fixed fields are written over them.
    QByteArray header(184, '\0');
    for (char& c : header)
        c = static_cast<char>(random.bounded(256));
    header[0] = 3;
    header.replace(13, 12, id);
    // Has to be the last change to the header, since the hash covers the version and the id set
    // above.
    header.replace(152, 32, QCryptographicHash::hash(header.left(152), QCryptographicHash::Sha256));
    file.write(header);
    // 2^18 numbers of 4 bytes make blocks of 1 MiB. The last block is cut to what is left: 5.5 MiB
    // are written as five whole blocks and a half.
    std::vector<quint32> block(1 << 18);
    for (qint64 left = mediaSize; left > 0;) {
        random.fillRange(block.data(), block.size());
        const qint64 n = std::min<qint64>(left, qint64(block.size() * 4));
        file.write(reinterpret_cast<const char*>(block.data()), n);
        left -= n;
    }
    // Writes out what QFile still buffers. Digest opens the file anew by its path and would
    // otherwise miss the tail.
    file.close();
    return Digest(path);
}

// Negative seconds mean that the time ran out. The two counts are then still 0 and say nothing, so
// callers have to test seconds as well.
struct Run {
    double seconds = -1;
    int failed = 0;   // rows that ended with an error
    int mismatch = 0; // files that differ from their source
};

// Lists every item on a fresh page and lets the scheduler fetch them all.
Run Schedule(const std::vector<Item>& items, int port, const QString& folder, int retryMs, int timeoutMs) {
    Run run;
    QDir().mkpath(folder);
    const QString prefix = QStringLiteral(".1:%1/").arg(port) + CoursePath();
    SDownloads::Options options;
    // A fixed time, so that whatever the scheduler decides by this clock comes out the same at any
    // hour of the day.
    options.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(3, 0)); };
    options.timing.retryMs = retryMs;
    // Below the 3 seconds of the stall rule in main, so a stall outlasts the time-out.
    options.timing.transferTimeoutMs = 1000;
    options.idleWaitMs = retryMs;
    // The callback holds folder and prefix by reference. Both are declared before the page and so
    // outlive it.
    SDownloads page(
        nullptr,
        [&](const QByteArray&, const QByteArray&) -> std::optional<DownloadSite> {
            return DownloadSite{folder, QStringLiteral("127.0."), prefix};
        },
        options);
    page.SetWindow(1, 7);
    QElapsedTimer clock;
    clock.start();
    for (const Item& item : items)
        page.Add(kLid, kCid, item.id, false, item.mediaSize, QString::fromLatin1(item.id.toHex()));
    for (;;) {
        // The downloads advance only while this thread handles its events. At most 20 ms go by
        // here before the rows and the time limit are looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool busy = false;
        for (WDownload* row : page.Rows())
            if (row->State() < 1) busy = true;
        if (!busy) break;
        if (clock.elapsed() > timeoutMs) return run;
    }
    // Taken before the files are hashed below, so that checking them does not count as download
    // time.
    run.seconds = clock.nsecsElapsed() / 1e9;
    // No row is busy any more, so those still listed are taken as failed; a finished download is
    // expected to have left the list.
    run.failed = page.Rows().size();
    for (const Item& item : items)
        if (Digest(QDir(folder).filePath(MediaFileName(item.id, false))) != item.digest) ++run.mismatch;
    return run;
}

// Starts a new curl for each file, so the start of each process is part of the time. The first
// failure ends the run with -1.
double Curl(const std::vector<Item>& items, int port, const QString& folder) {
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    for (const Item& item : items) {
        const QString name = MediaFileName(item.id, false);
        QProcess curl;
        // The --noproxy option keeps a proxy set in the environment from getting these loopback
        // requests.
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                    QStringLiteral("-o"), QDir(folder).filePath(name),
                    QStringLiteral("http://127.0.0.1:%1/").arg(port) + CoursePath() + name +
                        QStringLiteral("?r=0&f=3&v=33&bytes=0")});
        // Also false when curl could not be started. Each file has ten minutes.
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0) return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// The fallback serves when the name is absent or is the last argument. A value that is not a
// number gives 0, not the fallback.
int Argument(const QStringList& args, const char* name, int fallback) {
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is made, so this has to come first. A value set by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelInitResources();
    const QStringList args = app.arguments();
    const int files = Argument(args, "--files", 20);
    const int minMb = Argument(args, "--min-mb", 5);
    const int maxMb = Argument(args, "--max-mb", 50);
    const int seed = Argument(args, "--seed", 7);
    const int retryMs = Argument(args, "--retry-ms", 200);
    const int rounds = Argument(args, "--rounds", 3);

    const QString base = qEnvironmentVariable("QUORVEL_TEST_TMP", QDir::tempPath());
    // Deleted with all its contents when main returns, after the hosts, which are declared later
    // and so stop first.
    QTemporaryDir tmp(base + QStringLiteral("/bench-downloads-XXXXXX"));
    if (!tmp.isValid() || !OpenDatabase(tmp.filePath(QStringLiteral("db")))) return 1;
    const QString certs = tmp.filePath(QStringLiteral("certs"));
    if (QProcess::execute(QStringLiteral("python3"), {Script(), QStringLiteral("certs"), certs}) != 0)
        return 1;
    // OpenSSL takes its default authorities from this variable, so it is set before any TLS
    // connection is opened. It names the authority made just above.
    qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QStringLiteral("/ca.pem")));
    InstallTlsTrust();

    // The items, served from one folder.
    const QString root = tmp.filePath(QStringLiteral("served"));
    QDir().mkpath(root + "/" + CoursePath());
    QRandomGenerator random(seed);
    std::vector<Item> items;
    qint64 totalBytes = 0;
    for (int i = 0; i < files; ++i) {
        Item item;
        // Ten fixed bytes, the seed and the index make 12. With seed 7, file 3 ends in 07 03. The
        // index has one byte, so ids are distinct for up to 256 files.
        item.id = kLid.left(10) + QByteArray(1, char(seed)) + QByteArray(1, char(i));
        // With 5 and 50 this is 5242880 bytes plus a random part below 47185920. The double form
        // of bounded is used because the int form could not hold a span of 2048 MiB or more.
        item.mediaSize = (qint64(minMb) << 20) + qint64(random.bounded(double(qint64(maxMb - minMb) << 20)));
        // Each file gets its own seed, 7003 for file 3 with seed 7, so contents swapped between
        // two files show up as mismatches.
        item.digest = MakeItem(root + "/" + CoursePath() + MediaFileName(item.id, false), item.id,
                               item.mediaSize, quint32(seed * 1000 + i));
        totalBytes += 184 + item.mediaSize;
        items.push_back(item);
    }
    // Millions of bytes, while the sizes on the command line count in units of 2^20: 5 there is
    // about 5.24 here.
    const double mb = totalBytes / 1e6;
    std::printf("%d files, %.1f MB in all\n", files, mb);

    // 1. The soak.
    const QJsonObject faults{{"seed", seed},
                             {"rules", QJsonDocument::fromJson(R"([
            {"chance": 0.08, "action": "stall", "after": [65536, 4000000], "seconds": 3},
            {"chance": 0.2, "action": "drop", "after": [65536, 8000000]},
            {"chance": 0.15, "action": "short", "after": [65536, 8000000]},
            {"chance": 0.1, "action": "status", "status": 302},
            {"chance": 0.04, "action": "status", "status": 400}
        ])")
                                           .array()}};
    const QString faultsPath = tmp.filePath(QStringLiteral("faults.json"));
    {
        // The inner block closes the file, and so writes it out, before the host is told to read
        // it.
        QFile out(faultsPath);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(faults).toJson());
    }
    const QString log = tmp.filePath(QStringLiteral("soak.jsonl"));
    {
        // Lives in this block only, so the faulty host has stopped before the one without faults
        // starts.
        Host host;
        if (!host.Start({"--root", root, "--hosts", "0-3", "--cert", certs + "/server.pem", "--key",
                         certs + "/server.key", "--faults", faultsPath, "--log", log, "--time-limit",
                         "3600"}))
            return 1;
        // 3000000 ms are 50 minutes, less than the 3600 given to the host as its own limit, so the
        // scheduler's time runs out first.
        const Run soak = Schedule(items, host.port, tmp.filePath(QStringLiteral("soak")), retryMs, 3000000);
        std::map<QString, int> kinds;
        int requests = 0, https = 0;
        QFile lines(log);
        if (lines.open(QIODevice::ReadOnly))
            while (!lines.atEnd()) {
                // The log holds one JSON object per line, and each line counts as one request.
                const QJsonObject r = QJsonDocument::fromJson(lines.readLine()).object();
                ++requests;
                if (r.value("scheme").toString() == QLatin1String("https")) ++https;
                const QJsonValue fault = r.value("fault");
                // Status faults are counted by their code, so 302 and 400 get lines of their own.
                // The other faults go by name, and a null one is "none".
                kinds[fault.isNull() ? QStringLiteral("none")
                      : fault.toString() == QLatin1String("status")
                          ? QStringLiteral("status %1").arg(r.value("status").toInt())
                          : fault.toString()]++;
            }
        std::printf("soak: %.1f s (%.1f MB/s with faults; retry wait %d ms, transfer time-out 1000 ms), "
                    "%d requests (%d HTTPS)\n",
                    soak.seconds, soak.seconds > 0 ? mb / soak.seconds : 0.0, retryMs, requests, https);
        for (const auto& [kind, count] : kinds)
            std::printf("  %-12s %d\n", qPrintable(kind), count);
        std::printf("soak result: %d of %d files byte-identical, %d rows failed%s\n", files - soak.mismatch,
                    files, soak.failed, soak.seconds < 0 ? " (TIMED OUT)" : "");
        // Exit code 2 means that the downloads went wrong, 1 that the benchmark could not be set
        // up.
        if (soak.seconds < 0 || soak.mismatch != 0 || soak.failed != 0) return 2;
        // Gives back the disk space, up to about 1 GB with the defaults, before the rounds write
        // their own copies.
        QDir(tmp.filePath(QStringLiteral("soak"))).removeRecursively();
    }

    // 2. Throughput without faults, against curl on the same stand-in.
    Host host;
    if (!host.Start({"--root", root, "--hosts", "0-1", "--time-limit", "3600"})) return 1;
    // Rounds alternate between the two, so that a busy machine weighs on both alike;
    // the best round of each counts.
    double best = 0, bestCurl = 0;
    // A bad round does not stop the others; it only turns the exit code into 2 at the end.
    int bad = 0;
    for (int round = 0; round < rounds; ++round) {
        const Run clean = Schedule(items, host.port, tmp.filePath(QStringLiteral("clean")), retryMs, 3000000);
        // Emptied after each round, so that the next one has to fetch every file again.
        QDir(tmp.filePath(QStringLiteral("clean"))).removeRecursively();
        const double curl = Curl(items, host.port, tmp.filePath(QStringLiteral("curl")));
        QDir(tmp.filePath(QStringLiteral("curl"))).removeRecursively();
        if (clean.seconds < 0 || clean.mismatch != 0 || clean.failed != 0 || curl < 0) ++bad;
        std::printf("round %d: scheduler %.2f s (%.1f MB/s), curl %.2f s (%.1f MB/s)\n", round + 1,
                    clean.seconds, clean.seconds > 0 ? mb / clean.seconds : 0.0, curl,
                    curl > 0 ? mb / curl : 0.0);
        // Best means the shortest time, and 0 stands for no good round yet.
        if (clean.seconds > 0 && (best == 0 || clean.seconds < best)) best = clean.seconds;
        if (curl > 0 && (bestCurl == 0 || curl < bestCurl)) bestCurl = curl;
    }
    // Both move the same bytes, so the ratio of speeds is the inverse ratio of times: 10 s for
    // curl and 8 s for the scheduler give 1.25. Above 1 the scheduler is faster.
    std::printf("throughput: scheduler %.1f MB/s, curl %.1f MB/s, scheduler/curl %.3f (best of %d rounds)\n",
                best > 0 ? mb / best : 0.0, bestCurl > 0 ? mb / bestCurl : 0.0,
                best > 0 && bestCurl > 0 ? bestCurl / best : 0.0, rounds);
    return bad == 0 ? 0 : 2;
}
