#pragma once
// The downloads page of the side panel and the scheduler it carries: the list of
// files to fetch (one WDownload row each, kept in the table "downloads"), the
// night window with its timer, the learner's pause, playback's hold, and the
// worker (SDownloader) that fetches one file at a time. GUI thread only; the
// worker's reports arrive queued, each naming its row.
//
// Two things stop downloading: the learner's Pause/Download button and playback.
// They are kept apart: closing an item never undoes the learner's pause, and the
// file a playing item holds is never started, even when the learner asks for
// downloading while it plays.
#include "downloads/DownloadRules.h"
#include "downloads/DownloadStore.h"
#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "library/WPane.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BButton;
class QLabel;
class QTimer;
class QVBoxLayout;
class WDownload;

// Where a course's files go and come from.
struct DownloadSite {
    QString folder; // the course's storage folder (absolute)
    QString stem;   // the download-host stem
    QString prefix; // the course media prefix: domain part, hex lid, access segment, hex cid
};

class SDownloads final : public WPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SDownloads)
public:
    // The course of a row, or none when it is no longer in the library.
    using CourseLookup =
        std::function<std::optional<DownloadSite>(const QByteArray& lid, const QByteArray& cid)>;
    // The time of day the window is judged by.
    using Clock = std::function<QDateTime()>;
    struct Options {
        Clock clock;                      // none: the system's local time
        SDownloader::Timing timing;       // the worker's waits
        SDownloader::FreeSpace freeSpace; // none: the volume's free bytes
        int idleWaitMs = 15000;           // wait before asking again a row that ended without progress
    };

    // Builds the page, loads the rows, starts the worker and sets the window from
    // the stored settings.
    SDownloads(QWidget* parent, CourseLookup lookup, Options options);
    SDownloads(QWidget* parent, CourseLookup lookup);
    ~SDownloads() override;

    // Lists a file; false (and no row) when it could not be stored.
    bool Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, bool low, qint64 size,
             const QString& name);
    // Takes a row off the list, stopping its download when it runs.
    void Remove(WDownload* row);
    // The files of an item (mid) or of a whole course (mid empty) are about to be
    // deleted: their rows leave the list, and when one of them is being fetched the
    // worker stops and this returns once it has closed the file, so that nothing is
    // written into a deleted file and reported as finished.
    void Forget(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid = QByteArray());
    // The night window (hours as stored: clamped here); from -1 switches it off.
    void SetWindow(int from, int till);
    // The learner's Pause/Download button.
    void SetPaused(bool paused);
    void TogglePaused();
    // Playback holds the scheduler while an item is open: the worker stops, and
    // when it is fetching the item's file, Hold returns once it has let go of it.
    void Hold(const QByteArray& mid);
    // The item closed: once `letGo` says its file is free (looked at every 20 ms;
    // none: at once), the scheduler takes up where it was.
    void Release(std::function<bool()> letGo = {});
    void ResetErrors();
    // The program closes or restarts: nothing is started any more, the worker lets
    // go of its file (the row stays listed, to go on from the file's size at the
    // next start) and no report reaches the page.
    void Shut();
    bool IsShut() const { return shut; }
    // Starts the next eligible row when the scheduler may run.
    void Next();
    // Looks at the clock: whether the window is open, and when to look again.
    void Schedule();

    // ---- state, for the window and the checks ----
    QList<WDownload*> Rows() const { return rows; }
    WDownload* Current() const { return current; }
    NightWindow Window() const { return window; }
    bool InWindow() const { return inWindow; }
    QDateTime NextEdge() const { return nextEdge; }
    int TimerDelay() const; // ms until the window timer fires, -1 when it is stopped
    bool LearnerPaused() const { return userPaused; }
    bool Held() const { return held; }
    // Downloading may not run now (the learner's pause, or playback without the
    // learner's leave).
    bool Paused() const { return userPaused || (held && !heldOverride); }
    SDownloader& Worker() const { return *worker; }
    BButton* ResetButton() const { return resetButton; }
    BButton* PauseButton() const { return pauseButton; }
    BButton* HelpButton() const { return helpButton; }
    QLabel* EmptyNote() const { return emptyNote; }
    QLabel* OffNote() const { return offNote; }
    // The icon the pause button shows (":/img/...svg").
    QString PauseIcon() const { return pauseIcon; }

private:
    // Takes the row off the list and out of the store (it is deleted later).
    void TakeOff(WDownload* row);
    void AddRow(const DownloadEntry& entry);
    void TakeReports();
    void Apply();
    void EndHold();
    void StopWorker();
    void UpdatePauseIcon();
    WDownload* Find(qint64 id) const;

    CourseLookup lookup;
    Options options;
    std::unique_ptr<SDownloader> worker;
    BButton* resetButton;
    BButton* pauseButton;
    BButton* helpButton;
    QLabel* emptyNote;
    QLabel* offNote;
    QVBoxLayout* rowsLayout;
    QTimer* timer;      // the window's edges, looked at again at least every minute
    QTimer* idleTimer;  // the next row that waits after ending without progress
    QTimer* letGoTimer; // a released hold waits for the item's file
    std::function<bool()> letGo;
    QList<WDownload*> rows;
    QPointer<WDownload> current;
    qint64 awaiting = 0; // the row whose last report has not been seen yet
    NightWindow window;
    bool inWindow = false;
    QDateTime nextEdge;
    bool userPaused = false;
    bool shut = false;
    bool held = false;
    bool heldOverride = false; // the learner asked for downloading while an item plays
    QByteArray heldMid;
    QString pauseIcon;
};
