#include "engine/stream/Downloader.h"

#include "app/EX.h"
#include "engine/media/MediaFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

#ifndef QUORVEL_STEM_DEFAULT
#define QUORVEL_STEM_DEFAULT "127.0."
#endif

namespace {
constexpr int kMaxHosts = 10;
constexpr int64_t kMiB = 1048576;
constexpr qint64 kReplyBuffer = 262144;

// Header length of a version byte; a version above 3 never gets this far.
int LengthOf(int version) {
    return HeaderLength(std::clamp(version, 0, 3));
}
} // namespace

std::vector<int> HostsFromMask(int32_t mask) {
    if (mask < 1) mask = 1;
    std::vector<int> hosts;
    for (int bit = 0; bit < kMaxHosts; ++bit)
        if (mask & (1 << bit)) hosts.push_back(bit);
    return hosts;
}

void ShuffleHosts(std::vector<int>& hosts, const std::function<uint32_t()>& random) {
    for (size_t n = hosts.size(); n-- > 1;) {
        const uint64_t r = random();
        const size_t j = static_cast<size_t>(((n + 1) * r) >> 32);
        std::swap(hosts[n], hosts[j]);
    }
}

int HostNumber(const std::vector<int>& hosts, int attempt) {
    const int count = static_cast<int>(hosts.size());
    const int slot = attempt % count;
    const int parity = (attempt / count) % 2;
    return 2 * hosts[slot] + parity;
}

QString DownloadUrl(const QString& stem, int hostNumber, const QString& path, int64_t offset, int attempt,
                    int version) {
    return QStringLiteral("http://") + stem + QString::number(hostNumber) + path +
           QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4")
               .arg(offset)
               .arg(attempt)
               .arg(version)
               .arg(Downloader::kBuild);
}

int TransferTimeout(int attempt, int hostCount) {
    return std::min(1000 * (attempt / (2 * hostCount)) + 1000, 20000);
}

StallOutcome StallRule(int64_t sinceByteMs, int limitMs, int steps, int nextAttempt) {
    StallOutcome outcome;
    if (sinceByteMs >= limitMs) {
        outcome.giveUp = true;
        return outcome;
    }
    if (RetryShowsText(steps))
        outcome.text = QCoreApplication::translate("QObject", "Cannot reach the download servers. Trying "
                                                              "again in %1 s (attempt %2).")
                           .arg((steps * 100 + 999) / 1000)
                           .arg(nextAttempt);
    return outcome;
}

int RetrySteps(int attempt, int hostCount) {
    return std::min(attempt / (2 * hostCount), 9) * 2 + 2;
}

int RestartLimit(int hostCount) {
    return std::max(5, 2 * hostCount);
}

bool ReplyFits(int64_t offset, int64_t complete, int64_t contentLength) {
    return offset == 0 || contentLength < 0 || contentLength == complete - offset;
}

Downloader::Downloader(QFile& file) : file(file), stem(DefaultStem()) {
    random = [] { return QRandomGenerator::global()->generate(); };
    freeSpace = [](const QString& path, QString* volume) -> int64_t {
        const QStorageInfo info(QFileInfo(path).absolutePath());
        if (!info.isValid()) return -1;
        *volume = info.displayName();
        return info.bytesAvailable();
    };
    moveToThread(this);
    start(QThread::InheritPriority);
}

Downloader::~Downloader() {
    Stop();
    quit();
    wait();
    // The toolkit's join is invisible to thread checkers when the thread has already
    // finished; this acquire makes everything the thread did happen before the members
    // and the object itself are destroyed.
    [[maybe_unused]] const bool ended = loopEnded.load(std::memory_order_acquire);
    Q_ASSERT(ended);
}

void Downloader::run() {
    // The manager and its replies live and die in this thread; commands posted before
    // the loop runs wait in the queue until it does.
    manager = new QNetworkAccessManager;
    // Download hosts are reached directly, never through a proxy of the environment.
    manager->setProxy(QNetworkProxy::NoProxy);
    pause = new QTimer;
    pause->setSingleShot(true);
    pause->setTimerType(Qt::PreciseTimer);
    connect(pause, &QTimer::timeout, this, &Downloader::Request);
    exec();
    delete pause;
    pause = nullptr;
    delete manager; // with it any reply not yet deleted
    manager = nullptr;
    reply = nullptr;
    loopEnded.store(true, std::memory_order_release);
}

int Downloader::StallLimitFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QUORVEL_STALL_LIMIT_MS", &ok);
    return ok && ms > 0 ? ms : kStallLimitMs;
}

int Downloader::Detail() const {
    return Error() == 3 ? networkError.load(std::memory_order_acquire) : FileError();
}

QString Downloader::DefaultStem() {
    return QStringLiteral(QUORVEL_STEM_DEFAULT);
}

QString Downloader::Message() const {
    std::lock_guard<std::mutex> lock(messageLock);
    return message;
}

void Downloader::SetMessage(const QString& text) {
    std::lock_guard<std::mutex> lock(messageLock);
    message = text;
}

int64_t Downloader::ReadAt(int64_t offset, char* buffer, int64_t size, int* fileError) {
    std::lock_guard<std::mutex> lock(fileLock);
    int64_t got = -1;
    if (file.seek(offset)) got = file.read(buffer, size);
    *fileError = file.error();
    return got;
}

void Downloader::Post(Command command) {
    {
        std::lock_guard<std::mutex> lock(commandLock);
        commands.push_back(std::move(command));
    }
    // Only a wake-up goes through the toolkit's queue; the command itself is handed
    // over under our own lock.
    QMetaObject::invokeMethod(this, "TakeCommands", Qt::QueuedConnection);
}

void Downloader::TakeCommands() {
    for (;;) {
        Command command;
        {
            std::lock_guard<std::mutex> lock(commandLock);
            if (commands.empty()) return;
            command = std::move(commands.front());
            commands.pop_front();
        }
        if (command.kind == Command::Abort) {
            if (reply) {
                reply->abort();
            } else if (pause->isActive()) {
                pause->stop();
                Request(); // sees the stop and ends the sequence
            }
        } else {
            job = std::move(command.job);
            restarts = 0;
            sinceByte.start();
            Request();
        }
    }
}

bool Downloader::Open(const QString& name, int64_t mediaSize, int32_t hostMask) {
    if (busy.load(std::memory_order_acquire)) Stop();
    error.store(0, std::memory_order_release);
    attempt.store(firstAttempt, std::memory_order_release);
    networkError.store(0, std::memory_order_release);
    stop.store(false, std::memory_order_release);
    ready.store(false, std::memory_order_release);
    SetMessage({});

    int64_t size = 0;
    int version = 3;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        size = file.size();
        if (size > 0) {
            char first = 0;
            version = file.seek(0) && file.read(&first, 1) == 1 ? static_cast<uint8_t>(first) : 0;
        }
        fileError.store(file.error(), std::memory_order_release);
    }
    // A version byte above 3 on disk is damage (see CheckHeader): the file is
    // refused as damaged, and Redownload starts it again.
    if (version > 3) throw EX(15, 0);
    const int length = LengthOf(version);
    onDisk.store(size, std::memory_order_release);
    if (size >= mediaSize + length) {
        ready.store(true, std::memory_order_release);
        return true;
    }

    // No host to ask: nothing is requested, and no name is looked up.
    if (prefix.isEmpty()) throw EX(580, 0);

    QString volume;
    const int64_t free = freeSpace(QFileInfo(file).absoluteFilePath(), &volume);
    const int64_t needed = mediaSize + length - size;
    // An unknown volume (free < 0) is not checked.
    if (free >= 0 && free - needed < 0)
        throw EX(14, static_cast<int32_t>((needed - free) / kMiB), volume + QChar(0x200E));

    Command command{Command::Start, {}};
    Job& next = command.job;
    next.hosts = HostsFromMask(hostMask);
    ShuffleHosts(next.hosts, random);
    next.stem = stem;
    next.path = path = prefix + name + QStringLiteral(".mova");
    next.version = version;
    next.mediaSize = mediaSize;
    next.stallLimit = stallLimit;
    next.header = size > 0 ? length : 0;
    next.complete = size > 0 ? length + mediaSize : 0;
    busy.store(true, std::memory_order_release);
    Post(std::move(command));
    return ReadyAtOnce(version, size);
}

void Downloader::Stop() {
    stop.store(true, std::memory_order_release);
    Post({Command::Abort, {}});
    // The download thread takes the abort at once: the wait lasts as long as that.
    std::unique_lock<std::mutex> lock(idleLock);
    idle.wait(lock, [this] { return !busy.load(std::memory_order_acquire); });
}

void Downloader::End(int code) {
    // The last thing the download thread does for a sequence: from here on Open may
    // prepare the next one.
    if (code != 0) error.store(code, std::memory_order_release);
    {
        // Under the lock, so that Stop cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> lock(idleLock);
        busy.store(false, std::memory_order_release);
    }
    idle.notify_all();
}

void Downloader::Request() {
    if (stop.load(std::memory_order_acquire)) return End();
    if (job.hosts.empty()) return End(580);
    if (error.load(std::memory_order_acquire) != 0) return End();
    const int current = attempt.load(std::memory_order_acquire);
    const int count = static_cast<int>(job.hosts.size());
    const int slot = current % count;
    // The offset is the end of the file as it is now: this thread is its only writer.
    const QString url = DownloadUrl(job.stem, HostNumber(job.hosts, current), job.path,
                                    onDisk.load(std::memory_order_acquire), current, job.version);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TransferTimeout(current, count));
    // A 3xx answer means "not here": it must reach OnFinished, never be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    replyChecked = replyRefused = false;
    // Small chunks keep memory flat and the file close behind the socket; an unbounded
    // reply buffer hands over chunks of many MB and copies them several times.
    reply->setReadBufferSize(kReplyBuffer);
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::OnData);
    // The functor holds only plain values: Qt may destroy it on its own network thread,
    // and a captured string would be released there, unseen by this thread.
    connect(reply, &QNetworkReply::finished, this,
            [this, sent = reply, slot, count] { OnFinished(sent, slot, count); });
    attempt.store(current + 1, std::memory_order_release);
}

void Downloader::OnData() {
    if (!reply || sender() != reply) return;
    if (stop.load(std::memory_order_acquire)) {
        reply->abort();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) return; // OnFinished deals with it
    if (!Append(reply)) reply->abort();                   // OnFinished runs inside and decides what follows
}

bool Downloader::Append(QNetworkReply* from) {
    if (from->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 299) return true; // not data
    const int64_t offset = onDisk.load(std::memory_order_acquire);
    if (job.complete > 0 && offset >= job.complete) return false; // nothing more is wanted
    if (!replyChecked) {
        replyChecked = true;
        const QVariant length = from->header(QNetworkRequest::ContentLengthHeader);
        replyRefused = !ReplyFits(offset, job.complete, length.isValid() ? length.toLongLong() : -1);
    }
    if (replyRefused) return false;
    QByteArray chunk = from->readAll();
    if (chunk.isEmpty()) return true;
    // The first byte of a file fixes its header length and so its full size.
    if (offset == 0) {
        job.header = LengthOf(static_cast<uint8_t>(chunk[0]));
        job.complete = job.header + job.mediaSize;
    }
    // A host whose copy is longer than the item: what lies beyond the size is dropped.
    if (chunk.size() > job.complete - offset) chunk.truncate(static_cast<int>(job.complete - offset));
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        written = file.seek(offset) && file.write(chunk) == chunk.size() && file.flush();
        fileError.store(file.error(), std::memory_order_release);
    }
    if (!written) {
        stop.store(true, std::memory_order_release);
        error.store(13, std::memory_order_release);
        return false;
    }
    SetMessage({});
    restarts = 0;
    sinceByte.start();
    const int64_t now = offset + chunk.size();
    onDisk.store(now, std::memory_order_release);
    // The reader checks the header first thing once ready is set: a reply that breaks
    // off inside the header would fail that check on a healthy file, so ready waits
    // until the whole header is on disk.
    if (job.header > 0 && now >= job.header) ready.store(true, std::memory_order_release);
    emit Downloaded();
    // Complete: whatever else the host sends lies beyond the file.
    return now < job.complete;
}

void Downloader::OnFinished(QNetworkReply* finished, int slot, int count) {
    if (finished != reply) {
        finished->deleteLater();
        return;
    }
    const int err = replyRefused ? int(QNetworkReply::ProtocolFailure) : int(finished->error());
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finished->deleteLater();
    reply = nullptr;

    // A reply that ends cleanly but short (the host closed early or holds less than
    // the item's size) leaves the file incomplete: it is retried like a failure, from
    // the new end of the file, so the reader never waits for a sequence that ended.
    // A complete file ends the sequence even when the reply was cut off after it.
    const bool whole = job.complete > 0 && onDisk.load(std::memory_order_acquire) >= job.complete;

    if (stop.load(std::memory_order_acquire)) {
        End();
    } else if (whole) {
        End();
    } else if (status >= 300 && status <= 399) {
        if (slot >= 0 && slot < static_cast<int>(job.hosts.size())) job.hosts.erase(job.hosts.begin() + slot);
        Request();
    } else if (status == 500) {
        Restart(err, count);
    } else if (status > 500) {
        End(status);
    } else {
        Retry(err, count);
    }
}

void Downloader::Retry(int networkError, int count) {
    const int current = attempt.load(std::memory_order_acquire);
    const int steps = RetrySteps(current, count);
    const StallOutcome outcome = StallRule(sinceByte.elapsed(), job.stallLimit, steps, current + 1);
    if (outcome.giveUp) {
        // The hosts stayed silent too long: the sequence stops until the learner asks
        // again (Retry opens the item anew).
        SetMessage({});
        this->networkError.store(networkError, std::memory_order_release);
        return End(3);
    }
    SetMessage(outcome.text);
    // The loop keeps running while the pause lasts: the reply that failed is deleted at
    // once (the toolkit's HTTP layer may have sent it again by itself after a broken
    // connection, and deleting it ends that transfer), and a stop ends the pause.
    pause->start(steps * 100);
}

void Downloader::Restart(int networkError, int count) {
    // The file changed on the host: it starts again from byte 0 as version 3.
    job.version = 3;
    job.complete = 0;
    job.header = 0;
    onDisk.store(0, std::memory_order_release);
    bool truncated = false;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        truncated = file.resize(0);
        fileError.store(file.error(), std::memory_order_release);
    }
    if (!truncated) return End(13);
    // Hosts that answer 500 again and again cannot serve the file.
    if (++restarts >= RestartLimit(count)) return End(582);
    Retry(networkError, count);
}
