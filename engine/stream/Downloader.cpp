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

int RetrySteps(int attempt, int hostCount) {
    return std::min(attempt / (2 * hostCount), 9) * 2 + 2;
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
    QMetaObject::invokeMethod(
        this,
        [this] {
            manager = new QNetworkAccessManager;
            // Download hosts are reached directly, never through a proxy of the environment.
            manager->setProxy(QNetworkProxy::NoProxy);
        },
        Qt::QueuedConnection);
}

Downloader::~Downloader() {
    Stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            delete manager;
            manager = nullptr;
        },
        Qt::BlockingQueuedConnection);
    quit();
    wait();
    // The toolkit's join is invisible to thread checkers when the thread has already
    // finished; this acquire makes everything the thread did happen before the members
    // and the object itself are destroyed.
    [[maybe_unused]] const bool ended = loopEnded.load(std::memory_order_acquire);
    Q_ASSERT(ended);
}

void Downloader::run() {
    exec();
    loopEnded.store(true, std::memory_order_release);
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

bool Downloader::Open(const QString& name, int64_t mediaSize, int32_t hostMask) {
    if (busy.load(std::memory_order_acquire)) Stop();
    error.store(0, std::memory_order_release);
    attempt.store(firstAttempt, std::memory_order_release);
    stop.store(false, std::memory_order_release);
    ready.store(false, std::memory_order_release);
    SetMessage({});

    int64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        size = file.size();
        version = 3;
        if (size > 0) {
            char first = 0;
            version = file.seek(0) && file.read(&first, 1) == 1 ? static_cast<uint8_t>(first) : 0;
        }
        fileError.store(file.error(), std::memory_order_release);
    }
    if (version > 3) throw EX(581, 0);
    const int length = LengthOf(version);
    this->mediaSize = mediaSize;
    header = size > 0 ? length : 0;
    complete = size > 0 ? length + mediaSize : 0;
    onDisk.store(size, std::memory_order_release);
    if (size >= mediaSize + length) {
        ready.store(true, std::memory_order_release);
        return true;
    }

    QString volume;
    const int64_t free = freeSpace(QFileInfo(file).absoluteFilePath(), &volume);
    const int64_t needed = mediaSize + length - size;
    // An unknown volume (free < 0) is not checked.
    if (free >= 0 && free - needed < 0)
        throw EX(14, static_cast<int32_t>((needed - free) / kMiB), volume + QChar(0x200E));

    hosts = HostsFromMask(hostMask);
    ShuffleHosts(hosts, random);
    path = prefix + name + QStringLiteral(".mova");

    // Decided before the hand-over: from then on the download thread owns version (a
    // status 500 resets it while this thread would still be reading it).
    const bool readyAtOnce = ReadyAtOnce(version, size);
    busy.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        this, [this] { Request(); }, Qt::QueuedConnection);
    return readyAtOnce;
}

void Downloader::Stop() {
    stop.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        this, [this] { Abort(); }, Qt::QueuedConnection);
    while (busy.load(std::memory_order_acquire))
        QThread::msleep(100);
}

void Downloader::Abort() {
    if (reply) reply->abort();
}

void Downloader::Request() {
    // Everything Open wrote before setting busy is visible from here on.
    busy.load(std::memory_order_acquire);
    if (stop.load(std::memory_order_acquire)) {
        busy.store(false, std::memory_order_release);
        return;
    }
    if (hosts.empty()) {
        error.store(580, std::memory_order_release);
        busy.store(false, std::memory_order_release);
        return;
    }
    if (error.load(std::memory_order_acquire) != 0) {
        busy.store(false, std::memory_order_release);
        return;
    }
    busy.store(true, std::memory_order_release);
    const int current = attempt.load(std::memory_order_acquire);
    const int count = static_cast<int>(hosts.size());
    const int slot = current % count;
    const QString url = DownloadUrl(stem, HostNumber(hosts, current), path,
                                    onDisk.load(std::memory_order_acquire), current, version);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TransferTimeout(current, count));
    // A 3xx answer means "not here": it must reach OnFinished, never be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    // Small chunks keep memory flat and the file close behind the socket; an unbounded
    // reply buffer hands over chunks of many MB and copies them several times.
    reply->setReadBufferSize(kReplyBuffer);
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::OnData);
    connect(reply, &QNetworkReply::finished, this,
            [this, sent = reply, url, slot, count] { OnFinished(sent, url, slot, count); });
    attempt.store(current + 1, std::memory_order_release);
}

void Downloader::OnData() {
    if (!reply || sender() != reply) return;
    if (stop.load(std::memory_order_acquire)) {
        reply->abort();
        return;
    }
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 299)
        return;
    SetMessage({});
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    const int64_t offset = onDisk.load(std::memory_order_acquire);
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        written = file.seek(offset) && file.write(chunk) == chunk.size() && file.flush();
        fileError.store(file.error(), std::memory_order_release);
    }
    if (written) {
        // The first byte of a file fixes its header length and so its full size.
        if (offset == 0) {
            header = LengthOf(static_cast<uint8_t>(chunk[0]));
            complete = header + mediaSize;
        }
        const int64_t now = offset + chunk.size();
        onDisk.store(now, std::memory_order_release);
        // The reader checks the header first thing once ready is set: a reply that
        // breaks off inside the header would fail that check on a healthy file, so
        // ready waits until the whole header is on disk.
        if (header > 0 && now >= header) ready.store(true, std::memory_order_release);
        emit Downloaded();
    } else {
        stop.store(true, std::memory_order_release);
        error.store(13, std::memory_order_release);
        reply->abort();
    }
}

void Downloader::OnFinished(QNetworkReply* finished, const QString& url, int slot, int count) {
    if (finished != reply) {
        finished->deleteLater();
        return;
    }
    const int err = finished->error();
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finished->deleteLater();
    reply = nullptr;

    // A reply that ends cleanly but short (the host closed early or holds less than
    // the item's size) leaves the file incomplete: it is retried like a failure, from
    // the new end of the file, so the reader never waits for a sequence that ended.
    const bool whole = complete > 0 && onDisk.load(std::memory_order_acquire) >= complete;

    if (stop.load(std::memory_order_acquire)) {
        busy.store(false, std::memory_order_release);
    } else if (err == QNetworkReply::NoError && status < 300 && whole) {
        busy.store(false, std::memory_order_release);
    } else if (status >= 300 && status <= 399) {
        if (slot >= 0 && slot < static_cast<int>(hosts.size())) hosts.erase(hosts.begin() + slot);
        Request();
    } else if (status == 500) {
        version = 3;
        complete = 0;
        header = 0;
        onDisk.store(0, std::memory_order_release);
        bool truncated = false;
        {
            std::lock_guard<std::mutex> lock(fileLock);
            truncated = file.resize(0);
            fileError.store(file.error(), std::memory_order_release);
        }
        if (truncated)
            Request();
        else
            error.store(13, std::memory_order_release);
    } else if (status > 500) {
        error.store(status, std::memory_order_release);
    } else {
        const int steps = RetrySteps(attempt.load(std::memory_order_acquire), count);
        if (RetryShowsText(steps))
            SetMessage(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                           .arg(err)
                           .arg(url));
        for (int i = 0; i < steps && !stop.load(std::memory_order_acquire); ++i)
            QThread::msleep(100);
        Request();
    }
    if (error.load(std::memory_order_acquire) != 0) busy.store(false, std::memory_order_release);
}
