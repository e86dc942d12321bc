#pragma once
// The streaming source: appends the bytes that a download host sends to the media
// file while the decoder reads the same file (through StreamIO). One object serves
// whichever item the decoder has open; it runs its own thread with an event loop and
// lives in that thread.
//
// Threads: Open, Stop and ReadAt are called on the decoder thread; Request, OnData,
// OnFinished and the command handlers run on the download thread. The state words
// below are atomic, each with one writer at a time; the file lock guards every
// positioning, read, write and resize of the file and is never held while waiting.
//
// Hand-overs between the two threads go through our own queue and atomics, never
// through data carried by the toolkit's event queue: Open and Stop put a command (with
// everything the download thread needs for the file) into a queue under a mutex and
// only wake the thread through its event loop; the download thread takes the commands
// out under the same mutex. When a sequence ends the download thread clears `busy`
// (release), which Open and Stop acquire.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// ---- pure rules of the download-host protocol ----

// Host indexes from a host mask: the set bits 0 to 9 in ascending order; a mask
// below 1 counts as 1 (host 0 alone).
std::vector<int> HostsFromMask(int32_t mask);
// Fisher-Yates from the top: for n = size-1 .. 1, j = floor((n + 1) * r / 2^32) with
// r a uniform 32-bit value, then swap hosts[n] and hosts[j].
void ShuffleHosts(std::vector<int>& hosts, const std::function<uint32_t()>& random);
// Host number of a request: 2 * hosts[attempt mod |hosts|] + pass parity.
int HostNumber(const std::vector<int>& hosts, int attempt);
// Request URL: "http://" + stem + host number + path (which begins with the rest of the
// host name) + "?bytes=%1&r=%2&f=%3&v=%4".
QString DownloadUrl(const QString& stem, int hostNumber, const QString& path, int64_t offset, int attempt,
                    int version);
// Transfer time-out of a request in ms: min(1000 * (attempt div (2 * hosts)) + 1000, 20000).
int TransferTimeout(int attempt, int hostCount);
// 100 ms steps to wait after a failed request; attempt is the counter after the request
// was issued, count the host count of that request: min(attempt div (2 * count), 9) * 2 + 2.
int RetrySteps(int attempt, int hostCount);
// More than ten steps: five or more double passes have failed; the problem text is shown.
inline bool RetryShowsText(int steps) {
    return steps > 10;
}
// A failed request while no byte has come from any host for sinceByteMs: past the
// limit (limitMs) the sequence gives up, so that the learner sees the error page with
// Retry in place of a spinner that never ends. Before it, once the problem text is due
// (RetryShowsText of the wait's steps), the loading page tells the learner that the
// servers cannot be reached and when the next attempt (its number) follows; the wait
// is shown in whole seconds, rounded up.
struct StallOutcome {
    bool giveUp = false;
    QString text; // empty: no text beside the progress
};
StallOutcome StallRule(int64_t sinceByteMs, int limitMs, int steps, int nextAttempt);
// A host answers 500 when the file changed: the file starts again from byte 0. This
// many such restarts in a row without a byte kept in between end the sequence with
// error 582 (the hosts cannot serve the file): a whole double pass over the hosts, and
// at least five.
int RestartLimit(int hostCount);
// Whether a data reply may be appended, from its Content-Length (-1 when the host gave
// none). A reply to a request from offset 0 always may: nothing is on disk yet that it
// could repeat, and a longer copy is cut at the file's size. A resume must announce
// exactly the bytes still missing (complete - offset): a host that ignored the offset
// and sends from byte 0, or that holds a copy of another size, is not appended.
bool ReplyFits(int64_t offset, int64_t complete, int64_t contentLength);
// A partial file is readable at once only when it is version 3 and longer than 185 bytes.
inline bool ReadyAtOnce(int version, int64_t size) {
    return version == 3 && size > 185;
}

class Downloader final : public QThread {
    Q_OBJECT
public:
    static constexpr int kLowWater = 131072; // read-ahead mark and decoder I/O buffer size
    static constexpr int kBuild = 33;        // program version number sent with each request

    // file: the decoder's media file, open for reading and writing (unbuffered is best,
    // the same object is read by the decoder thread); shared, not owned. Starts the
    // thread (inheriting the priority), which creates its network manager.
    explicit Downloader(QFile& file);
    ~Downloader() override;
    Q_DISABLE_COPY_MOVE(Downloader)

    // ---- settings (decoder thread, while idle) ----
    // The course media prefix: the rest of the host name after the host number and the
    // course's path on the host, ending with "/". Empty: the course names no usable
    // download host, and a file that has to be fetched ends in error 580 at once.
    void SetPrefix(const QString& prefix) { this->prefix = prefix; }
    // The download-host stem written before the host number ("127.0." by default).
    void SetStem(const QString& stem) { this->stem = stem; }
    static QString DefaultStem();
    // Free bytes on the volume of a path, -1 when unknown, and its display name.
    using FreeSpace = std::function<int64_t(const QString& path, QString* volume)>;
    void SetFreeSpace(FreeSpace query) { freeSpace = std::move(query); }
    // Uniform 32-bit values for the host shuffle.
    void SetRandom(std::function<uint32_t()> random) { this->random = std::move(random); }
    // How long the hosts may stay silent (no byte from any of them) before the sequence
    // ends with error 3 (a network error; its detail is the last request's network
    // error). kStallLimitMs unless the environment variable QUORVEL_STALL_LIMIT_MS
    // holds a positive number of milliseconds (tests shorten the wait through it).
    static constexpr int kStallLimitMs = 60000;
    static int StallLimitFromEnvironment();
    void SetStallLimit(int ms) { stallLimit = ms; }
    int StallLimit() const { return stallLimit; }
    // The attempt counter Open starts from (0). Tests start later passes directly.
    void SetFirstAttempt(int attempt) { firstAttempt = attempt; }

    // ---- decoder thread ----
    // Prepares one file (name without ".mova") and starts fetching when it is
    // incomplete. True when the header may be read at once. Throws EX(15) for a
    // version byte above 3 on disk (a damaged header) and EX(14, missing MiB,
    // volume + U+200E) when space is short.
    bool Open(const QString& name, int64_t mediaSize, int32_t hostMask);
    // Stops the sequence and waits until it is idle.
    void Stop();
    // Positions the file and reads under the file lock. Returns the count or -1;
    // *fileError gets the file's error number.
    int64_t ReadAt(int64_t offset, char* buffer, int64_t size, int* fileError);

    // ---- state, read from any thread ----
    bool Busy() const { return busy.load(std::memory_order_acquire); }
    // The header may be read: the file is complete, or its whole header has arrived.
    bool Ready() const { return ready.load(std::memory_order_acquire); }
    int Error() const { return error.load(std::memory_order_acquire); }
    int64_t OnDisk() const { return onDisk.load(std::memory_order_acquire); }
    int Attempt() const { return attempt.load(std::memory_order_acquire); }
    int FileError() const { return fileError.load(std::memory_order_acquire); }
    // The detail of Error(): the network error for error 3, else the file's error number.
    int Detail() const;
    QString Message() const;
    QString Path() const { return path; }

signals:
    // A chunk was appended: the decoder recomputes the available seconds.
    void Downloaded();

protected:
    void run() override;

private:
    // What the download thread needs to fetch one file; Open fills it in.
    struct Job {
        QString stem;
        QString path;
        std::vector<int> hosts;
        int version = 3;
        int64_t mediaSize = 0;
        int header = 0;       // header length once the version byte is on disk, 0 before
        int64_t complete = 0; // full file size once the header length is known, 0 before
        int stallLimit = Downloader::kStallLimitMs;
    };
    struct Command {
        enum Kind { Start, Abort } kind;
        Job job; // Start only
    };

    void Post(Command command);
    Q_INVOKABLE void TakeCommands();
    void Request();
    void OnData();
    bool Append(QNetworkReply* from);
    void OnFinished(QNetworkReply* finished, int slot, int count);
    void Retry(int networkError, int count);
    void Restart(int networkError, int count);
    void End(int code = 0);
    void SetMessage(const QString& text);

    QFile& file;
    std::mutex fileLock;            // guards the file between the two threads
    mutable std::mutex messageLock; // guards message only, held for a copy
    std::mutex commandLock;         // guards commands only
    std::mutex idleLock;            // orders the end of a sequence with Stop's wait for it
    std::condition_variable idle;   // a sequence ended (busy cleared)
    std::deque<Command> commands;

    // decoder thread: settings and the last file opened
    QString prefix;
    QString stem;
    QString path;
    FreeSpace freeSpace;
    std::function<uint32_t()> random;
    int firstAttempt = 0;
    int stallLimit = StallLimitFromEnvironment();

    // download thread only
    Job job;
    QString message; // under messageLock
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* pause = nullptr;   // the wait before the next request after a failure
    bool replyChecked = false; // the reply's length was compared with the bytes missing
    bool replyRefused = false; // ... and it did not fit
    int restarts = 0;          // 500 answers in a row without a byte kept
    QElapsedTimer sinceByte;   // since the sequence began or its last byte arrived

    std::atomic<bool> loopEnded{false}; // the event loop has returned (release)
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false}; // decoder thread writes
    std::atomic<bool> ready{false};
    std::atomic<int> error{0};
    std::atomic<int64_t> onDisk{0};
    std::atomic<int> attempt{0};
    std::atomic<int> networkError{0}; // the detail of error 3
    std::atomic<int> fileError{0};
};
