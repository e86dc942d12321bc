#pragma once
// The download scheduler's worker: fetches one listed file at a time from the
// download hosts into its course folder. It runs its own thread with an event
// loop and lives in that thread.
//
// Threads: Start, Stop, WaitIdle, Busy and TakeReports are called on the GUI
// thread; everything else runs on the worker thread. Commands go to the worker
// through a queue under a mutex (only a wake-up travels through the toolkit's
// event queue); reports come back the same way and Reported wakes the page.
// busy is written by the GUI thread before a Start and cleared by the worker when
// a file ends (release), after the file is closed; running is cleared by the GUI
// thread to stop a download. Neither side waits while holding a lock.
#include <QByteArray>
#include <QString>
#include <QThread>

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

// What the worker tells the page about a row.
struct DownloadReport {
    qint64 row = 0;       // the row it concerns: a row removed meanwhile is not acted on
    double fraction = 0;  // bytes on disk / full size; -1 when not known
    int type = 0;         // 0 progress; at the end: -1 without a code, 1 space, 2 open, 3 write, or a status
    int code = 0;         // the file error number
    bool last = false;    // the worker let go of the file: it is idle again
    bool stopped = false; // ... because it was told to stop
    bool progressed = false; // ... and bytes were added to the file meanwhile
};

// The worker's waits.
struct DownloadTiming {
    int retryMs = 15000;           // wait after a network failure before asking again
    int transferTimeoutMs = 30000; // a request fails when no data flows this long
};

class SDownloader final : public QThread {
    Q_OBJECT
public:
    using Timing = DownloadTiming;
    // Free bytes on the volume of a path, -1 when unknown.
    using FreeSpace = std::function<int64_t(const QString& path)>;

    // Starts the thread (inheriting the priority), which creates its network manager.
    explicit SDownloader(DownloadTiming timing = DownloadTiming(), FreeSpace freeSpace = {});
    // Stops a download under way and joins the thread.
    ~SDownloader() override;
    Q_DISABLE_COPY_MOVE(SDownloader)

    // ---- GUI thread ----
    // Starts fetching the file of a row: urlBase as DownloadUrlBase makes it, the
    // file's path and its media size (header not included). Sets busy and running.
    void Start(qint64 row, const QString& urlBase, const QString& filePath, int64_t mediaSize);
    // The download may not go on: running is cleared and the reply aborted (or the
    // wait before the next request ended); the worker reports and lets go.
    void Stop();
    // Waits until the worker has closed its file and is idle.
    void WaitIdle();
    bool Busy() const { return busy.load(std::memory_order_acquire); }
    bool Running() const { return running.load(std::memory_order_acquire); }
    // The reports sent since the last call, in order.
    std::vector<DownloadReport> TakeReports();

signals:
    // Reports are waiting (sent once per batch, from the worker thread).
    void Reported();

protected:
    void run() override;

private:
    struct Job {
        qint64 row = 0;
        QString urlBase;
        QString path;
        int64_t mediaSize = 0;
    };
    struct Command {
        enum Kind { Start, Abort } kind = Abort;
        Job job;
    };

    void Post(Command command);
    Q_INVOKABLE void TakeCommands();
    void Begin(const Job& next);
    void Request(int version, int host, int attempt);
    void OnData();
    void OnFinished(QNetworkReply* finished, int version, int host, int attempt);
    void Finish(int type, int code);
    void Report(DownloadReport report);
    double Fraction() const;

    Timing timing;
    FreeSpace freeSpace;

    std::mutex commandLock; // guards commands only
    std::deque<Command> commands;
    std::mutex reportLock; // guards reports only
    std::vector<DownloadReport> reports;
    std::mutex idleLock;          // orders the end of a download with WaitIdle
    std::condition_variable idle; // busy was cleared

    // worker thread only
    Job job;
    QFile* file = nullptr;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* pause = nullptr; // the wait before the next request after a failure
    int64_t size = 0;        // bytes of the file on disk: the offset of the next chunk
    int64_t total = 0;       // header length + media size; 0 until the first byte is known
    int nextVersion = 0, nextHost = 0, nextAttempt = 0; // the request after the wait
    int redirects = 0;                                  // 3xx answers in a row
    int restarts = 0;                                   // 400 answers in a row without a byte kept
    bool checked = false; // the reply's length was compared with the bytes missing
    bool refused = false; // ... and did not match
    bool writeFailed = false;
    int writeError = 0;      // the file error of the write that failed
    bool progressed = false; // bytes were added during this download
    bool active = false;     // a file is open for a row

    std::atomic<bool> busy{false};
    std::atomic<bool> running{false};
    std::atomic<bool> loopEnded{false};
};
