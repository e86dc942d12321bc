#include "downloads/SDownloader.h"

#include "downloads/DownloadRules.h"
#include "engine/media/MediaFile.h"
#include "engine/stream/Downloader.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace {

// 1 MiB of reply buffer: the network thread reads ahead while this thread writes
// (a quarter of it halved the throughput on loopback).
constexpr qint64 kReplyBuffer = 1048576;

// Header length of a version byte; an unknown version is asked for as it stands
// (the hosts answer 400 for a file that changed) and measured as the newest.
int LengthOf(int version) {
    return HeaderLength(std::clamp(version, 0, 3));
}

int64_t VolumeFreeBytes(const QString& path) {
    const QStorageInfo info(QFileInfo(path).absolutePath());
    return info.isValid() && info.isReady() ? info.bytesAvailable() : -1;
}

} // namespace

SDownloader::SDownloader(Timing timing, FreeSpace freeSpace)
    : timing(timing), freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(VolumeFreeBytes)) {
    moveToThread(this);
    start(QThread::InheritPriority);
}

SDownloader::~SDownloader() {
    Stop();
    WaitIdle();
    quit();
    wait();
    // The toolkit's join is invisible to thread checkers when the thread has already
    // finished; this acquire orders everything the thread did before the members go.
    [[maybe_unused]] const bool ended = loopEnded.load(std::memory_order_acquire);
    Q_ASSERT(ended);
}

void SDownloader::run() {
    // The manager, the file and their timers live and die in this thread.
    manager = new QNetworkAccessManager;
    // Download hosts are reached directly, never through a proxy of the environment.
    manager->setProxy(QNetworkProxy::NoProxy);
    file = new QFile;
    pause = new QTimer;
    pause->setSingleShot(true);
    pause->setTimerType(Qt::PreciseTimer);
    connect(pause, &QTimer::timeout, this, [this] { Request(nextVersion, nextHost, nextAttempt); });
    exec();
    if (active) Finish(-1, 0);
    delete pause;
    delete file;
    delete manager; // with it any reply not yet deleted
    pause = nullptr;
    file = nullptr;
    manager = nullptr;
    reply = nullptr;
    loopEnded.store(true, std::memory_order_release);
}

// ---- GUI thread ----

void SDownloader::Start(qint64 row, const QString& urlBase, const QString& filePath, int64_t mediaSize) {
    busy.store(true, std::memory_order_release);
    running.store(true, std::memory_order_release);
    Command command;
    command.kind = Command::Start;
    command.job = Job{row, urlBase, filePath, mediaSize};
    Post(std::move(command));
}

void SDownloader::Stop() {
    running.store(false, std::memory_order_release);
    Post(Command{});
}

void SDownloader::WaitIdle() {
    std::unique_lock<std::mutex> lock(idleLock);
    idle.wait(lock, [this] { return !busy.load(std::memory_order_acquire); });
}

std::vector<DownloadReport> SDownloader::TakeReports() {
    std::vector<DownloadReport> taken;
    std::lock_guard<std::mutex> lock(reportLock);
    taken.swap(reports);
    return taken;
}

void SDownloader::Post(Command command) {
    {
        std::lock_guard<std::mutex> lock(commandLock);
        commands.push_back(std::move(command));
    }
    QMetaObject::invokeMethod(this, "TakeCommands", Qt::QueuedConnection);
}

// ---- worker thread ----

void SDownloader::TakeCommands() {
    for (;;) {
        Command command;
        {
            std::lock_guard<std::mutex> lock(commandLock);
            if (commands.empty()) return;
            command = std::move(commands.front());
            commands.pop_front();
        }
        if (command.kind == Command::Start) {
            Begin(command.job);
        } else if (reply) {
            reply->abort(); // OnFinished sees running cleared and ends the file
        } else if (active && pause->isActive()) {
            pause->stop();
            Finish(-1, 0);
        }
    }
}

void SDownloader::Begin(const Job& next) {
    job = next;
    size = total = 0;
    redirects = restarts = 0;
    writeFailed = progressed = false;
    writeError = 0;
    active = true;
    if (!running.load(std::memory_order_acquire)) return Finish(-1, 0);
    file->setFileName(job.path);
    // Unbuffered: a failed write shows at the write, not at some later flush.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return Finish(2, file->error());
    size = file->size();
    int version = kCurrentVersion;
    if (size > 0) {
        char first = 0;
        version = file->seek(0) && file->getChar(&first) ? static_cast<uint8_t>(first) : 0;
    }
    total = LengthOf(version) + job.mediaSize;
    if (size >= total) return Finish(0, 0); // complete: nothing is asked for
    if (!file->seek(size)) return Finish(2, file->error());
    const int64_t free = freeSpace(job.path);
    if (free >= 0 && free - (total - size) < 0) return Finish(1, 0);
    Report({job.row, Fraction(), 0, 0});
    Request(version, 0, 0);
}

void SDownloader::Request(int version, int host, int attempt) {
    if (!running.load(std::memory_order_acquire)) return Finish(-1, 0);
    QNetworkRequest request{QUrl(ScheduledUrl(job.urlBase, host, attempt, version, size))};
    request.setTransferTimeout(timing.transferTimeoutMs);
    // A 3xx answer names the host to ask instead: it must reach OnFinished, never be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    checked = refused = false;
    reply->setReadBufferSize(kReplyBuffer);
    connect(reply, &QNetworkReply::readyRead, this, &SDownloader::OnData);
    // The functor holds only plain values: Qt may destroy it on its own network thread.
    connect(reply, &QNetworkReply::finished, this,
            [this, sent = reply, version, host, attempt] { OnFinished(sent, version, host, attempt); });
}

void SDownloader::OnData() {
    if (!reply || sender() != reply) return;
    if (!running.load(std::memory_order_acquire)) return; // the abort is on its way
    if (reply->error() != QNetworkReply::NoError) return;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) return;
    if (!checked) {
        checked = true;
        // A resume must bring exactly the bytes still missing: a host that ignored
        // the offset, or holds a copy of another size, would corrupt the file.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        refused = !ReplyFits(size, total, length.isValid() ? length.toLongLong() : -1);
        if (refused) {
            reply->abort();
            return;
        }
    }
    QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    // The first byte of a file fixes its header length and so its full size.
    if (size == 0) total = LengthOf(static_cast<uint8_t>(chunk[0])) + job.mediaSize;
    // Nothing is written past the full size, whatever the host sends.
    if (chunk.size() > total - size) chunk.truncate(static_cast<int>(total - size));
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 n = file->write(chunk.constData() + written, chunk.size() - written);
        if (n <= 0) break;
        written += n;
    }
    size += written;
    if (written < chunk.size()) {
        // A short write says nothing by itself: the next one tells why.
        writeFailed = true;
        writeError = file->error();
        reply->abort();
        return;
    }
    progressed = true;
    restarts = 0;
    Report({job.row, Fraction(), 0, 0});
    if (size >= total) reply->abort(); // complete: the rest of the reply is not wanted
}

void SDownloader::OnFinished(QNetworkReply* finished, int version, int host, int attempt) {
    if (finished != reply) {
        finished->deleteLater();
        return;
    }
    ReplyEnd end;
    end.networkError = finished->error();
    end.status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finished->deleteLater();
    reply = nullptr;
    end.writeFailed = writeFailed;
    end.refused = refused;
    end.complete = total > 0 && size >= total;
    end.redirects = redirects;
    end.restarts = restarts;
    if (!running.load(std::memory_order_acquire))
        return Finish(end.complete ? 0 : writeFailed ? 3 : -1, writeFailed ? writeError : 0);

    const ReplyStep step = AfterReply(end);
    redirects = step.kind == ReplyStep::Redirect ? redirects + 1 : 0;
    switch (step.kind) {
    case ReplyStep::Finish:
        return Finish(end.complete ? 0 : step.error, step.error == 3 ? writeError : file->error());
    case ReplyStep::Redirect:
        return Request(version, step.host, 0);
    case ReplyStep::Retry:
        nextVersion = version;
        nextHost = host;
        nextAttempt = attempt + 1;
        pause->start(timing.retryMs);
        return;
    case ReplyStep::Restart:
        ++restarts;
        if (!file->resize(0) || !file->seek(0)) return Finish(400, file->error());
        size = total = 0;
        return Request(0, 0, 0);
    }
}

double SDownloader::Fraction() const {
    return total > 0 ? double(size) / double(total) : 0.0;
}

void SDownloader::Finish(int type, int code) {
    pause->stop();
    if (reply) {
        // Only when the worker ends with a reply still open (the thread is ending).
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
    DownloadReport report{job.row, Fraction(), type, code, true};
    report.stopped = !running.load(std::memory_order_acquire);
    report.progressed = progressed;
    file->close();
    active = false;
    {
        // Under the lock, so that WaitIdle cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> lock(idleLock);
        busy.store(false, std::memory_order_release);
    }
    idle.notify_all();
    Report(report);
}

void SDownloader::Report(DownloadReport report) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(reportLock);
        wake = reports.empty();
        reports.push_back(report);
    }
    if (wake) emit Reported();
}
